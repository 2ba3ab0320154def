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
      center(o.center),
      spring(o.spring),
      damper(o.damper),
      forwardFriction(o.forwardFriction),
      sidewaysFriction(o.sidewaysFriction),
      motorTorque(o.motorTorque),
      brakeTorque(o.brakeTorque),
      steerAngle(o.steerAngle),
      ackermannBase(o.ackermannBase),
      ackermannTrack(o.ackermannTrack) {}

float WheelCollider::appliedSteerAngle() const {
  if (std::fabs(ackermannBase) < 1e-3f || steerAngle == 0.0f) return steerAngle;
  const float t = std::tan(std::clamp(steerAngle, -85.0f, 85.0f) * kDeg2Rad);
  // A wheel at `track` from the middle, `base` from the turning line, pointing at the centre the
  // middle of its axle turns about; a centre inside the track is held off at the wheel.
  const float across = std::max(1.0f - ackermannTrack * t / ackermannBase, 0.05f);
  return std::atan2(t, across) * kRad2Deg;
}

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
  mountLocal_ = inv * (transform().transformPoint(center) - bt.position());
  mountRot_ = glm::normalize(inv * transform().rotation());
}

namespace {

// The exact entry of the segment from..to into a box (centre and axes `xf`, half extents
// `half`): fraction along the segment and the face's world normal.
bool RayIntoBox(const btVector3& from, const btVector3& to, const btTransform& xf,
                const btVector3& half, float* fraction, btVector3* normal) {
  const btTransform inv = xf.inverse();
  const btVector3 a = inv * from, d = inv(to) - a;
  float enter = 0.0f, leave = 1.0f;
  int face = -1;
  float faceSign = 0.0f;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-9f) {
      if (std::fabs(a[i]) > half[i]) return false;
      continue;
    }
    float t0 = (-half[i] - a[i]) / d[i], t1 = (half[i] - a[i]) / d[i];
    float sign = -1.0f;
    if (t0 > t1) {
      std::swap(t0, t1);
      sign = 1.0f;
    }
    if (t0 > enter) {
      enter = t0;
      face = i;
      faceSign = sign;
    }
    leave = std::min(leave, t1);
    if (enter > leave) return false;
  }
  if (face < 0) return false;  // starts inside
  btVector3 n(0, 0, 0);
  n[face] = faceSign;
  *fraction = enter;
  *normal = xf.getBasis() * n;
  return true;
}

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
  void take(const btCollisionObject* o, float fraction, const btVector3& normal) {
    if (fraction >= m_closestHitFraction) return;
    m_closestHitFraction = fraction;
    m_collisionObject = o;
    m_hitNormalWorld = normal;
    m_hitPointWorld.setInterpolate3(m_rayFromWorld, m_rayToWorld, fraction);
  }
};

// Bullet's ray test against a convex shape is an iterative cast whose error grows with the
// shape: on a ground slab hundreds of metres wide it strays by tens of centimetres or misses
// the slab altogether, which drops a wheel off the ground at random and lets a machine sink.
// So the wheel walks the broadphase itself and takes boxes (alone or in a compound) exactly;
// other shapes go to Bullet's test.
struct WheelRayScan : btBroadphaseRayCallback {
  WheelRayScan(WheelRay& ray) : ray(ray) {
    const btVector3 d = ray.m_rayToWorld - ray.m_rayFromWorld;
    const btVector3 dir = d.normalized();
    for (int i = 0; i < 3; ++i) {
      m_rayDirectionInverse[i] = dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
    }
    m_lambda_max = dir.dot(d);
  }
  bool process(const btBroadphaseProxy* proxy) override {
    auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
    if (!ray.needsCollision(o->getBroadphaseHandle())) return true;
    test(o, o->getCollisionShape(), o->getWorldTransform());
    return true;
  }
  void test(btCollisionObject* o, const btCollisionShape* shape, const btTransform& xf) {
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const auto* box = static_cast<const btBoxShape*>(shape);
      float fraction = 0.0f;
      btVector3 normal;
      if (RayIntoBox(ray.m_rayFromWorld, ray.m_rayToWorld, xf, box->getHalfExtentsWithMargin(),
                     &fraction, &normal))
        ray.take(o, fraction, normal);
      return;
    }
    if (shape->getShapeType() == COMPOUND_SHAPE_PROXYTYPE) {
      const auto* c = static_cast<const btCompoundShape*>(shape);
      for (int i = 0; i < c->getNumChildShapes(); ++i)
        test(o, c->getChildShape(i), xf * c->getChildTransform(i));
      return;
    }
    btTransform a, b;
    a.setIdentity();
    b.setIdentity();
    a.setOrigin(ray.m_rayFromWorld);
    b.setOrigin(ray.m_rayToWorld);
    btCollisionWorld::rayTestSingle(a, b, o, shape, xf, ray);
  }
  WheelRay& ray;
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
  WheelRayScan scan(ray);
  world.getBroadphase()->rayTest(from, to, scan);
  if (!ray.hasHit()) return false;
  hitDistance_ = ray.m_closestHitFraction * reach;
  hitPoint_ = ToGlm(ray.m_hitPointWorld);
  hitNormal_ = glm::normalize(ToGlm(ray.m_hitNormalWorld));
  return true;
}

void WheelCollider::simulate(btDynamicsWorld& world, float dt) {
  suspend(world, dt);
  support(dt);
  measureSupport();
  grip(dt);
  push(false);
  push(true);
}

void WheelCollider::suspend(btDynamicsWorld& world, float dt) {
  namespace wt = wheel_tuning;
  active_ = false;
  if (!body_ || !body_->body_) {
    grounded_ = false;
    return;
  }
  active_ = true;
  btRigidBody& rb = *body_->body_;
  const bool kinematic = body_->kinematic_;
  if (!kinematic && motorTorque != 0.0f) rb.activate(true);
  simulated_ = !kinematic && rb.isActive();
  const bool simulated = simulated_;

  grounded_ = probe(world);
  float compression = 0.0f;
  if (grounded_) {
    const float reachToCentre = hitDistance_ - radius;
    extension_ = std::clamp(reachToCentre, 0.0f, suspensionDistance);
    compression = suspensionDistance - extension_;
    float force = spring * compression;
    const float bump = reachToCentre < 0.0f ? spring * wt::kBumpStopFactor * -reachToCentre : 0.0f;
    if (simulated) {
      // The damper acts on the contact's speed along the normal as it is now, and never by
      // more than would stop it this step: a damper that lags a step pumps energy in.
      const btVector3 rel = ToBt(hitPoint_) - rb.getCenterOfMassPosition();
      const btVector3 n = ToBt(hitNormal_);
      const float closing = -float(rb.getVelocityInLocalPoint(rel).dot(n));
      const float denom = std::max(float(rb.computeImpulseDenominator(ToBt(hitPoint_), n)), 1e-9f);
      // All the body's wheels push from the same state this step: each stops its share.
      const float share = 1.0f / float(std::max(sharing_, 1));
      const float most = std::fabs(closing) / denom / dt * share;
      force += std::clamp(damper * closing, -most, most);
      // The stop is stiff: as a plain spring, one step of it on a landing wheel throws the body
      // back up faster than it came. It stops the approach and then leaves the stop at a
      // bounded speed.
      const float stopping = std::max(0.0f, closing + wt::kBumpStopRecovery * -reachToCentre / dt) /
                             denom / dt * share;
      force += std::min(bump, stopping);
    } else {
      force += bump;
    }
    load_ = std::max(force, 0.0f);
    if (simulated)
      beforeSupport_ =
          ToGlm(rb.getVelocityInLocalPoint(ToBt(hitPoint_) - rb.getCenterOfMassPosition()));
  } else {
    extension_ = suspensionDistance;
    load_ = 0.0f;
    slipRatio_ = slipAngle_ = 0.0f;
  }
}

void WheelCollider::support(float dt) {
  if (!active_ || !grounded_ || !simulated_) return;
  btRigidBody& rb = *body_->body_;
  const btVector3 cp = ToBt(hitPoint_);
  rb.applyImpulse(ToBt(hitNormal_) * (load_ * dt), cp - rb.getCenterOfMassPosition());
}

void WheelCollider::measureSupport() {
  supportMotion_ = Vec3(0.0f);
  if (!active_ || !grounded_ || !simulated_) return;
  const btRigidBody& rb = *body_->body_;
  const btVector3 rel = ToBt(hitPoint_) - rb.getCenterOfMassPosition();
  supportMotion_ = ToGlm(rb.getVelocityInLocalPoint(rel)) - beforeSupport_;
}

void WheelCollider::push(bool holds) {
  if (!pushing_ || !active_ || holding_ != holds) return;
  pushing_ = false;
  body_->body_->applyImpulse(ToBt(pushImpulse_), ToBt(pushAt_));
}

void WheelCollider::grip(float dt) {
  namespace wt = wheel_tuning;
  pushing_ = false;
  if (!active_) return;
  btRigidBody& rb = *body_->body_;
  const bool kinematic = body_->kinematic_;
  const bool simulated = simulated_;
  const float inertia = std::max(0.5f * wheelMass * radius * radius, 1e-3f);
  float tyreImpulse = 0.0f;
  // The motor acts first, so that the tyre takes up within this step the slip the motor makes:
  // a wheel pushing against a wall then stands still instead of showing a step's worth of spin.
  spin_ += motorTorque * dt / inertia;
  const float most = wt::kMaxSurfaceSpeed / std::max(radius, 1e-3f);
  spin_ = std::clamp(spin_, -most, most);
  // What the brake (and the tyre's rolling resistance) can take out of the spin this step.
  const float rolling = wt::kRollingResistance * load_ * radius;
  const float brakeImpulse = (std::max(brakeTorque, 0.0f) + rolling) * dt;
  if (grounded_ && simulated) {
    const btVector3 cp = ToBt(hitPoint_);
    const btVector3 rel = cp - rb.getCenterOfMassPosition();

    const Quat R = ToGlm(rb.getWorldTransform().getRotation());
    const Vec3 axle = R * mountRot_ * AngleAxis(appliedSteerAngle(), kUp) * kRight;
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

    // The tyre's impulse along the wheel that would leave no slip at the end of the step, the
    // brake acting on the wheel in the same step. A heavy machine's wheel is light against its
    // body: taken one after the other, the tyre would spin the braked wheel up from the body's
    // motion and the brake would only slow the wheel, never the machine. So first the wheel is
    // taken as held by its brake (the body stops at the contact); if that needs more than the
    // brake can give, the brake slips at its full torque and wheel and body share the rest.
    const float denomBody = std::max(float(rb.computeImpulseDenominator(cp, ToBt(fwd))), 1e-9f);
    const float wheelDenom = radius * radius / inertia;
    // Held, every wheel of the body that holds works from the same state and the holds go in
    // together (see push()): each takes its share of the body, as if it alone carried a body
    // that much heavier, so that no wheel leads and a parked machine does not slowly turn.
    // A held tyre on a body that something else also carries stops the contact as it moves
    // without this step's suspension pushes (see measureSupport()).
    const Vec3 vh = alsoCarried_ ? vc - supportMotion_ : vc;
    const float hLong = glm::dot(vh, fwd);
    const float shared = float(std::max(sharing_, 1));
    float want = -hLong / (denomBody * shared);                 // held: the contact stops
    const float brakeNeeded = inertia * spin_ - want * radius;  // to keep the wheel still
    holding_ = std::fabs(brakeNeeded) <= brakeImpulse;
    if (!holding_) {
      const float slipping = spin_ - (brakeNeeded > 0 ? 1.0f : -1.0f) * brakeImpulse / inertia;
      want = (slipping * radius - vLong) / (denomBody + wheelDenom);
    }
    const float across = holding_ ? glm::dot(vh, side) : vLat;
    // Grip: up to the peak while the tyre holds, the slip curve's value (never under the
    // sliding grip) once it has to slide.
    const float holdMost = forwardFriction.peakGrip * load_ * dt;
    float longMost = holdMost;
    if (std::fabs(want) > holdMost)
      longMost =
          std::max(forwardFriction.Evaluate(std::fabs(slipRatio_)), forwardFriction.slideGrip) *
          load_ * dt;
    float jx = std::clamp(want, -longMost, longMost);
    const float jyMax =
        std::fabs(across) / (std::max(float(rb.computeImpulseDenominator(cp, ToBt(side))), 1e-9f) *
                             (holding_ ? shared : 1.0f));
    float jy = std::clamp(-sidewaysFriction.Evaluate(std::fabs(slipAngle_)) * load_ * dt *
                              (across >= 0 ? 1.0f : -1.0f),
                          -jyMax, jyMax);
    // Friction circle: together the two cannot exceed what the tyre can give.
    const float nx = jx / std::max(forwardFriction.peakGrip * load_ * dt, 1e-6f);
    const float ny = jy / std::max(sidewaysFriction.peakGrip * load_ * dt, 1e-6f);
    const float m = std::sqrt(nx * nx + ny * ny);
    if (m > 1.0f) {
      jx /= m;
      jy /= m;
    }
    pushImpulse_ = fwd * jx + side * jy;
    pushAt_ = ToGlm(rel);
    pushing_ = true;
    tyreImpulse = jx;
  }

  // Then the tyre's reaction, then the brake, which can stop the wheel but never turn it
  // backwards.
  spin_ -= tyreImpulse * radius / inertia;
  if (!grounded_) spin_ *= std::max(0.0f, 1.0f - wt::kAirSpinDrag * dt);
  const float brakeStep = brakeImpulse / inertia;
  if (std::fabs(spin_) <= brakeStep * (1.0f + 1e-4f))
    spin_ = 0.0f;
  else
    spin_ -= (spin_ > 0 ? 1.0f : -1.0f) * brakeStep;
  if (kinematic) spin_ = 0.0f;
  spinAngle_ = std::fmod(spinAngle_ + spin_ * dt, 2.0f * kPi);
}

void WheelCollider::GetWorldPose(Vec3& position, Quat& rotation) const {
  const Transform& t = transform();
  const Quat bodyRot = body_ ? body_->transform().rotation() : t.rotation();
  position = t.transformPoint(center) - (bodyRot * kUp) * extension_;
  rotation =
      t.rotation() * AngleAxis(appliedSteerAngle(), kUp) * AngleAxis(spinAngle_ * kRad2Deg, kRight);
}

}  // namespace qs
