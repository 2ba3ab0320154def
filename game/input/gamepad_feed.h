// GamepadFeed: a connected gamepad played through the same virtual keys as the keyboard and the
// on-screen controls, so no machine ever needs to know a pad exists.
//
// Mapping (any connected pad; sticks and triggers with the platform's dead zone):
//   left stick X, d-pad left/right   A / D (steer), strength = stick travel
//   left stick Y, d-pad up/down      W / S (drive, brake and reverse; luff), strength = travel
//   left trigger / right trigger     Z / X (spreader up / down), strength = trigger travel
//   left shoulder / right shoulder   Q / E, full strength while held
//   south button (A)                 T: attach or release
//   west button (X)                  C: switch machine (the key of identifier 99)
//   north button (Y)                 V: toggle the view (identifier 118)
//   start                            pause: the virtual Return key (identifier 13, kPauseKey)
//
// The strengths act as an on-screen thumb does: the pad writes the keys' scale targets (and zeroes
// the opposite key's scale when a stick changes side), and the scale follows its target at the
// ramp rate of every key. In the touch scheme that is the ordinary targeting step. In the
// keyboard scheme, where targets are otherwise ignored, a key pair follows its target only while
// the pad holds it (Steers); when the pad lets go, the key falls as a released key falls. Machines
// therefore see exactly the scales a thumb or a held key gives them.
//
// Buttons act as on-screen buttons do: a press raises the pressed flag of the virtual key that a
// query for the function's identifier finds (so a reassigned T still answers its new key), and
// letting the button go takes back a press that no query has seen yet, as the T button does.
#pragma once

#include "engine/input/key_codes.h"
#include "game/input/uni_input.h"

namespace qs {

class GamepadFeed {
 public:
  // The identifiers the level controller asks for switching machine and toggling the view.
  static constexpr int kSwitchMachineKey = 99;
  static constexpr int kViewKey = 118;
  // The start button presses the virtual Return key: the level controller's pause step asks
  // UniInput::CheckKeyDown(kPauseKey) beside the physical escape key.
  static constexpr int kPauseKey = keys::kReturn;

  // One frame of the pad, run by UniInput::FrameStep before its targeting step.
  static void Step();
  // Whether the pad holds this key's strength in the current frame (its target then leads the
  // scale in either control scheme).
  static bool Steers(ScaledKey key);
  static void ResetForTests();
};

}  // namespace qs
