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
};

// The driver of the row's machine; nullptr when there is none.
std::unique_ptr<MachineDriver> MakeDriver(const AutoplayLevel& row);

}  // namespace qs
