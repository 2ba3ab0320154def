// The reachstacker's controller: the spreader-open state and reset; boom, telescope and coupling
// join it with the machine itself.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class ReachstackerController : public MachineControllerT<ReachstackerController> {
 public:
  bool openSpreader = false;
  bool containerConnected = false;
};

}  // namespace qs
