// The autoplay's hands on the keyboard: it holds and taps the game's virtual keys by the key
// identifiers the level assigned to them, and hands each frame's key events to whatever delivers
// platform input (the scripted backend), exactly as a keyboard would deliver them.
//
// A driver says each frame which keys it wants down; the writer turns that into key-down and
// key-up events only where something changed. For the ten scaled keys a driver may also ask for
// a strength: the key is then held while its ramp is below the wanted strength and let go once
// it is above, so the ramp hovers around it, as a player feathering the key would do.
#pragma once

#include <array>
#include <vector>

#include "engine/input/input_event.h"

namespace qs {

// The keys a machine is operated with (the eleven assignable ones and the fly-over's skip key).
enum class DriveKey { kW, kS, kA, kD, kZ, kX, kQ, kE, kC, kV, kT, kSkip, kCount };

// The identifier currently assigned to a key (the level start assigns W S A D Z X Q E C V T;
// C and V stay on their own letters for switching and the view; the skip key is the space bar).
int AssignedIdentifier(DriveKey key);

class KeyWriter {
 public:
  // Held from the next frame on, until let go.
  void Hold(DriveKey key, bool down);
  // Down in the next frame, up in the one after.
  void Tap(DriveKey key);
  // Holds the key while its ramp is below `strength` (0 to 1) by more than the band, lets it go
  // while it is above; `current` is the ramp's value now.
  void Feather(DriveKey key, float strength, float current);
  void ReleaseAll();

  // The events of the next frame, in key order; afterwards the writer counts them as delivered.
  std::vector<InputEvent> TakeFrame();

  bool held(DriveKey key) const { return sent_[size_t(key)] != 0; }

 private:
  static constexpr size_t kKeys = size_t(DriveKey::kCount);
  std::array<bool, kKeys> want_{};
  std::array<bool, kKeys> tap_{};
  // The identifier each key was last sent down with (0: up), so that a key reassigned while
  // held is let go under the identifier it went down with.
  std::array<int, kKeys> sent_{};
};

}  // namespace qs
