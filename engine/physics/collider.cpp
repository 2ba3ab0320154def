/*
 * Keeps a collider's registration with the physics world in step with its state. Enabling
 * registers it, disabling removes it, and a change of shape or kind is passed on only while world_
 * is set; otherwise just the fields change.
 */
#include "engine/physics/collider.h"

#include <btBulletDynamicsCommon.h>

#include <cmath>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"

namespace qs {

Collider::Collider() = default;
Collider::Collider(const Collider& o) : Component(o), isTrigger_(o.isTrigger_) {}
Collider::~Collider() = default;

void Collider::setIsTrigger(bool trigger) {
  if (trigger == isTrigger_) return;
  if (world_) {
    // A trigger and a solid live in different places; re-register as the other kind.
    PhysicsWorld* w = world_;
    // Removal comes before the flag changes, so the world still sees the kind it registered.
    w->removeCollider(this);
    isTrigger_ = trigger;
    w->addCollider(this);
  } else {
    isTrigger_ = trigger;
  }
}

void Collider::OnEnable() {
  scene().system<PhysicsWorld>().addCollider(this);
}

void Collider::OnDisable() {
  if (world_) world_->removeCollider(this);
}

void Collider::shapeChanged() {
  if (world_) world_->colliderChanged(this);
}

BoxCollider::BoxCollider(const Vec3& size, const Vec3& center, bool trigger)
    : size_(size), center_(center) {
  setIsTrigger(trigger);
}

void BoxCollider::setSize(const Vec3& s) {
  size_ = glm::abs(s);
  shapeChanged();
}

void BoxCollider::setCenter(const Vec3& c) {
  center_ = c;
  shapeChanged();
}

Obb BoxCollider::worldBox() const {
  const Transform& t = transform();
  // The centre goes through the full transform; abs keeps the half extents positive under mirrored
  // scale.
  return Obb{t.transformPoint(center_), t.rotation(), glm::abs(size_ * t.lossyScale()) * 0.5f};
}

}  // namespace qs
