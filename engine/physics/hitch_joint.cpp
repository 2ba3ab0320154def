/*
 * Makes and drops the Bullet constraint that couples two dynamic bodies, and measures the angle
 * between them. sync() compares the present bodies with those the constraint was built on, returns
 * early if nothing changed, and otherwise releases and rebuilds. Disabling or destroying the joint
 * takes it out of its world.
 */
#include "engine/physics/hitch_joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/core/scene.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace qs {
namespace {

// The joint's frame: X up (the turn, which may go past 90 degrees), Y across (the pitch, which
// Bullet's XYZ order keeps inside 90), Z back along the vehicle (the roll).
const Quat kFrame = glm::quat_cast(glm::mat3(Vec3(0, 1, 0), Vec3(1, 0, 0), Vec3(0, 0, -1)));
// The solver's share of a stop's overshoot corrected per step: firm, as a steel stop is.
constexpr float kStopErp = 0.8f;

// Expresses a world point and rotation in the body's Bullet frame, which is the form the
// constraint's constructor takes.
btTransform LocalFrame(const btRigidBody& body, const Vec3& worldPoint, const Quat& worldRot) {
  return body.getWorldTransform().inverse() * ToBt(worldPoint, worldRot * kFrame);
}

}  // namespace

HitchJoint::HitchJoint() = default;
HitchJoint::HitchJoint(const HitchJoint& o)
    : ComponentT<HitchJoint>(o),
      connectedBody(o.connectedBody),
      anchor(o.anchor),
      connectedAnchor(o.connectedAnchor),
      yawLimit(o.yawLimit),
      pitchLimit(o.pitchLimit),
      rollLimit(o.rollLimit) {}

HitchJoint::~HitchJoint() {
  if (world_) world_->removeHitch(this);
}

void HitchJoint::OnEnable() {
  scene().system<PhysicsWorld>().addHitch(this);
}

void HitchJoint::OnDisable() {
  if (world_) world_->removeHitch(this);
}

void HitchJoint::release() {
  // The constraint must leave the Bullet world before it is destroyed, or the world would keep a
  // dangling pointer.
  if (constraint_ && world_) world_->bullet().removeConstraint(constraint_.get());
  constraint_.reset();
  builtA_ = builtB_ = nullptr;
}

void HitchJoint::sync() {
  RigidBody* a = gameObject().GetComponent<RigidBody>();
  RigidBody* b = connectedBody.get();
  btRigidBody* ba = a ? a->bulletBody() : nullptr;
  btRigidBody* bb = b ? b->bulletBody() : nullptr;
  const bool usable = ba && bb && !a->isKinematic() && !b->isKinematic() && a->world_ == world_ &&
                      b->world_ == world_;
  if (!usable) {
    release();
    return;
  }
  // The build counts are compared as well as the addresses, since a rebuilt body could have the
  // same address.
  if (constraint_ && builtA_ == ba && builtB_ == bb && buildsA_ == a->builds_ &&
      buildsB_ == b->builds_)
    return;
  release();
  const Transform& ta = anchor ? anchor->transform() : transform();
  // Without a connected anchor both frames use the same world point, so the bodies are joined
  // where they now stand.
  const Transform& tb = connectedAnchor ? connectedAnchor->transform() : ta;
  const btTransform fa = LocalFrame(*ba, ta.position(), a->transform().rotation());
  // Each frame takes its own body's rotation, so a trailer standing at 30 degrees when joined
  // reads as 30, not as zero.
  const btTransform fb = LocalFrame(*bb, tb.position(), b->transform().rotation());
  constraint_ = std::make_unique<btGeneric6DofSpring2Constraint>(*ba, *bb, fa, fb, RO_XYZ);
  constraint_->setLinearLowerLimit(btVector3(0, 0, 0));
  constraint_->setLinearUpperLimit(btVector3(0, 0, 0));
  const float yaw = yawLimit * kDeg2Rad, pitch = pitchLimit * kDeg2Rad, roll = rollLimit * kDeg2Rad;
  // The order follows kFrame: yaw about X, pitch about Y, roll about Z. A yawLimit of 85 gives
  // about 1.48 radians either way.
  constraint_->setAngularLowerLimit(btVector3(-yaw, -pitch, -roll));
  constraint_->setAngularUpperLimit(btVector3(yaw, pitch, roll));
  for (int axis = 0; axis < 6; ++axis)
    constraint_->setParam(BT_CONSTRAINT_STOP_ERP, kStopErp, axis);
  world_->bullet().addConstraint(constraint_.get(), true);
  builtA_ = ba;
  builtB_ = bb;
  buildsA_ = a->builds_;
  buildsB_ = b->builds_;
}

float HitchJoint::articulation() const {
  const RigidBody* b = connectedBody.get();
  if (!b) return 0.0f;
  // The trailer's forward seen in the tractor's frame: in line it is (0, 0, 1) and gives 0; equal
  // x and z give 45 degrees.
  const Vec3 f = glm::inverse(b->transform().rotation()) * transform().forward();
  return std::atan2(f.x, f.z) * kRad2Deg;
}

}  // namespace qs
