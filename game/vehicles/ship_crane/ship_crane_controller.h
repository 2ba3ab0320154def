// The ship-to-shore crane's controller: the automatic-truck hand-off flag, the leg collider some
// levels show, and reset; travel, trolley, hoist and coupling join it with the machine itself.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class ShipCraneController : public MachineControllerT<ShipCraneController> {
 public:
  bool startAutoDriveActive = false;
  // A solid collider at the crane's legs that keeps the truck out of them in some levels.
  Ref<SceneObject> legCollider;
  void RemapRefs(const RefRemapper& m) override {
    MachineController::RemapRefs(m);
    m(legCollider);
  }
};

}  // namespace qs
