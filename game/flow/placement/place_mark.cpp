#include "game/flow/placement/place_mark.h"

#include "engine/physics/rigid_body.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

void PlaceMark::SetMarkColor(const Vec4& c) {
  if (auto* r = gameObject().GetComponentInChildren<MeshRenderer>(true)) r->material()->setColor(c);
}

void PlaceMark::RemapRefs(const RefRemapper& m) {
  m(gameRoot);
  m(target);
  m(targetTrans);
  m(arrowObject);
}

void ContainerAtTarget::RemapRefs(const RefRemapper& m) {
  PlaceMark::RemapRefs(m);
  m(trailerScript);
  m(crane);
}

void PlaceMark::ResetCollider() {
  SetMarkColor(kWaiting);
  if (arrowObject) arrowObject->SetActive(true);
}

}  // namespace qs
