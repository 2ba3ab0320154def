// The straddle carrier's controller: its guidance pointer and reset; the hoist and the spreader's
// coupling join it with the machine itself.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class StraddleController : public MachineControllerT<StraddleController> {
 public:
  Ref<LookAtScript> lookAtScript;
  void RemapRefs(const RefRemapper& m) override {
    MachineController::RemapRefs(m);
    m(lookAtScript);
  }
};

}  // namespace qs
