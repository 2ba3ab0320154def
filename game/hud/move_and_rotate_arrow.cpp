/*
 * Each frame Update hands Step the frame time and the last camera's position, if there is one.
 * Step recovers the bob centre, takes speed and scale from ReachAt, then spins and moves the
 * arrow. arrowMoveAmount must match the height already in the transform, since the next frame
 * subtracts it.
 */
#include "game/hud/move_and_rotate_arrow.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/render_world.h"

namespace qs {

void MoveAndRotateArrow::Start() {
  arrowTrans = &transform();
  arrowVector = arrowTrans->position();
  initialPosition = arrowVector;
  arrowScale = arrowTrans->localScale().x;
  rotationVector = Vec3(0.0f);
}

MoveAndRotateArrow::Reach MoveAndRotateArrow::ReachAt(float d) {
  Reach r;
  if (d < kNearDistance) {
    r.sunk = true;
    r.speed = 0;
    r.scale = kNearScale;
  } else if (d < kFarDistance) {
    // Linear in distance: 30 m gives half size and 3 m/s; at 20 m the scale meets kNearScale
    // almost without a jump.
    r.speed = d / kFarDistance * kFullBobSpeed;
    r.scale = d / kFarDistance;
  }
  return r;
}

void MoveAndRotateArrow::Update() {
  const std::vector<Camera*> cams = scene().system<RenderWorld>().camerasByDepth();
  Vec3 at{0.0f};
  const bool seen = !cams.empty();
  if (seen) at = cams.back()->transform().position();
  Step(Time::deltaTime(), seen ? &at : nullptr);
}

void MoveAndRotateArrow::Step(float dt, const Vec3* cameraPosition) {
  if (!arrowTrans) Start();
  // The centre follows a moving parent: it is wherever the arrow stands less its offset.
  arrowVector = arrowTrans->position();
  initialPosition = arrowVector - Vec3(0, arrowMoveAmount, 0);
  if (cameraPosition) {
    const Reach r = ReachAt(glm::length(initialPosition - *cameraPosition));
    if (r.sunk) {
      // Adds only the change of offset: from 2 the height drops 7.5, and once sunk nothing more.
      arrowVector.y += kSunkOffset - arrowMoveAmount;
      arrowMoveAmount = kSunkOffset;
    }
    arrowMoveSpeed = r.speed;
    arrowTrans->setLocalScale(Vec3(r.scale * arrowScale));
  }

  rotationVector.y += kSpinDegPerSecond * dt;
  arrowTrans->setRotation(QuatFromEuler(rotationVector));
  if (rotationVector.y > 360) rotationVector.y = 0;

  if (arrowMoveAmount > kBobRange) arrowMoveDirection = -1;
  // Also turns a sunk arrow upward, so it climbs back once its speed returns.
  if (arrowMoveAmount < -kBobRange) arrowMoveDirection = 1;
  const float step = arrowMoveSpeed * dt * float(arrowMoveDirection);
  arrowMoveAmount += step;
  arrowVector.y += step;
  arrowTrans->setPosition(arrowVector);
}

}  // namespace qs
