/*
 * Chooses a driver factory by the step's machine alone; whether that machine can do the step is
 * left to the factory.
 */
#include "game/autoplay/machine_driver.h"

namespace qs {

std::unique_ptr<MachineDriver> MakeDriver(const AutoplayLevel& level, const AutoplayStep& step) {
  switch (step.machine) {
    case kStraddle:
      return MakeStraddleDriver(level, step);
    case kReachstacker:
      return MakeReachstackerDriver(level, step);
    case kRtgCrane:
      return MakeRtgDriver(level, step);
    case kPortTruck:
      return MakeTruckDriver(level, step);
    case kPortalCrane:
      return MakePortalCraneDriver(level, step);
    case kShipCrane:
      return MakeShipCraneDriver(level, step);
    case kSideloader:
      return MakeSideloaderDriver(level, step);
    // The caller cannot tell this nullptr from that of a factory refusing its step.
    default:
      return nullptr;
  }
}

}  // namespace qs
