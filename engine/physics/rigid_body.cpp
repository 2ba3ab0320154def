/*
 * Stores a body's settings in plain fields and carries them to a Bullet body whenever one exists.
 * Setters write the field first; damping, gravity and axis locks then reach Bullet at once, while
 * mass, kinematic flag and centre of mass only mark the body dirty in its world. Enabling hands
 * the component to the scene's PhysicsWorld, and disabling or destroying takes it out. Nothing
 * here makes the Bullet body, so each method that needs one must cope with its absence: velocities
 * are kept as pending values, forces are dropped.
 */
#include "engine/physics/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/scene.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"

namespace qs {

RigidBody::RigidBody() = default;
// The floor keeps mass above zero, because Bullet takes a mass of 0 to mean a static body.
RigidBody::RigidBody(float mass) : mass_(mass > 1e-4f ? mass : 1e-4f) {}

// Copies settings only. World, Bullet body, solids, joint factors and pending velocities start at
// their defaults, so a copy is at rest and belongs to no world.
RigidBody::RigidBody(const RigidBody& o)
    : ComponentT<RigidBody>(o),
      startAsleep(o.startAsleep),
      mass_(o.mass_),
      kinematic_(o.kinematic_),
      useGravity_(o.useGravity_),
      drag_(o.drag_),
      angularDrag_(o.angularDrag_),
      constraints_(o.constraints_),
      customCom_(o.customCom_),
      com_(o.com_) {}

RigidBody::~RigidBody() {
  // Runs before the members are destroyed, so the world lets go while the Bullet body and its
  // shape still exist.
  if (world_) world_->removeBody(this);
}

void RigidBody::OnEnable() {
  scene().system<PhysicsWorld>().addBody(this);
}

void RigidBody::OnDisable() {
  if (world_) world_->removeBody(this);
}

void RigidBody::setMass(float kg) {
  mass_ = kg > 1e-4f ? kg : 1e-4f;
  if (world_) world_->markDirty(this);
}

void RigidBody::setIsKinematic(bool kinematic) {
  if (kinematic_ == kinematic) return;
  kinematic_ = kinematic;
  if (world_) world_->markDirty(this);
}

void RigidBody::setUseGravity(bool on) {
  useGravity_ = on;
  applyGravityFlag();
  // applyGravityFlag leaves a sleeping body asleep, so the wake is done here; without it a resting
  // body would hang in place when gravity comes back.
  if (body_) body_->activate(true);
}

void RigidBody::setDrag(float linear) {
  drag_ = linear;
  // Bullet takes both dampings in one call, so the stored angular value goes along unchanged.
  if (body_) body_->setDamping(drag_, angularDrag_);
}

void RigidBody::setAngularDrag(float angular) {
  angularDrag_ = angular;
  if (body_) body_->setDamping(drag_, angularDrag_);
}

void RigidBody::setConstraints(uint32_t bits) {
  constraints_ = bits;
  applyFactors();
}

void RigidBody::setCenterOfMass(const Vec3& local) {
  customCom_ = true;
  com_ = local;
  if (world_) world_->markDirty(this);
}

void RigidBody::ResetCenterOfMass() {
  customCom_ = false;
  if (world_) world_->markDirty(this);
}

Vec3 RigidBody::effectiveCom() const {
  return customCom_ ? com_ : shapeCom_;
}

Vec3 RigidBody::worldCenterOfMass() const {
  // Bullet's own transform sits at the centre of mass, so no offset is needed here. Without a body
  // the point comes from the object's transform and the centre in effect.
  if (body_) return ToGlm(body_->getCenterOfMassPosition());
  return transform().transformPoint(effectiveCom());
}

void RigidBody::applyGravityFlag() {
  if (!body_ || !world_) return;
  if (useGravity_) {
    // The flag decides whether Bullet's world may overwrite this body's gravity, and setGravity
    // replaces the value in force now. Both are needed: with the flag alone, the old pull would
    // stay.
    body_->setFlags(body_->getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(ToBt(world_->gravity()));
  } else {
    body_->setFlags(body_->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(btVector3(0, 0, 0));
  }
}

void RigidBody::applyFactors() {
  if (!body_) return;
  const Vec3 lin(constraints_ & kFreezePositionX ? 0.0f : 1.0f,
                 constraints_ & kFreezePositionY ? 0.0f : 1.0f,
                 constraints_ & kFreezePositionZ ? 0.0f : 1.0f);
  const Vec3 ang(constraints_ & kFreezeRotationX ? 0.0f : 1.0f,
                 constraints_ & kFreezeRotationY ? 0.0f : 1.0f,
                 constraints_ & kFreezeRotationZ ? 0.0f : 1.0f);
  // A lock and a joint limit multiply, so either one can stop an axis: X frozen with a joint
  // factor of (1, 0, 1) gives (0, 0, 1).
  const Vec3 l = lin * jointLinear_, a = ang * jointAngular_;
  body_->setLinearFactor(ToBt(l));
  body_->setAngularFactor(ToBt(a));
  // A locked axis also loses what speed it had, so a switch never carries a drift along.
  body_->setLinearVelocity(body_->getLinearVelocity() * ToBt(l));
  body_->setAngularVelocity(body_->getAngularVelocity() * ToBt(a));
}

Vec3 RigidBody::velocity() const {
  return body_ ? ToGlm(body_->getLinearVelocity()) : pendingVelocity_;
}

void RigidBody::setVelocity(const Vec3& v) {
  pendingVelocity_ = v;
  if (!body_ || kinematic_) return;
  // The factor keeps speed off locked axes: (3, 2, 0) with Y frozen becomes (3, 0, 0). A zero
  // velocity does not wake a sleeper.
  body_->setLinearVelocity(ToBt(v) * body_->getLinearFactor());
  if (glm::dot(v, v) > 0.0f) body_->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
  return body_ ? ToGlm(body_->getAngularVelocity()) : pendingAngular_;
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  pendingAngular_ = w;
  if (!body_ || kinematic_) return;
  body_->setAngularVelocity(ToBt(w) * body_->getAngularFactor());
  if (glm::dot(w, w) > 0.0f) body_->activate(true);
}

Vec3 RigidBody::GetPointVelocity(const Vec3& p) const {
  if (!body_) return pendingVelocity_;
  // Linear velocity plus spin crossed with the offset from the centre of mass. Despite Bullet's
  // name for the call, the offset is in world axes.
  return ToGlm(body_->getVelocityInLocalPoint(ToBt(p) - body_->getCenterOfMassPosition()));
}

namespace {

// Force and acceleration act over the step; impulse and velocity change at once.
btVector3 Scaled(const btRigidBody& b, const Vec3& v, ForceMode mode, bool& impulse) {
  // Bullet keeps the inverse mass. Per-mass modes multiply by the mass: an acceleration of 2 on
  // 1000 kg becomes a force of 2000. An inverse of 0 gives 0, not a division by zero.
  const float m = b.getInvMass() > 0 ? 1.0f / b.getInvMass() : 0.0f;
  impulse = mode == ForceMode::Impulse || mode == ForceMode::VelocityChange;
  const bool perMass = mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange;
  return ToBt(v) * (perMass ? m : 1.0f);
}

}  // namespace

void RigidBody::AddForce(const Vec3& force, ForceMode mode) {
  if (!body_ || kinematic_) return;
  bool impulse;
  const btVector3 f = Scaled(*body_, force, mode, impulse);
  if (impulse)
    body_->applyCentralImpulse(f);
  else
    body_->applyCentralForce(f);
  // Bullet does not integrate sleeping bodies, so the push needs the wake to take effect.
  body_->activate(true);
}

void RigidBody::AddRelativeForce(const Vec3& localForce, ForceMode mode) {
  AddForce(transform().rotation() * localForce, mode);
}

void RigidBody::AddForceAtPosition(const Vec3& force, const Vec3& p, ForceMode mode) {
  if (!body_ || kinematic_) return;
  bool impulse;
  const btVector3 f = Scaled(*body_, force, mode, impulse);
  // World-axis lever arm from the centre of mass; a push through that centre adds no spin.
  const btVector3 rel = ToBt(p) - body_->getCenterOfMassPosition();
  if (impulse)
    body_->applyImpulse(f, rel);
  else
    body_->applyForce(f, rel);
  body_->activate(true);
}

void RigidBody::AddTorque(const Vec3& torque, ForceMode mode) {
  if (!body_ || kinematic_) return;
  btVector3 t = ToBt(torque);
  if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
    // Per unit inertia: scale by the inertia about the torque's axis.
    const btVector3 inv = body_->getInvInertiaDiagLocal();
    const btVector3 inertia(inv.x() > 0 ? 1 / inv.x() : 0, inv.y() > 0 ? 1 / inv.y() : 0,
                            inv.z() > 0 ? 1 / inv.z() : 0);
    // The inertia is diagonal only in the body's own axes, so the torque is turned into them,
    // scaled per axis and turned back. With no rotation and inertia (2, 4, 2), a torque of (0, 3,
    // 0) becomes (0, 12, 0), which yields 3 rad/s².
    const btMatrix3x3& r = body_->getWorldTransform().getBasis();
    t = r * ((r.transpose() * t) * inertia);
  }
  if (mode == ForceMode::Impulse || mode == ForceMode::VelocityChange)
    body_->applyTorqueImpulse(t);
  else
    body_->applyTorque(t);
  body_->activate(true);
}

bool RigidBody::IsSleeping() const {
  return body_ ? !body_->isActive() : startAsleep;
}

void RigidBody::Sleep() {
  if (!body_ || kinematic_) return;
  // Speeds are cleared first, so that a later wake does not resume the old motion.
  body_->setLinearVelocity(btVector3(0, 0, 0));
  body_->setAngularVelocity(btVector3(0, 0, 0));
  body_->setActivationState(ISLAND_SLEEPING);
}

void RigidBody::WakeUp() {
  if (body_) body_->activate(true);
}

}  // namespace qs
