#include "game/flow/game_controller.h"
#include "game/vehicles/common/machine_setup.h"

namespace qs {

void SetUpCoupling(Scene&, GameController&, const LevelMachineModels&) {}

}  // namespace qs
