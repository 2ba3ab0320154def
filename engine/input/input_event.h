// One platform input event, as every backend delivers it to Input::Apply. Positions are already
// in the game's screen pixels (drawable, origin bottom-left, y up), so a recorded stream replays
// exactly. Each event has a one-line text form, used by input scripts and recordings:
//
//   keydown K | keyup K                    K: key identifier (engine/input/key_codes.h)
//   pointer X Y                            pointer moved to (X, Y)
//   buttondown B | buttonup B              pointer button B: 0 left, 1 right, 2 middle
//   scroll DX DY                           wheel ticks, +DY away from the user
//   fingerdown F X Y | fingermove F X Y | fingerup F X Y
//                                          F: the platform's finger handle (any integer)
//   focuslost                              the window lost focus: everything held lets go
//   touchscreen 0|1                        whether the device has a touch screen
//   padadded P | padremoved P              gamepad slot P (0..3) connected or gone
//   padaxis P A V                          axis A (GamepadAxis) of pad P at V, -1..1
//   paddown P B | padup P B                button B (GamepadButton) of pad P
//
// Any event may end in "ago A": it happened A seconds before the frame's poll delivered it (the
// platform's own time stamp). Without it the event counts as happening at the poll.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/math.h"

namespace qs {

enum class GamepadButton {
  A,
  B,
  X,
  Y,
  Back,
  Guide,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  Count
};
// Sticks read -1..1 with +Y up (the platform reports down); triggers 0..1.
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, Count };

enum class InputEventType {
  KeyDown,
  KeyUp,
  Pointer,
  ButtonDown,
  ButtonUp,
  Scroll,
  FingerDown,
  FingerMove,
  FingerUp,
  FocusLost,
  TouchScreen,
  PadAdded,
  PadRemoved,
  PadAxis,
  PadDown,
  PadUp
};

struct InputEvent {
  InputEventType type = InputEventType::KeyDown;
  int code = 0;        // key, button, pad slot, or the touch-screen flag
  int64_t finger = 0;  // finger handle
  int sub = 0;         // pad button or axis
  Vec2 pos{0, 0};      // position, scroll delta
  float value = 0;     // pad axis value
  // Seconds between the event and the poll of the frame that delivers it (>= 0). A slow frame
  // batches events that lay far apart; gestures judged by time (a double tap) read this.
  float ago = 0;

  bool operator==(const InputEvent&) const = default;
};

std::string FormatInputEvent(const InputEvent& e);
// Parses one event's text; false with a reason on anything malformed or out of range.
bool ParseInputEvent(std::string_view text, InputEvent* e, std::string* error);

}  // namespace qs
