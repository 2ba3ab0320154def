// The trailer's parking place under the portal crane. A trailer that stands on it still and
// square starts the crane's countdown once per stop; moving off or away cancels it. The
// distance reported is the pivot's offset less what the place allows for the truck's parking.
#include "game/flow/placement/container_at_target.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

constexpr float kMsToKmh = 3.6f;

// The trailer reports its own speed once it keeps one; until then its body's speed is the
// same number.
template <class Trailer>
float SpeedOf(const Trailer& t) {
  if constexpr (requires { t.speed; }) {
    return float(t.speed);
  } else {
    const RigidBody* body = t.trailerRigidbody.get();
    if (!body) body = t.gameObject().template GetComponent<RigidBody>();
    return body ? glm::length(body->velocity()) * kMsToKmh : 0.0f;
  }
}

// Hands the crane what it is to work toward, once the crane has a place to keep it.
template <class Crane>
void GiveCraneTarget(Crane& c, SceneObject* what) {
  if constexpr (requires { c.target = Ref<SceneObject>(what); }) c.target = what;
}

}  // namespace

float ContainerAtTarget::TrailerSpeed() const {
  return trailerScript ? SpeedOf(*trailerScript) : -1.0f;
}

void ContainerAtTarget::OnTriggerEnter(Collider& other) {
  if (!targetActive) return;
  SceneObject& o = other.gameObject();
  if (o.CompareTag("Container")) {
    target = other.attachedRigidbody();
    targetTrans = &o;
  } else if (o.CompareTag("Trailer")) {
    target = other.attachedRigidbody();
    trailerScript = o.GetComponent<TrailerController>();
    if (!targetTrans)
      if (Transform* pivot = o.transform().find("ContainerPivot"))
        targetTrans = &pivot->gameObject();
  }
}

void ContainerAtTarget::OnTriggerExit(Collider& other) {
  if (!targetActive) return;
  const SceneObject& o = other.gameObject();
  if (!o.CompareTag("Container") && !o.CompareTag("Trailer")) return;
  Forget();
  SetMarkColor(kWaiting);
  ShowArrow(true);
  countdownStarted = false;
}

void ContainerAtTarget::Update() {
  if (!target && !targetTrans) {
    readout = {};
    bellRinged = false;
    return;
  }
  // Destroyed with a rebuild of the level while held.
  if (!targetTrans) {
    Forget();
    readout = {};
    return;
  }
  if (!bellRinged) {
    if (gameRoot && gameRoot->bellSound) gameRoot->bellSound->Play();
    bellRinged = true;
  }
  Measure(kTrailerYawTolerance);
  // Squareness is the trailer's own: its pivot (and a box riding on it) lies across its frame,
  // while the place is laid out along the lane the trailer stands in.
  if (TrailerController* trailer = trailerScript.get()) {
    const YawResult yaw = YawTest(Yaw(trailer->transform().rotation()), Yaw(transform().rotation()),
                                  kTrailerYawTolerance);
    readout.angle = yaw.angle;
    readout.square = yaw.square;
  }
  const float speed = TrailerSpeed();
  const bool stopped = speed >= 0.0f && speed < kTrailerStoppedKmh;
  readout.released = stopped;
  if (readout.near && stopped) {
    // Twisted: nothing more; a countdown already running goes on.
    if (!readout.square) return;
    distance = readout.distance > kTrailerOffsetFrom ? readout.distance - kTrailerOffset
                                                     : readout.distance;
    angle = readout.angle;
    if (gameRoot) {
      gameRoot->distance = distance;
      gameRoot->angle = angle;
    }
    SetMarkColor(kInPlace);
    ShowArrow(false);
    if (!countdownStarted) {
      GameController::countdownTime = kCraneCountdown;
      countdownStarted = true;
      if (crane) GiveCraneTarget(*crane, targetTrans.get());
    }
    return;
  }
  SetMarkColor(kWaiting);
  GameController::countdownTime = kNoCountdown;
  countdownStarted = false;
}

void ContainerAtTarget::RemapRefs(const RefRemapper& m) {
  PlaceMark::RemapRefs(m);
  m(trailerScript);
  m(crane);
}

}  // namespace qs
