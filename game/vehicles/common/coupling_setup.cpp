// Puts the coupling's trigger components on every machine's spreader, and gives the sideloader
// truck its coupling. The other machines' controllers fill theirs with CouplingFromModel.
#include "game/flow/game_controller.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/common/spreader_coupling.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"

namespace qs {

void SetUpCoupling(Scene&, GameController& gc, const LevelMachineModels& models) {
  // Machines without a spreader (the port truck) are passed over.
  for (const MachineModel& m : models.machines) AddSpreaderTriggers(m);
  if (SideloaderTruckController* s = gc.sideloaderTruckScript.get()) {
    // Grip in place, and lowered right down onto a destination.
    s->coupling = CouplingFromModel(models.machines[size_t(kSideloader)], GripVariant::kAllCorners);
    s->coupling.destinationClearance = 0.0f;
  }
}

}  // namespace qs
