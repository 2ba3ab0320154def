// A destination: the first released, square box on it is counted, tagged as delivered and the
// place switches itself off; the level ends with the last destination of the level filled. The
// level's result keeps the worst placement of them all.
#include <algorithm>
#include <cmath>

#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"

namespace qs {

void ContainerAtDestination::OnTriggerEnter(Collider& other) {
  if (!targetActive || !other.gameObject().CompareTag("Container")) return;
  target = other.attachedRigidbody();
  targetTrans = &other.gameObject();
}

void ContainerAtDestination::OnTriggerExit(Collider& other) {
  if (!targetActive) return;
  const SceneObject& o = other.gameObject();
  if (!o.CompareTag("Container") && !o.CompareTag("ContainerDisabled")) return;
  Forget();
  SetMarkColor(kWaiting);
}

void ContainerAtDestination::Update() {
  if (!Measure(kBoxYawTolerance)) {
    eventSend = false;
    bellRinged = false;
    return;
  }
  if (!readout.near) {
    SetMarkColor(kWaiting);
    return;
  }
  if (!readout.square) return;
  SetMarkColor(kInPlace);
  if (!bellRinged) {
    Bell();
    bellRinged = true;
  }
  if (!readout.released) return;

  distance = readout.distance;
  angle = std::fabs(readout.angle);
  SceneObject* box = targetTrans.get();
  if (gameRoot) {
    gameRoot->angle = std::max(gameRoot->angle, angle);
    gameRoot->distance = std::max(gameRoot->distance, distance);
    gameRoot->destinationCompleted += 1;
  }
  // No detector or spreader takes it for a free box any more.
  box->tag = "ContainerDisabled";
  if (gameRoot) gameRoot->UpdateContainerLeftText();
  gameObject().SetActive(false);
  if (gameRoot && gameRoot->destinationCompleted == gameRoot->destinationCount && !eventSend) {
    gameRoot->LevelEnded(&gameObject());
    Bell();
    eventSend = true;
  }
  Forget();
}

}  // namespace qs
