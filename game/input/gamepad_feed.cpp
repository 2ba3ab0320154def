#include "game/input/gamepad_feed.h"

#include <array>

#include "engine/input/input.h"

namespace qs {
namespace {

constexpr GamepadAxis kNoAxis = GamepadAxis::Count;
constexpr GamepadButton kNoButton = GamepadButton::Count;
constexpr ScaledKey kNoKey = ScaledKey::kCount;

// A strength channel: a stick or trigger (or two digital buttons standing in for full travel)
// that drives one key, or a pair of opposite keys by its sign.
struct Channel {
  ScaledKey positive;
  ScaledKey negative;  // kNoKey for a one-sided channel
  GamepadAxis axis;
  GamepadButton plus, minus;  // digital full travel; they win over the stick
};
constexpr std::array<Channel, 6> kChannels{{
    {ScaledKey::kD, ScaledKey::kA, GamepadAxis::LeftX, GamepadButton::DpadRight,
     GamepadButton::DpadLeft},
    {ScaledKey::kW, ScaledKey::kS, GamepadAxis::LeftY, GamepadButton::DpadUp,
     GamepadButton::DpadDown},
    {ScaledKey::kZ, kNoKey, GamepadAxis::LeftTrigger, kNoButton, kNoButton},
    {ScaledKey::kX, kNoKey, GamepadAxis::RightTrigger, kNoButton, kNoButton},
    {ScaledKey::kQ, kNoKey, kNoAxis, GamepadButton::LeftShoulder, kNoButton},
    {ScaledKey::kE, kNoKey, kNoAxis, GamepadButton::RightShoulder, kNoButton},
}};

// A button standing for an on-screen button: the identifier whose virtual key it presses is
// looked up when it is pressed, since the level start may have reassigned it.
struct ButtonMap {
  GamepadButton button;
  int (*identifier)();
};
constexpr std::array<ButtonMap, 4> kButtons{{
    {GamepadButton::A, [] { return UniInput::keycodeT; }},
    {GamepadButton::X, [] { return GamepadFeed::kSwitchMachineKey; }},
    {GamepadButton::Y, [] { return GamepadFeed::kViewKey; }},
    {GamepadButton::Start, [] { return GamepadFeed::kPauseKey; }},
}};

struct State {
  std::array<bool, kChannels.size()> engaged{};
  std::array<bool, kButtons.size()> held{};
};
State gState;

// The lowest connected pad that is off centre, as the platform's own named axes do.
float AnyPadAxis(GamepadAxis a) {
  if (a == kNoAxis) return 0.0f;
  for (int p = 0; p < Input::kMaxGamepads; ++p)
    if (Input::gamepadConnected(p))
      if (const float v = Input::GetGamepadAxis(a, p); v != 0.0f) return v;
  return 0.0f;
}

bool AnyPadButton(GamepadButton b) {
  if (b == kNoButton) return false;
  for (int p = 0; p < Input::kMaxGamepads; ++p)
    if (Input::gamepadConnected(p) && Input::GetGamepadButton(b, p)) return true;
  return false;
}

float ChannelValue(const Channel& c) {
  if (AnyPadButton(c.plus)) return 1.0f;
  if (AnyPadButton(c.minus)) return -1.0f;
  const float v = AnyPadAxis(c.axis);
  return (v < 0.0f && c.negative == kNoKey) ? 0.0f : v;
}

// Like a thumb on one side: the key on that side gets the strength, the other one lets go at
// once (scale and target), so a change of side does not wait for the old key to ramp out.
void Lean(ScaledKey toward, ScaledKey away, float strength) {
  if (away != kNoKey) {
    UniInput::ZeroScale(away);
    UniInput::SetScaleTarget(away, 0.0f);
  }
  UniInput::SetScaleTarget(toward, strength);
}

// The pad lets go: targets to 0 (what a thumb's release does). Without targeting the targets
// lead nothing any more, so a key still up falls as a released key falls.
void LetGo(ScaledKey key) {
  if (key == kNoKey) return;
  UniInput::SetScaleTarget(key, 0.0f);
  if (!UniInput::targeting && UniInput::scale(key) > 0.0f) UniInput::SetDirection(key, -1);
}

}  // namespace

void GamepadFeed::Step() {
  for (size_t i = 0; i < kChannels.size(); ++i) {
    const Channel& c = kChannels[i];
    const float v = ChannelValue(c);
    if (v > 0.0f) {
      Lean(c.positive, c.negative, v);
      gState.engaged[i] = true;
    } else if (v < 0.0f) {
      Lean(c.negative, c.positive, -v);
      gState.engaged[i] = true;
    } else if (gState.engaged[i]) {
      gState.engaged[i] = false;
      LetGo(c.positive);
      LetGo(c.negative);
    }
  }

  for (size_t i = 0; i < kButtons.size(); ++i) {
    const bool held = AnyPadButton(kButtons[i].button);
    if (held != gState.held[i]) {
      if (const auto key = UniInput::FindKey(kButtons[i].identifier())) {
        if (held)
          UniInput::SetPressed(*key);
        else
          UniInput::WithdrawPress(*key);
      }
    }
    gState.held[i] = held;
  }
}

bool GamepadFeed::Steers(ScaledKey key) {
  for (size_t i = 0; i < kChannels.size(); ++i)
    if (kChannels[i].positive == key || kChannels[i].negative == key) return gState.engaged[i];
  return false;
}

void GamepadFeed::ResetForTests() {
  gState = State{};
}

}  // namespace qs
