/*
 * Compares the motions and connection a joint asks for with those last applied, and keeps a load
 * from colliding with the bodies above its hook. The world holds the joint from enable to disable
 * or destruction. Each fixed update checks the ignore pairs against the applied connection and
 * remakes the whole list when a body or its Bullet object has changed.
 */
#include "engine/physics/configurable_joint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include "engine/core/scene.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace qs {

ConfigurableJoint::ConfigurableJoint() = default;

ConfigurableJoint::ConfigurableJoint(const ConfigurableJoint& o)
    : ComponentT<ConfigurableJoint>(o),
      xMotion(o.xMotion),
      yMotion(o.yMotion),
      zMotion(o.zMotion),
      angularXMotion(o.angularXMotion),
      angularYMotion(o.angularYMotion),
      angularZMotion(o.angularZMotion),
      connectedBody(o.connectedBody) {}

ConfigurableJoint::~ConfigurableJoint() {
  if (world_) world_->removeJoint(this);
}

void ConfigurableJoint::OnEnable() {
  scene().system<PhysicsWorld>().addJoint(this);
}

void ConfigurableJoint::OnDisable() {
  forgetHookOwners();
  if (world_) world_->removeJoint(this);
}

void ConfigurableJoint::FixedUpdate() {
  // Every standing box passes here each step: nothing connected, nothing kept clear.
  if (!constraint_ && clearOf_.empty()) return;
  keepClearOfHookOwners();
}

void ConfigurableJoint::keepClearOfHookOwners() {
  RigidBody* hook = constraint_ ? applied_.connected : nullptr;
  btCollisionObject* self = hook && applied_.body ? applied_.body->bulletBody() : nullptr;
  // With no hook and nothing recorded both sides are null, which counts as current. A rebuilt
  // owner shows up below as a different Bullet object.
  bool current = hook == clearFor_ && self == clearFrom_;
  for (const Clear& c : clearOf_)
    if (!c.body || c.body->bulletBody() != c.bullet) current = false;
  if (current) return;
  // The old pairs go first, because Bullet's ignore list does not check for duplicates and a pair
  // added twice would outlive one removal.
  forgetHookOwners();
  if (!self) return;
  // The walk starts at the hook's parent: the constraint itself already turns off collisions with
  // the hook.
  for (const Transform* t = hook->transform().parent(); t; t = t->parent())
    for (auto& comp : t->gameObject().components()) {
      auto* rb = dynamic_cast<RigidBody*>(comp.get());
      btCollisionObject* other = rb ? rb->bulletBody() : nullptr;
      if (!other || rb == applied_.body) continue;
      self->setIgnoreCollisionCheck(other, true);
      other->setIgnoreCollisionCheck(self, true);
      clearOf_.push_back({rb, other});
    }
  clearFor_ = hook;
  clearFrom_ = self;
}

void ConfigurableJoint::forgetHookOwners() {
  // Either side may be gone: a pair is undone on each side that still has its Bullet object.
  btCollisionObject* self = ownBody_ ? ownBody_->bulletBody() : nullptr;
  for (const Clear& c : clearOf_) {
    // The recorded pointer is used only if the body still owns that object; after a rebuild it may
    // point at a destroyed one.
    if (c.body && c.body->bulletBody() == c.bullet)
      c.bullet->setIgnoreCollisionCheck(clearFrom_, false);
    if (self && self == clearFrom_) self->setIgnoreCollisionCheck(c.bullet, false);
  }
  clearOf_.clear();
  clearFor_ = nullptr;
  clearFrom_ = nullptr;
}

bool ConfigurableJoint::Applied::operator==(const Applied& o) const {
  for (int i = 0; i < 6; ++i)
    if (m[i] != o.m[i]) return false;
  return body == o.body && connected == o.connected;
}

ConfigurableJoint::Applied ConfigurableJoint::wanted() const {
  Applied a;
  a.m[0] = xMotion;
  a.m[1] = yMotion;
  a.m[2] = zMotion;
  a.m[3] = angularXMotion;
  a.m[4] = angularYMotion;
  a.m[5] = angularZMotion;
  // No body counts until its Bullet object exists, so the result differs from applied_ once it is
  // made.
  a.body = ownBody_ && ownBody_->bulletBody() ? ownBody_ : nullptr;
  RigidBody* c = connectedBody.get();
  // A connected body that is switched off or not yet made counts as the world until it is.
  if (c && c->world_ && c->bulletBody() && c != a.body) a.connected = c;
  return a;
}

// Judges the motions last applied, not the public fields, which may have been reassigned since.
bool ConfigurableJoint::allLocked() const {
  for (JointMotion m : applied_.m)
    if (m != JointMotion::Locked) return false;
  return true;
}

}  // namespace qs
