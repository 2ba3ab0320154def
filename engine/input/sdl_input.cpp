/*
 * Translates SDL events into the engine's InputEvents and applies them to Input as the pump
 * delivers them. OnSdlEvent first works out how old the event is, then picks a translation by
 * type; positions pass through a Mapping to reach screen pixels. Gamepads live in a fixed set of
 * slots, and the slot index, not SDL's id, is what the game sees. Attach and Detach bracket the
 * listener registration and the controller subsystem.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/input/key_codes.h"
#include "engine/input/sdl_key_map.h"

namespace qs {
namespace {

// Window points to drawable pixels, y flipped; without a window (synthetic events in tests)
// the screen size stands for both.
struct Mapping {
  float pointsW, pointsH, pixelsW, pixelsH;
  // In a window of 800x600 points with 1600x1200 pixels, point (100, 50) gives (200, 1100): both
  // scales are 2, and y is measured from the bottom.
  Vec2 FromPoints(float x, float y) const {
    const float sx = pixelsW / pointsW, sy = pixelsH / pointsH;
    return {x * sx, pixelsH - y * sy};
  }
  // Takes SDL's finger coordinates, 0..1 from the top left: (0.5, 0.25) on 1600x1200 pixels gives
  // (800, 900).
  Vec2 FromNormalised(float x, float y) const { return {x * pixelsW, (1.0f - y) * pixelsH}; }
};

Mapping MappingOf(uint32_t windowId) {
  Mapping m{float(Application::screenWidth()), float(Application::screenHeight()), 0, 0};
  m.pixelsW = m.pointsW, m.pixelsH = m.pointsH;
  if (SDL_Window* w = windowId ? SDL_GetWindowFromID(windowId) : nullptr) {
    int pw = 0, ph = 0, ww = 0, wh = 0;
    SDL_GetWindowSize(w, &ww, &wh);
    SDL_GetWindowSizeInPixels(w, &pw, &ph);
#ifdef __EMSCRIPTEN__
    // The page sizes the canvas's buffer itself; SDL sees only its CSS size.
    pw = Application::screenWidth(), ph = Application::screenHeight();
#endif
    // Taken only when every size is positive; otherwise the screen size set above stays.
    if (ww > 0 && wh > 0 && pw > 0 && ph > 0) m = {float(ww), float(wh), float(pw), float(ph)};
  }
  // Keeps FromPoints from dividing by zero when the screen size is 0.
  m.pointsW = std::max(m.pointsW, 1.0f), m.pointsH = std::max(m.pointsH, 1.0f);
  return m;
}

// Returns -1 for further buttons, which the caller drops.
int ButtonOf(uint8_t sdlButton) {
  switch (sdlButton) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_RIGHT:
      return 1;
    case SDL_BUTTON_MIDDLE:
      return 2;
    default:
      return -1;
  }
}

// How long before the pump the SDL event being handled happened, from its own time stamp.
float gEventAgo = 0;
// A lag longer than this is no touch's: a clock gone wrong.
constexpr float kMaxLag = 60.0f;

float AgoOf(uint32_t timestamp) {
  if (timestamp == 0) return 0;
  const uint32_t now = SDL_GetTicks();
  // Unsigned difference: right across the wrap of the millisecond counter.
  const uint32_t ms = now - timestamp;
  constexpr uint32_t kMaxMs = 60000;  // beyond this the stamp is from another clock
  // With a stamp of 4294967290 and a clock that has wrapped to 4, the difference is 10 ms, so 0.01
  // s. A stamp slightly ahead of the clock wraps to a huge difference and counts as 0.
  return ms > kMaxMs ? 0.0f : float(ms) * 0.001f;
}

void Send(InputEventType type, int code = 0, Vec2 pos = {0, 0}) {
  InputEvent e;
  e.type = type, e.code = code, e.pos = pos, e.ago = gEventAgo;
  Input::Apply(e);
}

void SendPointer(Vec2 pos) {
  // An unchanged position sends nothing, so a click without movement adds no pointer event.
  if (pos != Input::mousePosition()) Send(InputEventType::Pointer, 0, pos);
}

// A touchpad reports fingers on the pad, not on the screen; its pointer arrives as the mouse.
bool IsTouchpad(SDL_TouchID device) {
  // SDL asks the video driver about devices it does not know; without one there are none.
  if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
  const SDL_TouchDeviceType t = SDL_GetTouchDeviceType(device);
  return t == SDL_TOUCH_DEVICE_INDIRECT_ABSOLUTE || t == SDL_TOUCH_DEVICE_INDIRECT_RELATIVE;
}

bool HasTouchScreen() {
  for (int i = 0, n = SDL_GetNumTouchDevices(); i < n; ++i)
    if (SDL_GetTouchDeviceType(SDL_GetTouchDevice(i)) == SDL_TOUCH_DEVICE_DIRECT) return true;
  return false;
}

void SendFinger(InputEventType type, const SDL_TouchFingerEvent& f, float lag) {
  InputEvent e;
  e.type = type;
  e.finger = int64_t(f.fingerId);
  // The extra lag adds to the event's own age: 0.01 s since the stamp and a lag of 0.03 s give
  // 0.04 s.
  e.ago = gEventAgo + std::clamp(lag, 0.0f, kMaxLag);
  e.pos = MappingOf(f.windowID).FromNormalised(f.x, f.y);
  Input::Apply(e);
}

}  // namespace

SdlInput::~SdlInput() {
  if (Input::backend() == this) Input::UseBackend(nullptr);
  Detach();
}

void SdlInput::BeginPump() {
  Input::BeginFrame();
  // Reported inside a frame so that recordings carry it.
  if (askTouchDevices_ && SDL_WasInit(SDL_INIT_EVENTS)) {
    // Asked once per Attach, in the first frame in which SDL's events are running.
    askTouchDevices_ = false;
    if (HasTouchScreen()) Send(InputEventType::TouchScreen, 1);
  }
}

void SdlInput::Attach() {
  if (attached_) return;
  attached_ = true;
  askTouchDevices_ = true;
  SdlEventPump::AddListener(this);
  // Joysticks need no window; already-connected controllers arrive as device-added events.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0)
    ownsControllerSystem_ = true;
  else
    Log::Warning(std::string("input: no game controller support (") + SDL_GetError() + ")");
}

void SdlInput::Detach() {
  if (!attached_) return;
  attached_ = false;
  SdlEventPump::RemoveListener(this);
  // Controllers must be closed before their subsystem is shut down. No PadRemoved is sent for them
  // here.
  for (int i = 0; i < Input::kMaxGamepads; ++i) CloseController(i);
  if (ownsControllerSystem_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  ownsControllerSystem_ = false;
}

// SDL names a connected pad by its instance id; this finds the slot holding it, or -1 for a pad
// that was never opened.
int SdlInput::SlotOf(int32_t instance) const {
  for (int i = 0; i < Input::kMaxGamepads; ++i)
    if (pads_[i].controller && pads_[i].instance == instance) return i;
  return -1;
}

void SdlInput::OpenController(int deviceIndex) {
  const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // A pad that already has a slot is not opened again, so one device cannot fill two slots.
  if (SlotOf(instance) >= 0) return;
  auto free = std::find_if(pads_.begin(), pads_.end(),
                           [](const PadSlot& p) { return p.controller == nullptr; });
  if (free == pads_.end()) return;  // more pads than slots: the extra one is not used
  SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
  if (!c) {
    Log::Warning(std::string("input: cannot open game controller (") + SDL_GetError() + ")");
    return;
  }
  free->controller = c;
  free->instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
  // The lowest free slot is used: with slots 0 and 2 taken, a new pad becomes 1.
  Send(InputEventType::PadAdded, int(free - pads_.begin()));
}

void SdlInput::CloseController(int slot) {
  if (!pads_[slot].controller) return;
  SDL_GameControllerClose(pads_[slot].controller);
  pads_[slot] = PadSlot{};
}

void SdlInput::OnSdlEvent(const SDL_Event& e) {
  // Must come before the switch, since Send and SendFinger read gEventAgo.
  gEventAgo = AgoOf(e.common.timestamp);
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Key repeats generated while a key is held are not new presses.
      if (e.key.repeat) break;
      const int key = KeyFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      if (key == keys::kNone) break;
      Send(e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp, key);
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL can also report a touch as mouse input. The finger events already carry it, so it
      // would count twice; the button and wheel cases skip it for the same reason.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      SendPointer(MappingOf(e.motion.windowID).FromPoints(float(e.motion.x), float(e.motion.y)));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const int b = ButtonOf(e.button.button);
      if (b < 0) break;
      // The pointer moves first, so the button event that follows happens at the place of the
      // click.
      SendPointer(MappingOf(e.button.windowID).FromPoints(float(e.button.x), float(e.button.y)));
      Send(e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::ButtonDown : InputEventType::ButtonUp,
           b);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (e.wheel.which == SDL_TOUCH_MOUSEID) break;
      // With flipped scrolling SDL reports both deltas negated, and this turns them back.
      const float flip = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
      Send(InputEventType::Scroll, 0, Vec2(e.wheel.preciseX, e.wheel.preciseY) * flip);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      // The reverse case is skipped too: touches that SDL makes up from the mouse.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || IsTouchpad(e.tfinger.touchId)) break;
      SendFinger(e.type == SDL_FINGERDOWN ? InputEventType::FingerDown
                 : e.type == SDL_FINGERUP ? InputEventType::FingerUp
                                          : InputEventType::FingerMove,
                 e.tfinger,
                 e.type == SDL_FINGERDOWN && fingerDownLag
                     ? fingerDownLag(int64_t(e.tfinger.fingerId))
                     : 0.0f);
      break;
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Send(InputEventType::FocusLost);
      break;
    case SDL_CONTROLLERDEVICEADDED:
      OpenController(e.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      // Here SDL passes an instance id, while the added event above carries a device index; the
      // two are not interchangeable.
      if (int slot = SlotOf(e.cdevice.which); slot >= 0) {
        // Sent while the slot is still occupied; closing it frees the number for the next pad.
        Send(InputEventType::PadRemoved, slot);
        CloseController(slot);
      }
      break;
    case SDL_CONTROLLERAXISMOTION: {
      const int slot = SlotOf(e.caxis.which);
      if (slot < 0 || e.caxis.axis >= int(GamepadAxis::Count)) break;
      // SDL's range is -32768..32767, so the lowest value divides to just below -1 and needs the
      // clamp.
      float v = std::clamp(float(e.caxis.value) / 32767.0f, -1.0f, 1.0f);
      if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY || e.caxis.axis == SDL_CONTROLLER_AXIS_RIGHTY)
        v = -v;
      InputEvent ev;
      ev.type = InputEventType::PadAxis, ev.code = slot, ev.sub = e.caxis.axis, ev.value = v;
      Input::Apply(ev);
      break;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      const int slot = SlotOf(e.cbutton.which);
      // GamepadButton follows SDL's numbering, so the value passes straight through; SDL buttons
      // past DpadRight have no counterpart and are dropped.
      if (slot < 0 || e.cbutton.button >= int(GamepadButton::Count)) break;
      InputEvent ev;
      ev.type =
          e.type == SDL_CONTROLLERBUTTONDOWN ? InputEventType::PadDown : InputEventType::PadUp;
      ev.code = slot, ev.sub = e.cbutton.button;
      Input::Apply(ev);
      break;
    }
    default:
      break;
  }
}

}  // namespace qs
