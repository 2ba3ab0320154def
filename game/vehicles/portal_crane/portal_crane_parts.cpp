/*
 * Aims the portal crane's helper parts and registers two of them with its controller. In Start the
 * heading base and the pivot store themselves on the crane, while the cylinder halves look up
 * their aiming points; each frame the pivot can then follow the crane's target and the halves face
 * their points. Levelling the spreader has no Update here and waits for a call to Rotate.
 */
#include "game/vehicles/portal_crane/portal_crane_parts.h"

#include "engine/core/transform.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"

namespace qs {

namespace {

constexpr const char* kUpperArmAim =
    "PCMainBody/PCUpperBodyPivot/PCUpperBody/PCMainArmPivot/PCMainArm/PCExtensionArmPivot/"
    "PCExtensionArm/PCExtensionArmUpDummy";
constexpr const char* kExtensionArmAim =
    "PCMainBody/PCUpperBodyPivot/PCUpperBody/PCUpperArmPivot/PCUpperArm/PCUpperArmUpDummy";

// Climbs from the starting transform itself to the nearest PortalCrane3; null means no such
// ancestor, or a path that leads nowhere under it.
SceneObject* UnderCrane(const Transform& from, const char* path) {
  for (const Transform* t = &from; t; t = t->parent())
    if (t->gameObject().name == "PortalCrane3") {
      Transform* found = t->find(path);
      return found ? &found->gameObject() : nullptr;
    }
  return nullptr;
}

void Face(Transform& t, const SceneObject* at) {
  if (!at) return;
  const Vec3 to = at->transform().position() - t.position();
  if (glm::length(to) > 1e-4f) t.lookAt(at->transform().position());
}

}  // namespace

void LookatBase::Start() {
  if (crane) crane->lookatBase = &gameObject();
}

void LookatBase::RemapRefs(const RefRemapper& m) {
  m(crane);
}

void LookatContainer::Start() {
  if (!crane) return;
  target = crane->target;
  crane->lookatPivot = &gameObject();
}

void LookatContainer::Face() {
  PortalCraneController* c = crane.get();
  SceneObject* t = c ? c->target.get() : nullptr;
  if (!t) return;
  target = t;
  const Vec3 at = t->transform().position();
  const Vec3 here = transform().position();
  // Height is dropped from both the test and the aim, so the turn is purely horizontal: from (0,
  // 10, 0) a target at (3, 0, 4) is aimed at as (3, 10, 4). One straight below gives no heading.
  if (glm::length(Vec3(at.x - here.x, 0, at.z - here.z)) > 1e-3f)
    transform().lookAt(Vec3(at.x, here.y, at.z));
}

void LookatContainer::Update() {
  PortalCraneController* c = crane.get();
  if (!c || !c->target) return;
  // The first target is faced even with the autopilot off; after that Update turns only while it
  // is on.
  if (!targetSet) {
    Face();
    targetSet = true;
  }
  if (c->autopilotEnabled) Face();
}

void LookatContainer::RemapRefs(const RefRemapper& m) {
  m(crane);
  m(target);
}

void PCSpreaderRotation::Rotate() {
  Transform& t = spreaderTransform ? spreaderTransform->transform() : transform();
  const Vec3 e = t.eulerAngles();
  t.setRotation(QuatFromEuler(0, e.y, e.z));
}

void PortalCraneUpperArm::Start() {
  if (!target) target = UnderCrane(transform(), kUpperArmAim);
}
void PortalCraneUpperArm::Aim() {
  Face(transform(), target.get());
}
void PortalCraneUpperArm::Update() {
  Aim();
}

void PortalCraneExtensionArm::Start() {
  if (!target) target = UnderCrane(transform(), kExtensionArmAim);
}
void PortalCraneExtensionArm::Aim() {
  Face(transform(), target.get());
}
void PortalCraneExtensionArm::Update() {
  Aim();
}

}  // namespace qs
