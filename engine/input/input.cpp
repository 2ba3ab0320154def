/*
 * Turns a stream of input events into per-frame state that static queries read. One State object,
 * reached through S(), holds keys, buttons, pointer, touches and pads. BeginFrame clears the
 * one-frame flags and advances touch phases, Apply folds in one event at a time, and EndEvents
 * eases the key axes from the keys as they then stand, so the three must run in that order.
 * Fingers live in slots, which are copied to the public touch list by BeginFrame and after each
 * event. Queries outside the known ranges read as not pressed, zero or a default value.
 */
#include "engine/input/input.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <string>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/key_codes.h"

namespace qs {
namespace {

// Named axes. Key axes ease toward their target like a hand on a lever; sticks and the mouse
// pass straight through. Values per second, as the game's driving feel was tuned against.
constexpr float kKeyAxisSensitivity = 3.0f;  // rise toward a held direction, units/s
constexpr float kKeyAxisGravity = 3.0f;      // fall back to 0 once released, units/s
constexpr float kStickDeadZone = 0.19f;      // stick travel ignored around the centre
constexpr float kTriggerDeadZone = 0.05f;
constexpr float kMouseAxisScale = 0.1f;   // "Mouse X"/"Mouse Y" per pixel moved
constexpr float kScrollAxisScale = 0.1f;  // "Mouse ScrollWheel" per wheel tick

struct KeyAxis {
  const char* name;
  int positive, negative, altPositive, altNegative;
  GamepadAxis stick;
};
constexpr KeyAxis kKeyAxes[] = {
    {"Horizontal", keys::kRightArrow, keys::kLeftArrow, keys::Letter('d'), keys::Letter('a'),
     GamepadAxis::LeftX},
    {"Vertical", keys::kUpArrow, keys::kDownArrow, keys::Letter('w'), keys::Letter('s'),
     GamepadAxis::LeftY},
};
struct PadAxisName {
  const char* name;
  GamepadAxis axis;
};
constexpr PadAxisName kPadAxes[] = {
    {"Left Stick X", GamepadAxis::LeftX},       {"Left Stick Y", GamepadAxis::LeftY},
    {"Right Stick X", GamepadAxis::RightX},     {"Right Stick Y", GamepadAxis::RightY},
    {"Left Trigger", GamepadAxis::LeftTrigger}, {"Right Trigger", GamepadAxis::RightTrigger},
};

constexpr int kButtons = 3;
constexpr int kPadButtons = int(GamepadButton::Count);
// Handle reserved for the touch that the left mouse button makes; a FingerDown event carrying it
// is dropped.
constexpr int64_t kMouseFinger = std::numeric_limits<int64_t>::min();

// State of one key or button. down and up stick until begin(), so a press and release in one frame
// leave held false with both flags set, and during() still reports the tap.
struct Flags {
  bool held = false, down = false, up = false;
  void begin() { down = up = false; }
  void press() {
    if (!held) held = down = true;
  }
  bool release() {
    if (!held) return false;
    held = false, up = true;
    return true;
  }
  bool during() const { return held || down; }
};

struct Slot {
  int64_t finger;
  Touch touch;
  bool liftPending = false;  // lifted in the frame it began; ends next frame
  bool live() const {
    return touch.phase != TouchPhase::Ended && touch.phase != TouchPhase::Canceled;
  }
};

struct Pad {
  bool connected = false;
  std::array<float, int(GamepadAxis::Count)> axes{};
  std::array<Flags, kPadButtons> buttons{};
};

struct State {
  InputBackend* backend = nullptr;
  InputObserver* observer = nullptr;
  std::array<Flags, keys::kMaxKey> keys{};
  std::vector<int> keysDown;
  // Number of keys with held set, so anyKey need not scan the key table; it changes only when held
  // really flips.
  int keysHeld = 0;
  std::array<Flags, kButtons> buttons{};
  Vec2 pointer{0, 0}, pointerAtBegin{0, 0}, scroll{0, 0};
  // In the order the fingers went down. An ended slot stays until the next BeginFrame so that its
  // last phase can be read.
  std::vector<Slot> slots;
  std::vector<Touch> touches;
  std::vector<PointerPress> presses;
  bool touchScreen = false;
  std::array<Pad, Input::kMaxGamepads> pads{};
  std::array<float, std::size(kKeyAxes)> smoothed{};
  std::set<std::string, std::less<>> warnedAxes;
};

State& S() {
  static State s;
  return s;
}

void RebuildTouches() {
  State& s = S();
  s.touches.clear();
  for (const Slot& slot : s.slots) s.touches.push_back(slot.touch);
}

// With ids 0 and 2 in use this gives 1. Ended slots still in the list keep theirs, so a new finger
// never shares an id with a touch shown in the same frame.
int FreeFingerId() {
  for (int id = 0;; ++id) {
    bool used = false;
    for (const Slot& slot : S().slots) used |= slot.touch.fingerId == id;
    if (!used) return id;
  }
}

// The touch that events of this finger handle act on; a lifted one takes no more events.
Slot* LiveSlot(int64_t finger) {
  for (Slot& slot : S().slots)
    if (slot.finger == finger && slot.live() && !slot.liftPending) return &slot;
  return nullptr;
}

// Deltas add up over several moves in a frame. A touch in Began keeps that phase, so a finger that
// lands and slides in one frame is still reported as new.
void FingerMove(int64_t finger, Vec2 pos) {
  Slot* slot = LiveSlot(finger);
  if (!slot) return;
  if (pos == slot->touch.position) return;
  slot->touch.deltaPosition += pos - slot->touch.position;
  slot->touch.position = pos;
  if (slot->touch.phase == TouchPhase::Stationary) slot->touch.phase = TouchPhase::Moved;
}

// Fingers still on the screen: neither gone nor lifted in the frame they began.
int FingersOn() {
  int n = 0;
  for (const Slot& slot : S().slots) n += slot.live() && !slot.liftPending;
  return n;
}

// Bounded like the touches: a hostile stream cannot grow it without end within a frame.
void AddPress(PointerPress press) {
  constexpr size_t kMaxPressesPerFrame = 256;
  if (!(press.ago > 0)) press.ago = 0;  // a clock that ran backwards, or NaN
  if (S().presses.size() < kMaxPressesPerFrame) S().presses.push_back(press);
}

// True when a new touch began.
bool FingerDown(int64_t finger, Vec2 pos) {
  // A second down for a finger that is already on counts as a move, which keeps one live slot per
  // handle.
  if (LiveSlot(finger)) return FingerMove(finger, pos), false;
  // No screen has this many fingers on it: a backend (or a hostile event stream) that claims
  // more gets the first ones, and every look-up stays bounded.
  if (S().slots.size() >= size_t(Input::kMaxTouches)) return false;
  Slot slot{finger, Touch{FreeFingerId(), pos, {0, 0}, TouchPhase::Began}};
  S().slots.push_back(slot);
  return true;
}

// Moves first, so the last stretch of travel reaches deltaPosition. A touch still in Began only
// gets liftPending; the next BeginFrame turns that into Ended, and the one after removes the slot.
void FingerUp(int64_t finger, Vec2 pos) {
  FingerMove(finger, pos);
  Slot* slot = LiveSlot(finger);
  if (!slot) return;
  if (slot->touch.phase == TouchPhase::Began)
    slot->liftPending = true;
  else
    slot->touch.phase = TouchPhase::Ended;
}

// The front slot leads the pointer even after it lifted: until BeginFrame drops it, the next
// finger is not primary. The mouse touch is excluded because it follows the pointer itself.
bool PrimaryFinger(int64_t finger) {
  const State& s = S();
  return !s.slots.empty() && s.slots.front().finger == finger && finger != kMouseFinger;
}

// Releasing raises the up flags, so code waiting for a key to go up still sees it happen. A touch
// that had already ended keeps its phase; the others are canceled.
void FocusLost() {
  State& s = S();
  for (int k = 0; k < keys::kMaxKey; ++k)
    if (s.keys[k].release()) --s.keysHeld;
  for (Flags& b : s.buttons) b.release();
  for (Pad& p : s.pads)
    for (Flags& b : p.buttons) b.release();
  for (Slot& slot : s.slots)
    if (slot.live()) slot.touch.phase = TouchPhase::Canceled, slot.liftPending = false;
}

// Rescales the travel past the zone so that output starts at 0 instead of jumping: with a zone of
// 0.19, an input of 0.19 gives 0, 0.595 gives 0.405 / 0.81 = 0.5 and 1 gives 1. The sign is put
// back last.
float DeadZone(float v, float zone) {
  const float a = std::fabs(v);
  if (a <= zone) return 0.0f;
  return std::copysign(std::min(1.0f, (a - zone) / (1.0f - zone)), v);
}

float PadAxisValue(GamepadAxis a, int pad) {
  const State& s = S();
  if (pad < 0 || pad >= Input::kMaxGamepads || !s.pads[pad].connected) return 0.0f;
  const bool trigger = a == GamepadAxis::LeftTrigger || a == GamepadAxis::RightTrigger;
  return DeadZone(s.pads[pad].axes[int(a)], trigger ? kTriggerDeadZone : kStickDeadZone);
}

// The stick of the lowest connected pad that is off centre.
float AnyPadAxis(GamepadAxis a) {
  for (int p = 0; p < Input::kMaxGamepads; ++p)
    if (float v = PadAxisValue(a, p); v != 0.0f) return v;
  return 0.0f;
}

// Opposite directions cancel to 0; an arrow and its letter held together still count once.
float KeyAxisRaw(const KeyAxis& ax) {
  float v = 0;
  if (Input::GetKey(ax.positive) || Input::GetKey(ax.altPositive)) v += 1;
  if (Input::GetKey(ax.negative) || Input::GetKey(ax.altNegative)) v -= 1;
  return v;
}

// The stronger input wins and the two are not summed: -0.8 beats 0.5. A tie goes to a.
float Larger(float a, float b) {
  return std::fabs(a) >= std::fabs(b) ? a : b;
}

// Null for a pad or button out of range. A pad that is not connected still gives its flags, so the
// releases raised by PadRemoved can be read in that frame.
const Flags* PadButton(GamepadButton b, int pad) {
  const State& s = S();
  if (pad < 0 || pad >= Input::kMaxGamepads || int(b) < 0 || int(b) >= kPadButtons) return nullptr;
  return &s.pads[pad].buttons[int(b)];
}

const Flags* Button(int b) {
  return b >= 0 && b < kButtons ? &S().buttons[b] : nullptr;
}
const Flags* Key(int k) {
  return k > 0 && k < keys::kMaxKey ? &S().keys[k] : nullptr;
}

enum class AxisKind { Key, Pad, MouseX, MouseY, Scroll, Unknown };

// *index is a row of kKeyAxes for Key and a GamepadAxis value for Pad; for the other kinds it is
// left as it was.
AxisKind Classify(std::string_view name, int* index) {
  for (size_t i = 0; i < std::size(kKeyAxes); ++i)
    if (name == kKeyAxes[i].name) return *index = int(i), AxisKind::Key;
  for (size_t i = 0; i < std::size(kPadAxes); ++i)
    if (name == kPadAxes[i].name) return *index = int(kPadAxes[i].axis), AxisKind::Pad;
  if (name == "Mouse X") return AxisKind::MouseX;
  if (name == "Mouse Y") return AxisKind::MouseY;
  if (name == "Mouse ScrollWheel") return AxisKind::Scroll;
  return AxisKind::Unknown;
}

float ReadAxis(std::string_view name, bool raw) {
  State& s = S();
  int index = 0;
  switch (Classify(name, &index)) {
    case AxisKind::Key: {
      const KeyAxis& ax = kKeyAxes[index];
      // raw skips the easing of the keys only; the stick has its dead zone applied either way.
      return Larger(raw ? KeyAxisRaw(ax) : s.smoothed[index], AnyPadAxis(ax.stick));
    }
    case AxisKind::Pad:
      return AnyPadAxis(GamepadAxis(index));
    case AxisKind::MouseX:
      return (s.pointer.x - s.pointerAtBegin.x) * kMouseAxisScale;
    case AxisKind::MouseY:
      return (s.pointer.y - s.pointerAtBegin.y) * kMouseAxisScale;
    case AxisKind::Scroll:
      return s.scroll.y * kScrollAxisScale;
    case AxisKind::Unknown:
      break;
  }
  // insert reports true only for a name not seen before, so a lookup repeated each frame logs
  // once.
  if (s.warnedAxes.insert(std::string(name)).second)
    Log::Warning("input: no axis named '" + std::string(name) + "'; it reads 0");
  return 0.0f;
}

}  // namespace

bool Input::GetKey(int key) {
  return Key(key) && Key(key)->during();
}
bool Input::GetKeyDown(int key) {
  return Key(key) && Key(key)->down;
}
bool Input::GetKeyUp(int key) {
  return Key(key) && Key(key)->up;
}

bool Input::anyKey() {
  const State& s = S();
  if (s.keysHeld > 0 || !s.keysDown.empty()) return true;
  for (const Flags& b : s.buttons)
    if (b.during()) return true;
  for (const Pad& p : s.pads)
    for (const Flags& b : p.buttons)
      if (b.during()) return true;
  return false;
}

bool Input::anyKeyDown() {
  const State& s = S();
  if (!s.keysDown.empty()) return true;
  for (const Flags& b : s.buttons)
    if (b.down) return true;
  for (const Pad& p : s.pads)
    for (const Flags& b : p.buttons)
      if (b.down) return true;
  return false;
}

const std::vector<int>& Input::keysDownThisFrame() {
  return S().keysDown;
}

bool Input::GetMouseButton(int b) {
  return Button(b) && Button(b)->during();
}
bool Input::GetMouseButtonDown(int b) {
  return Button(b) && Button(b)->down;
}
bool Input::GetMouseButtonUp(int b) {
  return Button(b) && Button(b)->up;
}
Vec2 Input::mousePosition() {
  return S().pointer;
}
Vec2 Input::mouseScrollDelta() {
  return S().scroll;
}

int Input::touchCount() {
  return int(S().touches.size());
}
Touch Input::GetTouch(int i) {
  const auto& t = S().touches;
  return i >= 0 && i < int(t.size()) ? t[i] : Touch{};
}
const std::vector<Touch>& Input::touches() {
  return S().touches;
}
bool Input::touchSupported() {
  return S().touchScreen;
}
const std::vector<PointerPress>& Input::pressesThisFrame() {
  return S().presses;
}

float Input::GetAxis(std::string_view name) {
  return ReadAxis(name, false);
}
float Input::GetAxisRaw(std::string_view name) {
  return ReadAxis(name, true);
}

int Input::gamepadCount() {
  int n = 0;
  for (const Pad& p : S().pads) n += p.connected;
  return n;
}
bool Input::gamepadConnected(int pad) {
  return pad >= 0 && pad < kMaxGamepads && S().pads[pad].connected;
}
bool Input::GetGamepadButton(GamepadButton b, int pad) {
  const Flags* f = PadButton(b, pad);
  return f && f->during();
}
bool Input::GetGamepadButtonDown(GamepadButton b, int pad) {
  const Flags* f = PadButton(b, pad);
  return f && f->down;
}
bool Input::GetGamepadButtonUp(GamepadButton b, int pad) {
  const Flags* f = PadButton(b, pad);
  return f && f->up;
}
float Input::GetGamepadAxis(GamepadAxis a, int pad) {
  return PadAxisValue(a, pad);
}

void Input::UseBackend(InputBackend* backend) {
  State& s = S();
  if (s.backend == backend) return;
  // Detach finishes before the new source attaches, and backend is set by then, so
  // Input::backend() already returns the new one inside Attach.
  if (s.backend) s.backend->Detach();
  s.backend = backend;
  if (backend) backend->Attach();
}

InputBackend* Input::backend() {
  return S().backend;
}
void Input::SetObserver(InputObserver* observer) {
  S().observer = observer;
}

void Input::BeginFrame() {
  State& s = S();
  if (s.observer) s.observer->OnFrame();
  for (Flags& k : s.keys) k.begin();
  s.keysDown.clear();
  for (Flags& b : s.buttons) b.begin();
  for (Pad& p : s.pads)
    for (Flags& b : p.buttons) b.begin();
  // Baseline for the mouse axes: moving from x 100 to 130 during the frame makes "Mouse X" read 30
  // * 0.1 = 3.
  s.pointerAtBegin = s.pointer;
  s.scroll = {0, 0};
  s.presses.clear();
  // Drops touches whose last phase was shown before the rest are advanced; in the other order a
  // tap's Ended phase would be erased before it could be read.
  std::erase_if(s.slots, [](const Slot& slot) { return !slot.live(); });
  for (Slot& slot : s.slots) {
    slot.touch.deltaPosition = {0, 0};
    slot.touch.phase = slot.liftPending ? TouchPhase::Ended : TouchPhase::Stationary;
    slot.liftPending = false;
  }
  RebuildTouches();
}

void Input::Apply(const InputEvent& e) {
  State& s = S();
  // The observer gets the event before any check, so events that the switch then ignores are
  // passed on too.
  if (s.observer) s.observer->OnEvent(e);
  switch (e.type) {
    case InputEventType::KeyDown:
      if (e.code > 0 && e.code < keys::kMaxKey && !s.keys[e.code].held) {
        // down outlives a release within the frame, so press, release and press again list the key
        // once.
        if (!s.keys[e.code].down) s.keysDown.push_back(e.code);
        s.keys[e.code].press();
        ++s.keysHeld;
      }
      break;
    case InputEventType::KeyUp:
      if (e.code > 0 && e.code < keys::kMaxKey && s.keys[e.code].release()) --s.keysHeld;
      break;
    case InputEventType::Pointer:
      s.pointer = e.pos;
      if (LiveSlot(kMouseFinger)) FingerMove(kMouseFinger, e.pos);
      break;
    case InputEventType::ButtonDown:
      if (e.code < 0 || e.code >= kButtons) break;
      // Must come before press(), which sets held and would hide a fresh press from this test.
      if (!s.buttons[e.code].held) AddPress({e.code, s.pointer, 0, e.ago});
      s.buttons[e.code].press();
      if (e.code == 0 && !s.touchScreen) FingerDown(kMouseFinger, s.pointer);
      break;
    case InputEventType::ButtonUp:
      if (e.code < 0 || e.code >= kButtons) break;
      s.buttons[e.code].release();
      // Not tied to touchScreen, so a mouse touch begun before a touch screen was reported still
      // ends.
      if (e.code == 0) FingerUp(kMouseFinger, s.pointer);
      break;
    case InputEventType::Scroll:
      s.scroll += e.pos;
      break;
    case InputEventType::FingerDown:
      if (e.finger == kMouseFinger) break;
      s.touchScreen = true;
      if (FingerDown(e.finger, e.pos)) AddPress({-1, e.pos, FingersOn(), e.ago});
      if (PrimaryFinger(e.finger)) s.pointer = e.pos;
      break;
    case InputEventType::FingerMove:
      FingerMove(e.finger, e.pos);
      if (PrimaryFinger(e.finger)) s.pointer = e.pos;
      break;
    case InputEventType::FingerUp:
      if (PrimaryFinger(e.finger)) s.pointer = e.pos;
      FingerUp(e.finger, e.pos);
      break;
    case InputEventType::FocusLost:
      FocusLost();
      break;
    case InputEventType::TouchScreen:
      s.touchScreen = e.code != 0;
      break;
    case InputEventType::PadAdded:
    case InputEventType::PadRemoved:
      if (e.code < 0 || e.code >= kMaxGamepads) break;
      // Adding and removing both release held buttons and zero the axes, so a pad never starts
      // with input left from the one before it.
      for (Flags& b : s.pads[e.code].buttons) b.release();
      s.pads[e.code].axes = {};
      s.pads[e.code].connected = e.type == InputEventType::PadAdded;
      break;
    case InputEventType::PadAxis:
      if (e.code < 0 || e.code >= kMaxGamepads || e.sub < 0 || e.sub >= int(GamepadAxis::Count))
        break;
      s.pads[e.code].axes[e.sub] = std::clamp(e.value, -1.0f, 1.0f);
      break;
    case InputEventType::PadDown:
    case InputEventType::PadUp:
      if (e.code < 0 || e.code >= kMaxGamepads || e.sub < 0 || e.sub >= kPadButtons) break;
      if (!s.pads[e.code].connected) break;
      if (e.type == InputEventType::PadDown)
        s.pads[e.code].buttons[e.sub].press();
      else
        s.pads[e.code].buttons[e.sub].release();
      break;
  }
  RebuildTouches();
}

void Input::EndEvents() {
  // Axes ease over the real time since the last poll, which is the last frame's duration.
  State& s = S();
  const float dt = Time::unscaledDeltaTime();
  for (size_t i = 0; i < std::size(kKeyAxes); ++i) {
    const float target = KeyAxisRaw(kKeyAxes[i]);
    float& v = s.smoothed[i];
    if (target != 0.0f) {
      if (v * target < 0.0f) v = 0.0f;  // reversing snaps through the centre
      // With dt = 0.1 a held key moves v by 0.3 a frame, reaching 1 in the fourth; reversing from
      // 0.6 goes to 0 and on to -0.3 within one frame.
      v = std::clamp(v + target * kKeyAxisSensitivity * dt, -1.0f, 1.0f);
    } else if (v > 0.0f) {
      // Stops at 0 without overshooting: 0.2 with a step of 0.3 gives 0, not -0.1.
      v = std::max(0.0f, v - kKeyAxisGravity * dt);
    } else if (v < 0.0f) {
      v = std::min(0.0f, v + kKeyAxisGravity * dt);
    }
  }
}

// The backend is detached first, while the state still knows it; overwriting the state then drops
// the observer too, without a call to it.
void Input::ResetForTests() {
  UseBackend(nullptr);
  S() = State{};
}

}  // namespace qs
