// The drop place on the ground: one container set down on it, released and square, ends the
// level. Once reported the place lets the box go, so however long it stays it counts once.
#include "game/flow/placement/container_at_drop.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"

namespace qs {

void ContainerAtDrop::OnTriggerEnter(Collider& other) {
  if (!targetActive || !other.gameObject().CompareTag("Container")) return;
  target = other.attachedRigidbody();
  targetTrans = &other.gameObject();
}

void ContainerAtDrop::OnTriggerExit(Collider& other) {
  if (!targetActive || !other.gameObject().CompareTag("Container")) return;
  Forget();
  SetMarkColor(kWaiting);
  ShowArrow(true);
}

void ContainerAtDrop::Update() {
  if (!Measure(kBoxYawTolerance)) {
    eventSend = false;
    bellRinged = false;
    return;
  }
  if (!bellRinged) {
    Bell();
    bellRinged = true;
  }
  if (!readout.near) {
    SetMarkColor(kWaiting);
    ShowArrow(true);
    return;
  }
  // Near but twisted: the mark keeps whatever colour it had.
  if (!readout.square) return;
  SetMarkColor(kInPlace);
  ShowArrow(false);
  if (!readout.released || eventSend) return;
  distance = readout.distance;
  angle = readout.angle;
  if (gameRoot) {
    gameRoot->distance = distance;
    gameRoot->angle = angle;
    gameRoot->LevelEnded(&gameObject());
  }
  Bell();
  Forget();
  eventSend = true;
}

}  // namespace qs
