// The port truck's controller: control flag, guidance pointer and reset (the tractor drives with
// the shared driving model).
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class TruckController : public MachineControllerT<TruckController> {
 public:
  // The port truck is handed control through this flag rather than controlEnabled.
  bool controlled = false;
  Ref<LookAtScript> lookAtScript;
  void RemapRefs(const RefRemapper& m) override {
    MachineController::RemapRefs(m);
    m(lookAtScript);
  }
};

}  // namespace qs
