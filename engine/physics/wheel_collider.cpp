#include "engine/physics/wheel_collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/physics/bullet_convert.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_tuning.h"

namespace qs {

float TyreCurve::Evaluate(float slip) const {
  const float x = slip / std::max(peakSlip, 1e-6f);
  if (x <= 1.0f) return peakGrip * (2.0f * x - x * x);
  if (x < 3.0f) return peakGrip + (slideGrip - peakGrip) * (x - 1.0f) * 0.5f;
  return slideGrip;
}

WheelCollider::WheelCollider()
    : forwardFriction(wheel_tuning::kForwardFriction),
      sidewaysFriction(wheel_tuning::kSidewaysFriction) {}

WheelCollider::WheelCollider(const WheelCollider& o)
    : ComponentT<WheelCollider>(o),
      radius(o.radius),
      wheelMass(o.wheelMass),
      suspensionDistance(o.suspensionDistance),
      spring(o.spring),
      damper(o.damper),
      forwardFriction(o.forwardFriction),
      sidewaysFriction(o.sidewaysFriction),
      motorTorque(o.motorTorque),
      brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle) {}

WheelCollider::~WheelCollider() {
  if (world_) world_->removeWheel(this);
}

void WheelCollider::OnEnable() {
  scene().system<PhysicsWorld>().addWheel(this);
  extension_ = suspensionDistance;
}

void WheelCollider::OnDisable() {
  if (world_) world_->removeWheel(this);
  grounded_ = false;
}

void WheelCollider::prepare() {
  body_ = nullptr;
  for (const Transform* t = &transform(); t && !body_; t = t->parent())
    for (auto& c : t->gameObject().components())
      if (auto* rb = dynamic_cast<RigidBody*>(c.get()); rb && rb->world_ == world_ && rb->body_) {
        body_ = rb;
        break;
      }
  if (!body_) return;
  const Transform& bt = body_->transform();
  const Quat inv = glm::inverse(bt.rotation());
  mountLocal_ = inv * (transform().position() - bt.position());
  mountRot_ = glm::normalize(inv * transform().rotation());
}

namespace {

struct WheelRay : btCollisionWorld::ClosestRayResultCallback {
  WheelRay(const btVector3& from, const btVector3& to, const btCollisionObject* self)
      : ClosestRayResultCallback(from, to), self(self) {}
  const btCollisionObject* self;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == self) return false;
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    // Bodies held rigidly by this one (a carried container) are part of the machine.
    if (!self->checkCollideWithOverride(o)) return false;
    return ClosestRayResultCallback::needsCollision(proxy);
  }
};

}  // namespace

bool WheelCollider::probe(btDynamicsWorld& world) {
  btRigidBody& rb = *body_->body_;
  const btTransform& xf = rb.getWorldTransform();
  const Quat R = ToGlm(xf.getRotation());
  const Vec3 objPos = ToGlm(xf.getOrigin()) - R * body_->effectiveCom();
  const Vec3 mount = objPos + R * mountLocal_;
  const Vec3 down = -(R * kUp);
  const float reach = suspensionDistance + radius;
  const btVector3 from = ToBt(mount), to = ToBt(mount + down * reach);
  WheelRay ray(from, to, &rb);
  world.rayTest(from, to, ray);
  if (!ray.hasHit()) return false;
  hitDistance_ = ray.m_closestHitFraction * reach;
  hitPoint_ = ToGlm(ray.m_hitPointWorld);
  hitNormal_ = glm::normalize(ToGlm(ray.m_hitNormalWorld));
  return true;
}

void WheelCollider::simulate(btDynamicsWorld& world, float dt) {
  namespace wt = wheel_tuning;
  if (!body_ || !body_->body_) {
    grounded_ = false;
    return;
  }
  btRigidBody& rb = *body_->body_;
  const float inertia = std::max(0.5f * wheelMass * radius * radius, 1e-3f);
  const bool kinematic = body_->kinematic_;
  if (!kinematic && motorTorque != 0.0f) rb.activate(true);
  const bool simulated = !kinematic && rb.isActive();

  grounded_ = probe(world);
  float compression = 0.0f;
  float tyreImpulse = 0.0f;
  if (grounded_) {
    const float reachToCentre = hitDistance_ - radius;
    extension_ = std::clamp(reachToCentre, 0.0f, suspensionDistance);
    compression = suspensionDistance - extension_;
    float force = spring * compression;
    if (reachToCentre < 0.0f) force += spring * wt::kBumpStopFactor * -reachToCentre;
    if (simulated) {
      // The damper acts on the contact's speed along the normal as it is now, and never by
      // more than would stop it this step: a damper that lags a step pumps energy in.
      const btVector3 rel = ToBt(hitPoint_) - rb.getCenterOfMassPosition();
      const btVector3 n = ToBt(hitNormal_);
      const float closing = -float(rb.getVelocityInLocalPoint(rel).dot(n));
      const float most = std::fabs(closing) /
                         std::max(float(rb.computeImpulseDenominator(ToBt(hitPoint_), n)), 1e-9f) /
                         dt;
      force += std::clamp(damper * closing, -most, most);
    }
    load_ = std::max(force, 0.0f);
  } else {
    extension_ = suspensionDistance;
    load_ = 0.0f;
    slipRatio_ = slipAngle_ = 0.0f;
  }

  // The motor acts first, so that the tyre takes up within this step the slip the motor makes:
  // a wheel pushing against a wall then stands still instead of showing a step's worth of spin.
  const bool held = brakeTorque > 0.0f && spin_ == 0.0f;
  spin_ += motorTorque * dt / inertia;
  if (grounded_ && simulated) {
    const btVector3 cp = ToBt(hitPoint_);
    const btVector3 rel = cp - rb.getCenterOfMassPosition();
    const btVector3 n = ToBt(hitNormal_);
    rb.applyImpulse(n * (load_ * dt), rel);

    const Quat R = ToGlm(rb.getWorldTransform().getRotation());
    const Vec3 axle = R * mountRot_ * AngleAxis(steerAngle, kUp) * kRight;
    Vec3 fwd = glm::cross(axle, hitNormal_);
    if (glm::dot(fwd, fwd) < 1e-8f) fwd = R * kForward;
    fwd = glm::normalize(fwd);
    const Vec3 side = glm::normalize(glm::cross(hitNormal_, fwd));

    // The contact's velocity as it will be once this step's forces (gravity on a slope) are in,
    // so that a held vehicle does not creep.
    btVector3 v = rb.getVelocityInLocalPoint(rel) + rb.getTotalForce() * (rb.getInvMass() * dt);
    const Vec3 vc = ToGlm(v);
    const float vLong = glm::dot(vc, fwd);
    const float vLat = glm::dot(vc, side);
    const float ref = std::max(std::fabs(vLong), wt::kMinSlipSpeed);
    const float u = spin_ * radius - vLong;
    slipRatio_ = u / ref;
    slipAngle_ = std::atan2(vLat, ref) * kRad2Deg;

    float fx = forwardFriction.Evaluate(std::fabs(slipRatio_)) * load_ * (u >= 0 ? 1.0f : -1.0f);
    float fy =
        -sidewaysFriction.Evaluate(std::fabs(slipAngle_)) * load_ * (vLat >= 0 ? 1.0f : -1.0f);
    // Friction circle: together the two cannot exceed what the tyre can give.
    const float nx = fx / std::max(forwardFriction.peakGrip * load_, 1e-3f);
    const float ny = fy / std::max(sidewaysFriction.peakGrip * load_, 1e-3f);
    const float m = std::sqrt(nx * nx + ny * ny);
    if (m > 1.0f) {
      fx /= m;
      fy /= m;
    }
    // No more than would just cancel the slip: a locked wheel (held by its brake) cannot take
    // up any of it, a free one shares it with the body through its inertia.
    const float denomLong =
        rb.computeImpulseDenominator(cp, ToBt(fwd)) + (held ? 0.0f : radius * radius / inertia);
    const float jxMax = std::fabs(u) / std::max(denomLong, 1e-9f);
    const float jx = std::clamp(fx * dt, -jxMax, jxMax);
    const float jyMax =
        std::fabs(vLat) / std::max(rb.computeImpulseDenominator(cp, ToBt(side)), 1e-9f);
    const float jy = std::clamp(fy * dt, -jyMax, jyMax);
    rb.applyImpulse(ToBt(fwd * jx + side * jy), rel);
    tyreImpulse = jx;
  }

  // Then the tyre's reaction, then the brake, which can stop the wheel but never turn it
  // backwards.
  spin_ -= tyreImpulse * radius / inertia;
  if (!grounded_) spin_ *= std::max(0.0f, 1.0f - wt::kAirSpinDrag * dt);
  const float brakeStep = std::max(brakeTorque, 0.0f) * dt / inertia;
  if (std::fabs(spin_) <= brakeStep)
    spin_ = 0.0f;
  else
    spin_ -= (spin_ > 0 ? 1.0f : -1.0f) * brakeStep;
  if (kinematic) spin_ = 0.0f;
  spinAngle_ = std::fmod(spinAngle_ + spin_ * dt, 2.0f * kPi);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  const Quat bodyRot = body_ ? body_->transform().rotation() : t.rotation();
  position = t.position() - (bodyRot * kUp) * extension_;
  rotation = t.rotation() * AngleAxis(steerAngle, kUp) * AngleAxis(spinAngle_ * kRad2Deg, kRight);
}

}  // namespace qs
