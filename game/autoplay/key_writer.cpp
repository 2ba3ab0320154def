#include "game/autoplay/key_writer.h"

#include "game/hud/follow_camera_transformer.h"
#include "game/input/uni_input.h"

namespace qs {

namespace {
// The ramp moves 0.027 a frame at 60 fps; a band of two frames keeps a feathered key from
// toggling every frame around its target.
constexpr float kFeatherBand = 0.04f;
// Switching and the view are fixed to the letters c and v whatever the assignment says.
constexpr int kKeyC = 99, kKeyV = 118;
}  // namespace

int AssignedIdentifier(DriveKey key) {
  switch (key) {
    case DriveKey::kW:
      return UniInput::keycodeW;
    case DriveKey::kS:
      return UniInput::keycodeS;
    case DriveKey::kA:
      return UniInput::keycodeA;
    case DriveKey::kD:
      return UniInput::keycodeD;
    case DriveKey::kZ:
      return UniInput::keycodeZ;
    case DriveKey::kX:
      return UniInput::keycodeX;
    case DriveKey::kQ:
      return UniInput::keycodeQ;
    case DriveKey::kE:
      return UniInput::keycodeE;
    case DriveKey::kC:
      return kKeyC;
    case DriveKey::kV:
      return kKeyV;
    case DriveKey::kT:
      return UniInput::keycodeT;
    case DriveKey::kSkip:
      return FollowCameraTransformer::kSkipKey;
    case DriveKey::kCount:
      break;
  }
  return 0;
}

void KeyWriter::Hold(DriveKey key, bool down) {
  want_[size_t(key)] = down;
}

void KeyWriter::Tap(DriveKey key) {
  tap_[size_t(key)] = true;
}

void KeyWriter::Feather(DriveKey key, float strength, float current) {
  if (strength <= 0.0f) {
    Hold(key, false);
  } else if (strength >= 1.0f || current < strength - kFeatherBand) {
    Hold(key, true);
  } else if (current > strength) {
    Hold(key, false);
  }
  // Within the band the key stays as it is.
}

void KeyWriter::ReleaseAll() {
  want_.fill(false);
  tap_.fill(false);
}

std::vector<InputEvent> KeyWriter::TakeFrame() {
  std::vector<InputEvent> events;
  auto send = [&](InputEventType type, int code) {
    InputEvent e;
    e.type = type;
    e.code = code;
    events.push_back(e);
  };
  for (size_t i = 0; i < kKeys; ++i) {
    const int id = AssignedIdentifier(DriveKey(i));
    const bool down = want_[i] || tap_[i];
    // A key held only for last frame's tap comes up now, even when tapped again: a tap is a
    // press and a release, so taps in a row go down every other frame.
    const bool tapOver = sent_[i] != 0 && !want_[i];
    tap_[i] = false;
    if (sent_[i] != 0 && (!down || sent_[i] != id || tapOver)) {
      send(InputEventType::KeyUp, sent_[i]);
      sent_[i] = 0;
      if (tapOver) continue;
    }
    if (down && sent_[i] == 0 && id != 0) {
      send(InputEventType::KeyDown, id);
      sent_[i] = id;
    }
  }
  return events;
}

}  // namespace qs
