#include "game/flow/game_controller.h"
#include "game/vehicles/common/machine_setup.h"

namespace qs {

void SetUpDriving(Scene&, GameController&, const LevelMachineModels&, const MachineDimensions&) {}

}  // namespace qs
