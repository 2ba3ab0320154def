// Wires the machine's equipment onto its model once the level scene stands.
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"

namespace qs {

void SetUpReachstacker(Scene&, GameController&, const LevelMachineModels&, const YardData&) {}

}  // namespace qs
