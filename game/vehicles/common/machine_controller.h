// What every machine's controller shares: the switch the level controller turns on for the
// machine in use, its way back to the level controller, and the pose it returns to on reset.
// Each machine's own controller derives from it and adds its equipment.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace qs {

class GameController;
class RigidBody;

class MachineController : public Component {
 public:
  bool controlEnabled = false;
  Ref<GameController> gameRoot;
  // The pose of the root at level start; the scene builder sets it from the yard data.
  Vec3 initialPosition{0.0f};
  Quat initialRotation{1, 0, 0, 0};

  // Back to the start pose, at rest. Machines with equipment also put it back.
  virtual void InitVehicle();

  void RemapRefs(const RefRemapper& m) override;

 protected:
  // Puts the root (and its body, when it has one) at the start pose with no motion.
  void ReturnToStartPose();
};

template <class Derived>
class MachineControllerT : public MachineController {
 public:
  std::unique_ptr<Component> Clone() const override {
    return std::make_unique<Derived>(static_cast<const Derived&>(*this));
  }
};

}  // namespace qs
