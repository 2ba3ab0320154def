// The platform input layer the game reads: keys by identifier, pointer, touches, gamepads and
// named axes, all as static queries valid for the whole frame.
//
// Frame rule: at the start of every frame (before any component runs) the backend in use calls
// BeginFrame, delivers that frame's events through Apply and closes with EndEvents. "Went down"
// and "went up" flags then hold for exactly that frame. A key pressed and released within one
// frame reports both GetKeyDown and GetKeyUp, and GetKey is true for that frame only: held
// means "held at the end of the events, or went down this frame", so no tap is lost.
//
// Touches keep the order in which the fingers went down; each has a small fingerId (the
// smallest free number at its start, kept until it is gone). Phases: Began in its first frame,
// Moved in a frame it moved, Stationary otherwise, Ended in the frame it lifted (a finger that
// starts and lifts within one frame shows Began, then Ended in the next frame), Canceled when
// the window loses focus; an Ended or Canceled touch is gone in the following frame.
//
// The mouse is touch 0 exactly when touchSupported is false (the platform reported no touch
// device and no finger event has arrived): while the left button is held there is one touch,
// fingerId 0, following the pointer. With touchSupported true only fingers are touches, and the
// first touch also moves the pointer (mousePosition), while mouse buttons stay untouched.
#pragma once

#include <string_view>
#include <vector>

#include "engine/input/input_event.h"
#include "engine/input/pointer.h"

namespace qs {

// A source of events. Exactly one is in use; it drives the frame rule above.
class InputBackend {
 public:
  virtual ~InputBackend() = default;
  virtual void Attach() = 0;
  virtual void Detach() = 0;
};

// Sees every event the state takes, frame by frame (the recorder of replays).
class InputObserver {
 public:
  virtual ~InputObserver() = default;
  virtual void OnFrame() = 0;
  virtual void OnEvent(const InputEvent& e) = 0;
};

class Input {
 public:
  static constexpr int kMaxGamepads = 4;
  // Touches held at once; further fingers are ignored until one lifts.
  static constexpr int kMaxTouches = 32;

  // Keys (engine/input/key_codes.h identifiers). Unknown identifiers read false.
  static bool GetKey(int key);
  static bool GetKeyDown(int key);
  static bool GetKeyUp(int key);
  // Any key, pointer button or gamepad button held / gone down this frame.
  static bool anyKey();
  static bool anyKeyDown();
  // The keys that went down this frame, in the order they did.
  static const std::vector<int>& keysDownThisFrame();

  // Pointer buttons: 0 left, 1 right, 2 middle.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  // Screen pixels of the drawable, origin bottom-left, y up.
  static Vec2 mousePosition();
  // Wheel ticks this frame; +y away from the user.
  static Vec2 mouseScrollDelta();

  static int touchCount();
  // Touch i of the list (see above); a default Touch when i is out of range.
  static Touch GetTouch(int i);
  static const std::vector<Touch>& touches();
  static bool touchSupported();
  // Every finger and pointer button that went down in this frame's events, in their order, with
  // the time each did (see PointerPress).
  static const std::vector<PointerPress>& pressesThisFrame();

  // Named axes: "Horizontal", "Vertical" (arrows and WASD, smoothed; left stick), "Mouse X",
  // "Mouse Y", "Mouse ScrollWheel", and the sticks and triggers of the first gamepad: "Left
  // Stick X", "Left Stick Y", "Right Stick X", "Right Stick Y", "Left Trigger", "Right Trigger".
  // An unknown name reads 0 and is logged once.
  static float GetAxis(std::string_view name);
  static float GetAxisRaw(std::string_view name);

  static int gamepadCount();
  static bool gamepadConnected(int pad);
  static bool GetGamepadButton(GamepadButton b, int pad = 0);
  static bool GetGamepadButtonDown(GamepadButton b, int pad = 0);
  static bool GetGamepadButtonUp(GamepadButton b, int pad = 0);
  // With the dead zone applied.
  static float GetGamepadAxis(GamepadAxis a, int pad = 0);

  // Backends. UseBackend detaches the previous one; nullptr leaves input idle.
  static void UseBackend(InputBackend* backend);
  static InputBackend* backend();
  static void SetObserver(InputObserver* observer);

  // The frame rule, called by backends.
  static void BeginFrame();
  static void Apply(const InputEvent& e);
  static void EndEvents();

  // Back to the state of a fresh process (no backend, nothing held).
  static void ResetForTests();
};

}  // namespace qs
