// A driver operates one machine through the keys, reading the level as a player reads it: the
// machine's pose and the speedometer, where the guidance pointer aims, the set-down place, the
// bell and "Press" hint of a spreader that can grip, and the attach lamp.
#pragma once

#include <memory>
#include <string>

#include "game/autoplay/autoplay_levels.h"
#include "game/autoplay/key_writer.h"

namespace qs {

class GameController;

class MachineDriver {
 public:
  virtual ~MachineDriver() = default;
  // One frame: look at the level, then say which keys to hold for the next frame. Called only
  // while the level is being played (after the fly-over, before the level end).
  virtual void Drive(GameController& gc, float dt, KeyWriter& keys) = 0;
  // What the driver is doing, for the log ("approach", "lower", ...).
  virtual std::string status() const = 0;
  // The step's job is done and the next step may begin (a level's last step is never asked:
  // it runs until the level ends).
  virtual bool done() const { return false; }
};

// The driver of a step's machine; nullptr when there is none.
std::unique_ptr<MachineDriver> MakeDriver(const AutoplayLevel& level, const AutoplayStep& step);

// Each machine's driver, in its own file (game/autoplay/<machine>_driver.cpp); nullptr when it
// cannot do the step.
std::unique_ptr<MachineDriver> MakeSideloaderDriver(const AutoplayLevel& level,
                                                    const AutoplayStep& step);
std::unique_ptr<MachineDriver> MakeStraddleDriver(const AutoplayLevel& level,
                                                  const AutoplayStep& step);
std::unique_ptr<MachineDriver> MakeReachstackerDriver(const AutoplayLevel& level,
                                                      const AutoplayStep& step);
std::unique_ptr<MachineDriver> MakeRtgDriver(const AutoplayLevel& level, const AutoplayStep& step);
std::unique_ptr<MachineDriver> MakeTruckDriver(const AutoplayLevel& level,
                                               const AutoplayStep& step);
std::unique_ptr<MachineDriver> MakePortalCraneDriver(const AutoplayLevel& level,
                                                     const AutoplayStep& step);
std::unique_ptr<MachineDriver> MakeShipCraneDriver(const AutoplayLevel& level,
                                                   const AutoplayStep& step);

}  // namespace qs
