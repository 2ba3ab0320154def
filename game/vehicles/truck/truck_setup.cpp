#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_setup.h"

namespace qs {

void SetUpTrucksAndSideloader(Scene&, GameController&, const LevelMachineModels&,
                              const YardData&) {}

}  // namespace qs
