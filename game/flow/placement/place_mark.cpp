#include "game/flow/placement/place_mark.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

YawResult YawTest(float objectYaw, float placeYaw, float tolerance) {
  const float d = objectYaw - placeYaw;
  const YawResult plain =
      objectYaw < 180.0f
          ? YawResult{-tolerance < d && d < tolerance, std::fabs(d)}
          : YawResult{180.0f - tolerance < d && d < 180.0f + tolerance, std::fabs(d) - 180.0f};
  if (plain.square) return plain;
  // Across 0/360 the plain test refuses square boxes: on a place at 0, a box at 359 degrees
  // is only tried turned end for end, one at 175.1 only the right way round. Either way round
  // counts, so the difference folded into [0, 90] decides those; wherever the plain test
  // accepts, its result stands as it is.
  float f = std::fmod(d, 180.0f);
  if (f < 0) f += 180.0f;
  const float off = std::min(f, 180.0f - f);
  return off < tolerance ? YawResult{true, off} : plain;
}

void PlaceMark::SetMarkColor(const Vec4& c) {
  auto* first = gameObject().GetComponentInChildren<MeshRenderer>(true);
  if (!first) return;
  // The pieces painted like the first share its material; once the first owns a copy they
  // share that copy, so the test still finds them at the next change.
  const std::shared_ptr<Material> paint = first->sharedMaterial;
  Material* own = first->material();
  if (paint.get() != own) {
    std::vector<MeshRenderer*> all;
    gameObject().GetComponentsInChildren<MeshRenderer>(all, true);
    for (MeshRenderer* r : all)
      if (r != first && r->sharedMaterial == paint) r->sharedMaterial = first->sharedMaterial;
  }
  own->setColor({c.x, c.y, c.z, own->color().w});
}

Vec4 PlaceMark::MarkColor() const {
  auto* first = gameObject().GetComponentInChildren<MeshRenderer>(true);
  return first && first->sharedMaterial ? first->sharedMaterial->color() : Vec4(0.0f);
}

void PlaceMark::ShowArrow(bool on) {
  if (arrowObject) arrowObject->SetActive(on);
}

void PlaceMark::ResetCollider() {
  SetMarkColor(kWaiting);
  ShowArrow(true);
}

void PlaceMark::Forget() {
  target = nullptr;
  targetTrans = nullptr;
}

void PlaceMark::Bell() {
  if (gameRoot) gameRoot->ContainerAtTarget(&gameObject());
}

bool PlaceMark::Measure(float tolerance) {
  readout = {};
  if (!targetTrans) return false;
  const Transform& p = transform();
  const Transform& o = targetTrans->transform();
  const YawResult yaw = YawTest(Yaw(o.rotation()), Yaw(p.rotation()), tolerance);
  readout.present = true;
  readout.distance = glm::length(o.position() - p.position());
  readout.angle = yaw.angle;
  readout.near = readout.distance < kPlaceRadius;
  readout.square = yaw.square;
  readout.released = target && target->useGravity();
  return true;
}

void PlaceMark::RemapRefs(const RefRemapper& m) {
  m(gameRoot);
  m(target);
  m(targetTrans);
  m(arrowObject);
}

}  // namespace qs
