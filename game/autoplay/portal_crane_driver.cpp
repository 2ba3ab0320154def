#include "game/autoplay/machine_driver.h"

namespace qs {

// No driver for this machine yet: levels that need it have no row in the table.
std::unique_ptr<MachineDriver> MakePortalCraneDriver(const AutoplayLevel&, const AutoplayStep&) {
  return nullptr;
}

}  // namespace qs
