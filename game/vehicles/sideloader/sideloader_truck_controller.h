// The sideloader truck's controller: its guidance pointer and reset; the crane arms and the
// coupling join it with the machine itself.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/spreader_coupling.h"

namespace qs {

class SideloaderTruckController : public MachineControllerT<SideloaderTruckController> {
 public:
  Ref<LookAtScript> lookAtScript;
  SpreaderCoupling coupling;
  void RemapRefs(const RefRemapper& m) override {
    MachineController::RemapRefs(m);
    m(lookAtScript);
    coupling.RemapRefs(m);
  }
};

}  // namespace qs
