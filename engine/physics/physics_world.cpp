#include "engine/physics/physics_world.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cstring>

#include "engine/core/scene_manager.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/hitch_joint.h"
#include "engine/physics/pose_history.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/triggers.h"
#include "engine/physics/wheel_collider.h"

namespace qs {
namespace {

// Surface values shared by every collider; the game asks for no materials.
constexpr float kFriction = 0.5f;
constexpr float kRestitution = 0.0f;
constexpr float kGravity = -9.81f;
// A body falls asleep after two seconds below these speeds (m/s, rad/s). Bullet's defaults are
// ten times higher, which parks a vehicle rolling slowly off on a gentle slope.
constexpr float kSleepLinear = 0.08f;
constexpr float kSleepAngular = 0.08f;

// User index on Bullet objects: what the user pointer points at.
constexpr int kBodyObject = 1;
constexpr int kStaticObject = 2;

int Depth(const Transform& t) {
  int d = 0;
  for (const Transform* p = t.parent(); p; p = p->parent()) ++d;
  return d;
}

// Inertia of a solid box about its centre, in its own axes.
Vec3 BoxInertia(float m, const Vec3& half) {
  const Vec3 s = half * 2.0f;
  return Vec3(s.y * s.y + s.z * s.z, s.x * s.x + s.z * s.z, s.x * s.x + s.y * s.y) * (m / 12.0f);
}

uint64_t Fnv(uint64_t h, const void* data, size_t n) {
  const auto* p = static_cast<const unsigned char*>(data);
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene),
      config_(std::make_unique<btDefaultCollisionConfiguration>()),
      dispatcher_(std::make_unique<btCollisionDispatcher>(config_.get())),
      broadphase_(std::make_unique<btDbvtBroadphase>()),
      solver_(std::make_unique<btSequentialImpulseConstraintSolver>()),
      world_(std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(),
                                                       solver_.get(), config_.get())),
      triggers_(std::make_unique<TriggerSystem>(*this)) {
  world_->setGravity(btVector3(0, kGravity, 0));
  // Sleeping stacks keep their boxes; only what moves pays for an update.
  world_->setForceUpdateAllAabbs(false);
  world_->setInternalTickCallback(&PhysicsWorld::PreTick, this, true);
}

PhysicsWorld::~PhysicsWorld() {
  // Components unregister themselves when the scene tears down; whatever is left is freed here
  // without touching the components.
  for (ConfigurableJoint* j : joints_)
    if (j->constraint_) world_->removeConstraint(j->constraint_.get());
  for (HitchJoint* h : hitches_)
    if (h->constraint_) world_->removeConstraint(h->constraint_.get());
  for (RigidBody* b : bodies_)
    if (b->body_) world_->removeRigidBody(b->body_.get());
  for (Collider* c : statics_)
    if (c->staticObject_) world_->removeCollisionObject(c->staticObject_.get());
}

Vec3 PhysicsWorld::gravity() const {
  return ToGlm(world_->getGravity());
}

void PhysicsWorld::setGravity(const Vec3& g) {
  world_->setGravity(ToBt(g));
  for (RigidBody* b : bodies_) b->applyGravityFlag();
}

// ---- registration ----

void PhysicsWorld::addBody(RigidBody* b) {
  b->world_ = this;
  b->order_ = ++order_;
  b->index_ = int(bodies_.size());
  bodies_.push_back(b);
  b->dirty_ = true;
  markDirty(b);
  for (auto& c : b->gameObject().components())
    if (auto* j = dynamic_cast<ConfigurableJoint*>(c.get()); j && j->world_) {
      j->ownBody_ = b;
      j->active_ = false;
    }
  // Colliders below may have belonged to a body further up, or stood alone.
  std::vector<Collider*> below;
  b->gameObject().GetComponentsInChildren<Collider>(below, true);
  for (Collider* c : below)
    if (c->world_ == this) unresolved_.push_back(c);
}

void PhysicsWorld::removeBody(RigidBody* b) {
  if (b->world_ != this) return;
  auto refs = b->jointRefs_;
  for (ConfigurableJoint* j : refs) releaseJoint(j);
  for (auto& c : b->gameObject().components())
    if (auto* j = dynamic_cast<ConfigurableJoint*>(c.get()); j && j->ownBody_ == b) {
      j->ownBody_ = nullptr;
      j->active_ = false;
    }
  for (Collider* c : b->solids_)
    if (c) {
      c->attached_ = nullptr;
      c->solidIndex_ = -1;
      unresolved_.push_back(c);
    }
  b->solids_.clear();
  std::vector<Collider*> below;
  b->gameObject().GetComponentsInChildren<Collider>(below, true);
  for (Collider* c : below)
    if (c->world_ == this && c->attached_ == b) {
      c->attached_ = nullptr;
      unresolved_.push_back(c);
    }
  for (WheelCollider* w : wheels_)
    if (w->body_ == b) w->body_ = nullptr;
  // A hitch must let go of a Bullet body before it is freed.
  for (HitchJoint* h : hitches_)
    if (h->builtA_ == b->body_.get() || h->builtB_ == b->body_.get()) h->release();
  if (b->inDirtyList_) {
    dirtyBodies_.erase(std::remove(dirtyBodies_.begin(), dirtyBodies_.end(), b),
                       dirtyBodies_.end());
    b->inDirtyList_ = false;
  }
  movers_.erase(std::remove(movers_.begin(), movers_.end(), b), movers_.end());
  destroyBullet(b);
  // Swap-remove keeps removal cheap when a level tears down thousands of bodies; the order
  // stays a pure function of what was added and removed.
  const size_t i = size_t(b->index_);
  bodies_[i] = bodies_.back();
  bodies_[i]->index_ = int(i);
  bodies_.pop_back();
  b->index_ = -1;
  b->world_ = nullptr;
}

void PhysicsWorld::markDirty(RigidBody* b) {
  b->dirty_ = true;
  if (!b->inDirtyList_) {
    b->inDirtyList_ = true;
    dirtyBodies_.push_back(b);
  }
}

void PhysicsWorld::addCollider(Collider* c) {
  c->world_ = this;
  c->order_ = ++order_;
  if (c->isTrigger()) triggers_->add(c);
  unresolved_.push_back(c);
}

void PhysicsWorld::removeCollider(Collider* c) {
  if (c->world_ != this) return;
  triggers_->forget(c);
  if (c->isTrigger()) triggers_->remove(c);
  detach(c);
  c->attached_ = nullptr;
  unresolved_.erase(std::remove(unresolved_.begin(), unresolved_.end(), c), unresolved_.end());
  c->world_ = nullptr;
}

void PhysicsWorld::colliderChanged(Collider* c) {
  if (c->attached_) {
    markDirty(c->attached_);
  } else if (c->staticObject_) {
    detach(c);
    unresolved_.push_back(c);
  }
}

void PhysicsWorld::addJoint(ConfigurableJoint* j) {
  j->world_ = this;
  j->active_ = false;
  j->ownBody_ = nullptr;
  for (auto& c : j->gameObject().components())
    if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->world_ == this) j->ownBody_ = rb;
  j->index_ = int(joints_.size());
  joints_.push_back(j);
}

void PhysicsWorld::removeJoint(ConfigurableJoint* j) {
  if (j->world_ != this) return;
  releaseJoint(j);
  // Swap-remove, as for bodies: a level's teardown removes thousands.
  const size_t i = size_t(j->index_);
  joints_[i] = joints_.back();
  joints_[i]->index_ = int(i);
  joints_.pop_back();
  j->index_ = -1;
  j->world_ = nullptr;
  j->ownBody_ = nullptr;
}

void PhysicsWorld::addWheel(WheelCollider* w) {
  w->world_ = this;
  wheels_.push_back(w);
}

void PhysicsWorld::removeWheel(WheelCollider* w) {
  wheels_.erase(std::remove(wheels_.begin(), wheels_.end(), w), wheels_.end());
  w->world_ = nullptr;
  w->body_ = nullptr;
}

void PhysicsWorld::addHitch(HitchJoint* h) {
  h->world_ = this;
  hitches_.push_back(h);
}

void PhysicsWorld::removeHitch(HitchJoint* h) {
  if (h->world_ != this) return;
  h->release();
  hitches_.erase(std::remove(hitches_.begin(), hitches_.end(), h), hitches_.end());
  h->world_ = nullptr;
}

void PhysicsWorld::syncHitches() {
  for (HitchJoint* h : hitches_) h->sync();
}

void PhysicsWorld::OnObjectDeleted(SceneObject& /*obj*/) {
  // Every component of a deleted object has been disabled already, which unregistered it.
}

// ---- building ----

void PhysicsWorld::resolve(Collider* c) {
  RigidBody* owner = nullptr;
  for (const Transform* t = &c->transform(); t && !owner; t = t->parent())
    for (auto& comp : t->gameObject().components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->world_ == this) {
        owner = rb;
        break;
      }
  if (c->isTrigger()) {
    c->attached_ = owner;
    return;
  }
  if (owner && owner == c->attached_) return;
  detach(c);
  if (owner) {
    c->attached_ = owner;
    markDirty(owner);
  } else {
    makeStatic(c);
  }
}

void PhysicsWorld::resolveColliders() {
  std::vector<Collider*> list;
  list.swap(unresolved_);
  for (Collider* c : list)
    if (c->world_ == this) resolve(c);
}

void PhysicsWorld::detach(Collider* c) {
  if (RigidBody* b = c->attached_) {
    if (c->solidIndex_ >= 0 && size_t(c->solidIndex_) < b->solids_.size())
      b->solids_[size_t(c->solidIndex_)] = nullptr;
    if (!c->isTrigger()) markDirty(b);
  }
  c->solidIndex_ = -1;
  if (!c->isTrigger()) c->attached_ = nullptr;
  if (c->staticObject_) {
    world_->removeCollisionObject(c->staticObject_.get());
    c->staticObject_.reset();
    statics_.erase(std::remove(statics_.begin(), statics_.end(), c), statics_.end());
  }
}

void PhysicsWorld::makeStatic(Collider* c) {
  const Obb box = c->worldBox();
  c->staticObject_ = std::make_unique<btCollisionObject>();
  c->staticObject_->setCollisionShape(boxShape(box.half));
  c->staticObject_->setWorldTransform(ToBt(box.center, box.rotation));
  c->staticObject_->setFriction(kFriction);
  c->staticObject_->setRestitution(kRestitution);
  c->staticObject_->setUserPointer(c);
  c->staticObject_->setUserIndex(kStaticObject);
  c->staticObject_->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
  // Bullet treats a static object as awake, so every sleeping container standing on the ground
  // would pay a box-box test each step; asleep, only what moves is tested against it.
  c->staticObject_->forceActivationState(ISLAND_SLEEPING);
  world_->addCollisionObject(c->staticObject_.get(), btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
  statics_.push_back(c);
  c->transform().hasChanged = false;
}

void PhysicsWorld::placeStatic(Collider* c) {
  const Obb box = c->worldBox();
  c->staticObject_->setCollisionShape(boxShape(box.half));
  c->staticObject_->setWorldTransform(ToBt(box.center, box.rotation));
  world_->updateSingleAabb(c->staticObject_.get());
  c->transform().hasChanged = false;
}

btBoxShape* PhysicsWorld::boxShape(const Vec3& half) {
  // Boxes of one size share one shape, as thousands of containers do; shapes live as long as
  // the world, and the number of distinct sizes in a scene is small.
  const Vec3 h = glm::max(half, Vec3(1e-3f));
  auto& slot = boxes_[std::array<float, 3>{h.x, h.y, h.z}];
  if (!slot) slot = std::make_unique<btBoxShape>(ToBt(h));
  return slot.get();
}

void PhysicsWorld::collectSubtreeColliders(SceneObject& o, RigidBody* owner,
                                           std::vector<Collider*>& out) {
  for (auto& comp : o.components()) {
    auto* c = dynamic_cast<Collider*>(comp.get());
    if (c && c->world_ == this && !c->isTrigger() && (c->attached_ == owner || !c->attached_))
      out.push_back(c);
  }
  for (Transform* ch : o.transform().children()) {
    SceneObject& co = ch->gameObject();
    bool ownBody = false;
    for (auto& comp : co.components())
      if (auto* rb = dynamic_cast<RigidBody*>(comp.get()); rb && rb->world_ == this) ownBody = true;
    if (!ownBody) collectSubtreeColliders(co, owner, out);
  }
}

void PhysicsWorld::destroyBullet(RigidBody* b) {
  if (b->body_) world_->removeRigidBody(b->body_.get());
  b->body_.reset();
  b->compound_.reset();
  b->shape_ = nullptr;
}

void PhysicsWorld::buildBody(RigidBody* b) {
  b->dirty_ = false;
  ++b->builds_;
  Transform& t = b->transform();
  const Vec3 P = t.position();
  const Quat R = t.rotation();
  const Quat invR = glm::inverse(R);

  std::vector<Collider*> solids;
  collectSubtreeColliders(b->gameObject(), b, solids);
  struct Part {
    Vec3 center;
    Quat rot;
    Vec3 half;
    float volume;
  };
  std::vector<Part> parts;
  float volume = 0.0f;
  Vec3 centroid{0.0f};
  for (Collider* c : solids) {
    const Obb box = c->worldBox();
    Part p{invR * (box.center - P), glm::normalize(invR * box.rotation), box.half,
           8.0f * box.half.x * box.half.y * box.half.z};
    volume += p.volume;
    centroid += p.center * p.volume;
    parts.push_back(p);
  }
  b->shapeCom_ = volume > 0 ? centroid / volume : Vec3(0.0f);
  const Vec3 com = b->effectiveCom();

  // Keep the old shapes alive until the body points at the new one.
  auto oldCompound = std::move(b->compound_);
  b->solids_.clear();
  for (Collider* c : solids) {
    c->attached_ = b;
    c->solidIndex_ = int(b->solids_.size());
    b->solids_.push_back(c);
  }
  const bool single = parts.size() == 1 && glm::length(parts[0].center - com) < 1e-6f &&
                      AngleBetween(parts[0].rot, Quat(1, 0, 0, 0)) < 1e-4f;
  if (single) {
    b->shape_ = boxShape(parts[0].half);
  } else {
    b->compound_ = std::make_unique<btCompoundShape>(true, int(parts.size()));
    for (const Part& p : parts) {
      b->compound_->addChildShape(ToBt(p.center - com, p.rot), boxShape(p.half));
    }
    b->shape_ = b->compound_.get();
  }

  // Inertia of the boxes about the centre of mass, mass shared by volume; Bullet keeps only
  // the diagonal in the body's axes.
  const float mass = b->kinematic_ ? 0.0f : b->mass_;
  Vec3 inertia{0.0f};
  if (!b->kinematic_) {
    if (volume > 0) {
      glm::mat3 I(0.0f);
      for (const Part& p : parts) {
        const float m = mass * p.volume / volume;
        const glm::mat3 r = glm::mat3_cast(p.rot);
        const Vec3 d = BoxInertia(m, p.half);
        I += r * glm::mat3(d.x, 0, 0, 0, d.y, 0, 0, 0, d.z) * glm::transpose(r);
        const Vec3 o = p.center - com;
        I += m * (glm::dot(o, o) * glm::mat3(1.0f) - glm::outerProduct(o, o));
      }
      inertia = Vec3(I[0][0], I[1][1], I[2][2]);
    } else {
      inertia = Vec3(mass);  // no shape: a unit sphere's worth, so rotation stays sane
    }
  }

  const btTransform xf = ToBt(P + R * com, R);
  const bool first = !b->body_;
  const bool wasAsleep = !first && !b->body_->isActive();
  btVector3 v = ToBt(b->pendingVelocity_), w = ToBt(b->pendingAngular_);
  if (first) {
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, b->shape_, ToBt(inertia));
    ci.m_friction = kFriction;
    ci.m_restitution = kRestitution;
    ci.m_linearDamping = b->drag_;
    ci.m_angularDamping = b->angularDrag_;
    ci.m_startWorldTransform = xf;
    ci.m_linearSleepingThreshold = kSleepLinear;
    ci.m_angularSleepingThreshold = kSleepAngular;
    b->body_ = std::make_unique<btRigidBody>(ci);
    b->body_->setUserPointer(b);
    b->body_->setUserIndex(kBodyObject);
  } else {
    // A kinematic body's velocity is Bullet's reading of how code moved it (a teleport reads as
    // a huge speed); a body let go starts at rest, as one never simulated would.
    const bool wasKinematic = b->body_->isKinematicObject();
    v = wasKinematic ? btVector3(0, 0, 0) : b->body_->getLinearVelocity();
    w = wasKinematic ? btVector3(0, 0, 0) : b->body_->getAngularVelocity();
    world_->removeRigidBody(b->body_.get());
    b->body_->setCollisionShape(b->shape_);
    b->body_->setMassProps(mass, ToBt(inertia));
    b->body_->setWorldTransform(xf);
    b->body_->setInterpolationWorldTransform(xf);
  }
  int flags = b->body_->getCollisionFlags() & ~btCollisionObject::CF_KINEMATIC_OBJECT;
  if (b->kinematic_) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  b->body_->setCollisionFlags(flags);
  b->body_->updateInertiaTensor();
  world_->addRigidBody(b->body_.get());
  b->applyGravityFlag();
  b->applyFactors();
  if (b->kinematic_) {
    b->body_->forceActivationState(DISABLE_DEACTIVATION);
  } else {
    b->body_->forceActivationState(ACTIVE_TAG);
    b->body_->setLinearVelocity(v * b->body_->getLinearFactor());
    b->body_->setAngularVelocity(w * b->body_->getAngularFactor());
    if ((first && b->startAsleep) || wasAsleep) {
      b->body_->setLinearVelocity(btVector3(0, 0, 0));
      b->body_->setAngularVelocity(btVector3(0, 0, 0));
      b->body_->forceActivationState(ISLAND_SLEEPING);
    }
  }
  b->depth_ = Depth(t);
  b->prevPos_ = P;
  b->prevRot_ = R;
  b->teleported_ = true;
  t.hasChanged = false;
  // Joints hold frames relative to the old centre of mass; they are made again where they are.
  for (ConfigurableJoint* j : b->jointRefs_) j->active_ = false;
  for (auto& c : b->gameObject().components())
    if (auto* j = dynamic_cast<ConfigurableJoint*>(c.get()); j && j->ownBody_ == b)
      j->active_ = false;
}

// ---- the step ----

void PhysicsWorld::buildPending() {
  resolveColliders();
  std::vector<RigidBody*> dirty;
  dirty.swap(dirtyBodies_);
  for (RigidBody* b : dirty) {
    b->inDirtyList_ = false;
    if (b->world_ == this && b->dirty_) buildBody(b);
  }
}

void PhysicsWorld::sync() {
  buildPending();
  pushTransforms();
  pushedAt_ = Transform::changeCount();
  syncJoints();
  syncHitches();
}

void PhysicsWorld::pushTransforms() {
  for (RigidBody* b : bodies_) {
    Transform& t = b->transform();
    if (!t.hasChanged || !b->body_) continue;
    t.hasChanged = false;
    const Vec3 P = t.position();
    const Quat R = t.rotation();
    const btTransform xf = ToBt(P + R * b->effectiveCom(), R);
    b->moverStep_ = steps_;
    if (b->kinematic_) {
      // Bullet derives the kinematic velocity from the last pose to this one.
      b->body_->setWorldTransform(xf);
    } else {
      b->body_->setWorldTransform(xf);
      b->body_->setInterpolationWorldTransform(xf);
      b->body_->activate(true);
      b->prevPos_ = P;
      b->prevRot_ = R;
      b->teleported_ = true;
    }
    world_->updateSingleAabb(b->body_.get());
  }
  for (Collider* c : statics_)
    if (c->transform().hasChanged) placeStatic(c);
}

void PhysicsWorld::syncJoints() {
  for (ConfigurableJoint* j : joints_)
    if (!j->upToDate()) applyJoint(j);
}

void PhysicsWorld::releaseJoint(ConfigurableJoint* j) {
  const bool wasConnected = j->constraint_ != nullptr;
  if (j->constraint_) {
    world_->removeConstraint(j->constraint_.get());
    j->constraint_.reset();
    connectedJoints_.erase(std::remove(connectedJoints_.begin(), connectedJoints_.end(), j),
                           connectedJoints_.end());
  }
  for (RigidBody* b : {j->applied_.body, j->applied_.connected}) {
    if (!b) continue;
    auto& refs = b->jointRefs_;
    refs.erase(std::remove(refs.begin(), refs.end(), j), refs.end());
  }
  if (RigidBody* b = j->applied_.body; b && b->body_) {
    b->jointLinear_ = Vec3(1.0f);
    b->jointAngular_ = Vec3(1.0f);
    b->applyFactors();
    if (wasConnected && !b->kinematic_) b->body_->forceActivationState(ACTIVE_TAG);
  }
  j->applied_ = ConfigurableJoint::Applied{};
  j->active_ = false;
}

void PhysicsWorld::applyJoint(ConfigurableJoint* j) {
  const bool switching = j->active_;
  releaseJoint(j);
  const ConfigurableJoint::Applied w = j->wanted();
  j->applied_ = w;
  j->active_ = true;
  RigidBody* b = w.body;
  if (!b) return;
  b->jointRefs_.push_back(j);
  if (b->kinematic_) return;  // follows its transform; the joint waits until it is dynamic
  auto freeAxis = [&](int i) { return w.m[i] == JointMotion::Free ? 1.0f : 0.0f; };
  if (!w.connected) {
    b->jointLinear_ = Vec3(freeAxis(0), freeAxis(1), freeAxis(2));
    b->jointAngular_ = Vec3(freeAxis(3), freeAxis(4), freeAxis(5));
    b->applyFactors();
    // A fresh joint on a sleeping container must not wake it; a switch (a release) must.
    if (switching) b->body_->activate(true);
    return;
  }
  RigidBody* cb = w.connected;
  cb->jointRefs_.push_back(j);
  const btTransform ta = b->body_->getWorldTransform();
  const btTransform tb = cb->body_->getWorldTransform();
  const btTransform frameB = tb.inverse() * ta;
  j->offsetPos_ = ToGlm(frameB.getOrigin());
  j->offsetRot_ = ToGlm(frameB.getRotation());
  j->constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(
      *b->body_, *cb->body_, btTransform::getIdentity(), frameB);
  for (int i = 0; i < 6; ++i) {
    const bool free = w.m[i] == JointMotion::Free;
    // Lower above upper leaves an axis free; equal limits lock it.
    j->constraint_->setLimit(i, free ? 1.0f : 0.0f, free ? -1.0f : 0.0f);
  }
  world_->addConstraint(j->constraint_.get(), true);
  connectedJoints_.push_back(j);
  b->body_->forceActivationState(DISABLE_DEACTIVATION);
  cb->body_->activate(true);
}

void PhysicsWorld::projectJoints() {
  for (ConfigurableJoint* j : connectedJoints_) {
    if (!j->allLocked()) continue;
    btRigidBody& a = *j->applied_.body->body_;
    const btRigidBody& c = *j->applied_.connected->body_;
    const btTransform xf = c.getWorldTransform() * ToBt(j->offsetPos_, j->offsetRot_);
    a.setWorldTransform(xf);
    a.setInterpolationWorldTransform(xf);
    a.setLinearVelocity(c.getVelocityInLocalPoint(xf.getOrigin() - c.getCenterOfMassPosition()));
    a.setAngularVelocity(c.getAngularVelocity());
  }
}

void PhysicsWorld::followKinematicHooks() {
  // A kinematic hook under a machine that just moved has its new pose in its transform only
  // (its body catches up at the next push). What hangs from it follows the transform, so a
  // load never trails its spreader by a step.
  for (ConfigurableJoint* j : connectedJoints_) {
    RigidBody* hook = j->applied_.connected;
    if (!hook->kinematic_ || !j->allLocked() || !hook->transform().hasChanged) continue;
    RigidBody* load = j->applied_.body;
    const Transform& ht = hook->transform();
    const btTransform hookXf =
        ToBt(ht.position() + ht.rotation() * hook->effectiveCom(), ht.rotation());
    const btTransform xf = hookXf * ToBt(j->offsetPos_, j->offsetRot_);
    load->body_->setWorldTransform(xf);
    load->body_->setInterpolationWorldTransform(xf);
    const Quat R = ToGlm(xf.getRotation());
    Transform& lt = load->transform();
    lt.setPositionAndRotation(ToGlm(xf.getOrigin()) - R * load->effectiveCom(), R);
    lt.hasChanged = false;
  }
}

void PhysicsWorld::pullTransforms() {
  movers_.clear();
  for (RigidBody* b : bodies_) {
    if (!b->body_) continue;
    if (b->kinematic_) {
      if (b->moverStep_ == steps_ || b->teleported_) movers_.push_back(b);
      b->teleported_ = false;
      continue;
    }
    if (b->body_->isActive() || b->teleported_) movers_.push_back(b);
    b->teleported_ = false;
  }
  // Parents first, so a child body is written after the parent it hangs under.
  std::stable_sort(movers_.begin(), movers_.end(),
                   [](const RigidBody* x, const RigidBody* y) { return x->depth_ < y->depth_; });
  for (RigidBody* b : movers_) {
    b->moverStep_ = steps_;
    if (b->kinematic_) continue;
    const btTransform& xf = b->body_->getWorldTransform();
    const Quat R = ToGlm(xf.getRotation());
    Transform& t = b->transform();
    t.setPositionAndRotation(ToGlm(xf.getOrigin()) - R * b->effectiveCom(), R);
    t.hasChanged = false;
  }
}

void PhysicsWorld::markAlsoCarried() {
  // Bodies on wheels that a Bullet constraint (a hitch, a joint) carries as well. Only a joint
  // carries a share of the weight for good: a passing contact (a machine scraping a stack) does
  // not, and its tyres keep answering the body's whole motion.
  for (WheelCollider* w : wheels_)
    w->alsoCarried_ = w->body_ && w->body_->body_ && w->body_->body_->getNumConstraintRefs() > 0;
}

void PhysicsWorld::PreTick(btDynamicsWorld* world, float dt) {
  static_cast<PhysicsWorld*>(world->getWorldUserInfo())->runWheels(*world, dt);
}

void PhysicsWorld::runWheels(btDynamicsWorld& world, float dt) {
  // The wheels on one body share out what would stop its motion along their springs.
  for (WheelCollider* w : wheels_) {
    w->sharing_ = 0;
    for (WheelCollider* o : wheels_) w->sharing_ += o->body_ == w->body_ ? 1 : 0;
  }
  markAlsoCarried();
  for (WheelCollider* w : wheels_) w->suspend(world, dt);
  for (WheelCollider* w : wheels_) w->support(dt);
  for (WheelCollider* w : wheels_) w->measureSupport();
  // Each tyre takes up the slip the tyres before it have left, so the first ones take the most:
  // the order is turned round every step, so that no side of a machine always leads and a
  // standing one does not slowly turn.
  auto grip = [dt](WheelCollider* w) {
    w->grip(dt);
    w->push(false);
  };
  if (steps_ % 2 == 0)
    std::for_each(wheels_.begin(), wheels_.end(), grip);
  else
    std::for_each(wheels_.rbegin(), wheels_.rend(), grip);
  for (WheelCollider* w : wheels_) w->push(true);
}

void PhysicsWorld::BeforeFixedUpdate() {
  ++steps_;
  sync();
}

void PhysicsWorld::Step(float dt) {
  // What FixedUpdate made or moved. Joint changes made in FixedUpdate wait for the next step:
  // a joint takes the offset its bodies had before FixedUpdate moved them.
  buildPending();
  if (Transform::changeCount() != pushedAt_) pushTransforms();
  syncHitches();
  for (WheelCollider* w : wheels_) w->prepare();
  world_->stepSimulation(dt, 1, dt);
  projectJoints();
  pullTransforms();
  followKinematicHooks();
  // A drawn scene keeps each moved body's poses from this step's start (prevPos_) and end.
  if (auto* poses = scene_.findSystem<PoseHistory>()) {
    poses->BeginStep(steps_);
    for (RigidBody* b : movers_)
      if (!b->kinematic_) poses->Add(*b, b->prevPos_, b->prevRot_);
  }
  triggers_->Evaluate(movers_);
  for (RigidBody* b : movers_) {
    b->prevPos_ = b->transform().position();
    b->prevRot_ = b->transform().rotation();
  }
  triggers_->DispatchEvents();
}

// ---- queries ----

namespace {

struct LayerRay : btCollisionWorld::ClosestRayResultCallback {
  LayerRay(const btVector3& from, const btVector3& to, uint32_t mask)
      : ClosestRayResultCallback(from, to), mask(mask) {}
  uint32_t mask;
  Collider* collider = nullptr;

  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorld) override {
    const btCollisionObject* o = r.m_collisionObject;
    Collider* c = nullptr;
    if (o->getUserIndex() == kBodyObject) {
      const auto* rb = static_cast<const RigidBody*>(o->getUserPointer());
      // A compound reports its child's index; a lone box has one collider.
      c = rb->colliderAt(r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : 0);
    } else if (o->getUserIndex() == kStaticObject) {
      c = static_cast<Collider*>(o->getUserPointer());
    }
    if (!c || c->gameObject().layer < 0 || c->gameObject().layer > 31 ||
        !(mask & (1u << c->gameObject().layer)))
      return m_closestHitFraction;
    collider = c;
    return ClosestRayResultCallback::addSingleResult(r, normalInWorld);
  }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, uint32_t layerMask) {
  const float len = glm::length(direction);
  if (len < 1e-12f || !(maxDistance > 0)) return false;
  buildPending();  // a ray cast from Update sees bodies made this frame
  const Vec3 dir = direction / len;
  const float dist = std::min(maxDistance, 1e6f);
  const btVector3 from = ToBt(origin), to = ToBt(origin + dir * dist);
  LayerRay cb(from, to, layerMask);
  world_->rayTest(from, to, cb);
  if (!cb.hasHit() || !cb.collider) return false;
  hit.point = ToGlm(cb.m_hitPointWorld);
  hit.normal = glm::normalize(ToGlm(cb.m_hitNormalWorld));
  hit.distance = cb.m_closestHitFraction * dist;
  hit.collider = cb.collider;
  hit.rigidbody = cb.collider->attachedRigidbody();
  return true;
}

uint64_t PhysicsWorld::StateHash() const {
  uint64_t h = 1469598103934665603ull;
  for (const RigidBody* b : bodies_) {
    if (!b->body_) continue;
    const btTransform& xf = b->body_->getWorldTransform();
    float v[13] = {xf.getOrigin().x(),
                   xf.getOrigin().y(),
                   xf.getOrigin().z(),
                   xf.getRotation().x(),
                   xf.getRotation().y(),
                   xf.getRotation().z(),
                   xf.getRotation().w(),
                   b->body_->getLinearVelocity().x(),
                   b->body_->getLinearVelocity().y(),
                   b->body_->getLinearVelocity().z(),
                   b->body_->getAngularVelocity().x(),
                   b->body_->getAngularVelocity().y(),
                   b->body_->getAngularVelocity().z()};
    h = Fnv(h, v, sizeof v);
  }
  return h;
}

namespace Physics {

bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             uint32_t layerMask) {
  Scene* s = SceneManager::active();
  PhysicsWorld* w = s ? s->findSystem<PhysicsWorld>() : nullptr;
  return w && w->Raycast(origin, direction, maxDistance, hit, layerMask);
}

}  // namespace Physics

}  // namespace qs
