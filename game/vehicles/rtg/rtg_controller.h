// The RTG crane's controller: the automatic-truck hand-off flag and reset; travel, trolley, hoist
// and coupling join it with the machine itself.
#pragma once

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class RtgController : public MachineControllerT<RtgController> {
 public:
  // After this crane sets a container on the automatic truck's trailer, the truck drives on.
  bool startAutoDriveActive = false;
};

}  // namespace qs
