// The driving model shared by every wheeled machine. For now it holds what the level
// controller sets and reads (control, top speed, reset); the wheels, gears and steering come
// with the driving model itself.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qs {

class SimpleCarController : public ComponentT<SimpleCarController> {
 public:
  bool controlled = false;
  float maxSpeed = 40.0f;  // km/h
  // Automatic truck: drive off at once, and the speed it settles to.
  bool startAutoDrive = false;
  int targetSpeed = 0;

  // Stops the machine: no motion, no pedal, not driven.
  void Reset();
};

}  // namespace qs
