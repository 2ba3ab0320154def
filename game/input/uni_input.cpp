#include "game/input/uni_input.h"

#include <array>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "game/input/gamepad_feed.h"
#include "game/input/key_names.h"

namespace qs {
namespace {

// The ramp's tuning: a key's scale moves kRampStep per unit of timeScale, and timeScale is frame
// time x kTimeScalePerSecond, so a full ramp from 0 to 1 takes 1 / (160 x 0.01) = 0.625 s at any
// frame rate. An on-screen press or key event moves the scale by kRampStep at once.
constexpr float kTimeScalePerSecond = 160.0f;
constexpr float kRampStep = 0.01f;
// The targeting step leaves a scale alone once it is this close to its target (no hunting).
constexpr float kTargetDeadBand = 0.05f;
// A falling pedal or steering key (A D W S) ends at exactly 0 once it is no more than this.
constexpr float kPedalRest = 0.01f;
// The emulated horizontal axis moves by this much per call, not per second.
constexpr float kAxisStep = 0.01f;

using U = UniInput;
using VK = VirtualKey;

struct KeySlot {
  bool* held;
  bool* pressed;
  bool* released;
  int* keycode;
  bool checkClearsHeld;  // CheckKey also clears the held flag (Q, S, keypad, space, return)
};

// Indexed by VirtualKey.
#define QS_KEY(n, code, clears) \
  { &U::n, &U::d##n, &U::u##n, &U::keycode##code, clears }
constexpr std::array<KeySlot, size_t(VK::kCount)> kKeys{{
    QS_KEY(A, A, false),         QS_KEY(B, B, false),          QS_KEY(C, C, false),
    QS_KEY(D, D, false),         QS_KEY(E, E, false),          QS_KEY(F, F, false),
    QS_KEY(G, G, false),         QS_KEY(H, H, false),          QS_KEY(I, I, false),
    QS_KEY(J, J, false),         QS_KEY(K, K, false),          QS_KEY(L, L, false),
    QS_KEY(M, M, false),         QS_KEY(N, N, false),          QS_KEY(O, O, false),
    QS_KEY(P, P, false),         QS_KEY(Q, Q, true),           QS_KEY(R, R, false),
    QS_KEY(S, S, true),          QS_KEY(T, T, false),          QS_KEY(U, U, false),
    QS_KEY(V, V, false),         QS_KEY(W, W, false),          QS_KEY(X, X, false),
    QS_KEY(Y, Y, false),         QS_KEY(Z, Z, false),          QS_KEY(Num0, Keypad0, true),
    QS_KEY(Num1, Keypad1, true), QS_KEY(Num2, Keypad2, true),  QS_KEY(Num3, Keypad3, true),
    QS_KEY(Num4, Keypad4, true), QS_KEY(Num5, Keypad5, true),  QS_KEY(Num6, Keypad6, true),
    QS_KEY(Num7, Keypad7, true), QS_KEY(Num8, Keypad8, true),  QS_KEY(Num9, Keypad9, true),
    QS_KEY(Space, Space, true),  QS_KEY(Return, Return, true),
}};
#undef QS_KEY

// The order the flag queries walk: A to O, then Q before P, then R to Z, keypad, space, return.
// H, J and K start on the identifiers of a, s and d and are meant never to answer, A, S and D
// answering for those identifiers. The walk would reach J before S, so that the S button's flags
// would never be read; they are left out of the walk instead (nothing ever reassigns them).
constexpr std::array<VK, size_t(VK::kCount) - 3> kWalk{
    VK::kA,    VK::kB,    VK::kC,    VK::kD,    VK::kE,    VK::kF,     VK::kG,
    VK::kI,    VK::kL,    VK::kM,    VK::kN,    VK::kO,    VK::kQ,     VK::kP,
    VK::kR,    VK::kS,    VK::kT,    VK::kU,    VK::kV,    VK::kW,     VK::kX,
    VK::kY,    VK::kZ,    VK::kNum0, VK::kNum1, VK::kNum2, VK::kNum3,  VK::kNum4,
    VK::kNum5, VK::kNum6, VK::kNum7, VK::kNum8, VK::kNum9, VK::kSpace, VK::kReturn,
};

struct ScaleSlot {
  float* scale;
  int* direction;
  float* target;
  int* keycode;
  bool pedal;     // A D W S: a fall ends at exactly 0; the others may end a step below 0
  bool targeted;  // follows its target in the touch scheme (not R and F)
};

// Indexed by ScaledKey, which is also the order of the scale walk and of the ramps.
constexpr std::array<ScaleSlot, size_t(ScaledKey::kCount)> kScaled{{
    {&U::aScale, &U::aDirection, &U::aScaleTarget, &U::keycodeA, true, true},
    {&U::dScale, &U::dDirection, &U::dScaleTarget, &U::keycodeD, true, true},
    {&U::wScale, &U::wDirection, &U::wScaleTarget, &U::keycodeW, true, true},
    {&U::sScale, &U::sDirection, &U::sScaleTarget, &U::keycodeS, true, true},
    {&U::zScale, &U::zDirection, &U::zScaleTarget, &U::keycodeZ, false, true},
    {&U::xScale, &U::xDirection, &U::xScaleTarget, &U::keycodeX, false, true},
    {&U::qScale, &U::qDirection, &U::qScaleTarget, &U::keycodeQ, false, true},
    {&U::eScale, &U::eDirection, &U::eScaleTarget, &U::keycodeE, false, true},
    {&U::rScale, &U::rDirection, &U::rScaleTarget, &U::keycodeR, false, false},
    {&U::fScale, &U::fDirection, &U::fScaleTarget, &U::keycodeF, false, false},
}};

const KeySlot* FindSlot(int k) {
  for (VK v : kWalk)
    if (*kKeys[size_t(v)].keycode == k) return &kKeys[size_t(v)];
  return nullptr;
}

const ScaleSlot* FindScaled(int k) {
  for (const ScaleSlot& s : kScaled)
    if (*s.keycode == k) return &s;
  return nullptr;
}

// Reads a one-shot flag and clears it.
bool Consume(bool* flag) {
  const bool was = *flag;
  *flag = false;
  return was;
}

// The eleven assignable keys, in the positions of the stored list.
constexpr std::array<int*, kKeyListSize> kAssigned{
    &U::keycodeW, &U::keycodeS, &U::keycodeA, &U::keycodeD, &U::keycodeZ, &U::keycodeX,
    &U::keycodeQ, &U::keycodeE, &U::keycodeC, &U::keycodeV, &U::keycodeT,
};

}  // namespace

void UniInput::FrameStep() {
  FrameStep(Time::deltaTime());
}

void UniInput::FrameStep(float frameTime) {
  GamepadFeed::Step();

  for (size_t i = 0; i < kScaled.size(); ++i) {
    const ScaleSlot& s = kScaled[i];
    if (!s.targeted || !(targeting || GamepadFeed::Steers(ScaledKey(i)))) continue;
    const float d = *s.target - *s.scale;
    if (d > kTargetDeadBand) {
      *s.direction = 1;
    } else if (d < -kTargetDeadBand) {
      *s.direction = -1;
    } else {
      *s.direction = 0;
      if (*s.target == 0.0f) *s.scale = 0.0f;
    }
  }

  timeScale = frameTime * kTimeScalePerSecond;

  const float step = timeScale * kRampStep;
  for (const ScaleSlot& s : kScaled) {
    if (*s.direction == 1) {
      if (*s.scale < 1.0f)
        *s.scale += step;
      else
        *s.direction = 0;
    } else if (*s.direction == -1) {
      const float rest = s.pedal ? kPedalRest : 0.0f;
      if (*s.scale > rest) {
        *s.scale -= step;
      } else {
        *s.direction = 0;
        if (s.pedal) *s.scale = 0.0f;
      }
    }
  }

  if (Input::GetMouseButtonDown(0)) mouseLeftButton = true;
  if (Input::GetMouseButtonDown(1)) mouseRightButton = true;
  if (Input::GetMouseButtonUp(0)) mouseLeftButton = false;
  if (Input::GetMouseButtonUp(1)) mouseRightButton = false;
}

bool UniInput::CheckKeyDown(int k) {
  const KeySlot* s = FindSlot(k);
  return s && Consume(s->pressed);
}

bool UniInput::CheckKeyUp(int k) {
  const KeySlot* s = FindSlot(k);
  return s && Consume(s->released);
}

bool UniInput::CheckKey(int k) {
  const KeySlot* s = FindSlot(k);
  if (!s) return false;
  return s->checkClearsHeld ? Consume(s->held) : *s->held;
}

bool UniInput::GetKeyDown(int k) {
  const bool down = Input::GetKeyDown(k) || CheckKeyDown(k);
  if (down) SetScaleDirection(k, 1);
  return down;
}

bool UniInput::GetKeyUp(int k) {
  const bool up = Input::GetKeyUp(k) || CheckKeyUp(k);
  if (up) SetScaleDirection(k, -1);
  return up;
}

bool UniInput::GetKey(int k) {
  return Input::GetKey(k) || CheckKey(k);
}

void UniInput::SetScaleDirection(int k, int direction) {
  const ScaleSlot* s = FindScaled(k);
  if (!s || (direction != 1 && direction != -1)) return;
  *s->direction = direction;
  *s->scale += float(direction) * kRampStep;
}

float UniInput::GetTimeScale(int k) {
  const ScaleSlot* s = FindScaled(k);
  return s ? timeScale * *s->scale : 0.0f;
}

float UniInput::GetAxis(std::string_view axis) {
  if (const float platform = Input::GetAxis(axis); platform != 0.0f) return platform;
  if (axis == "Horizontal") {
    if (CheckKeyDown(keys::Letter('a')))
      horizontalDirection = -1;
    else if (CheckKeyDown(keys::Letter('d')))
      horizontalDirection = 1;
    if (CheckKeyUp(keys::Letter('a')) || CheckKeyUp(keys::Letter('d'))) horizontalDirection = 0;
    if (horizontalDirection != 0) {
      axisPolarity = float(horizontalDirection);
      if (axisScale < 1.0f) axisScale += kAxisStep;
      return axisPolarity * axisScale;
    }
    if (axisScale > 0.0f) axisScale -= kAxisStep;
    return axisScale * axisPolarity;
  }
  if (axis == "Vertical") return W ? 1.0f : (S ? -1.0f : 0.0f);
  return 0.0f;
}

int UniInput::touchCount() {
  if (const int n = Input::touchCount(); n > 0) return n;
  return (mouseLeftButton || mouseRightButton) ? 1 : 0;
}

MyTouch UniInput::GetTouch(int /*index*/) {
  const Vec2 p = Input::mousePosition();
  return MyTouch{p.x, p.y};
}

void UniInput::SetPressed(VirtualKey key) {
  *kKeys[size_t(key)].pressed = true;
}
void UniInput::SetReleased(VirtualKey key) {
  *kKeys[size_t(key)].released = true;
}
void UniInput::WithdrawPress(VirtualKey key) {
  *kKeys[size_t(key)].pressed = false;
}

std::optional<VirtualKey> UniInput::FindKey(int k) {
  for (VK v : kWalk)
    if (*kKeys[size_t(v)].keycode == k) return v;
  return std::nullopt;
}

void UniInput::SetScaleTarget(ScaledKey key, float target) {
  *kScaled[size_t(key)].target = target;
}
void UniInput::ZeroScale(ScaledKey key) {
  *kScaled[size_t(key)].scale = 0.0f;
}
void UniInput::SetDirection(ScaledKey key, int direction) {
  *kScaled[size_t(key)].direction = direction;
}
float UniInput::scale(ScaledKey key) {
  return *kScaled[size_t(key)].scale;
}
int UniInput::direction(ScaledKey key) {
  return *kScaled[size_t(key)].direction;
}

void UniInput::ApplyStoredControls(int storedTargeting, const std::string& storedKeycodes) {
  targeting = storedTargeting == 1;
  std::array<int, kKeyListSize> codes{};
  if (targeting) {
    for (size_t i = 0; i < codes.size(); ++i) codes[i] = GetKeyCode(kKeyListDefaults[i]);
  } else {
    codes = ReadKeyList(storedKeycodes);
  }
  for (size_t i = 0; i < codes.size(); ++i) *kAssigned[i] = codes[i];
}

void UniInput::ClearScales() {
  for (const ScaleSlot& s : kScaled) *s.scale = 0.0f, *s.direction = 0;
}

void UniInput::ResetForTests() {
  for (size_t i = 0; i < kKeys.size(); ++i) {
    const KeySlot& s = kKeys[i];
    *s.held = *s.pressed = *s.released = false;
    *s.keycode = InitialKeycode(VK(i));
  }
  for (const ScaleSlot& s : kScaled) *s.scale = *s.target = 0.0f, *s.direction = 0;
  axisScale = 0.0f;
  axisPolarity = 1.0f;
  horizontalDirection = 0;
  timeScale = 0.0f;
  targeting = false;
  mouseLeftButton = mouseRightButton = false;
  GamepadFeed::ResetForTests();
}

}  // namespace qs
