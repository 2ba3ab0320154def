// WheelCollider: a suspension ray with spring and damper and a slip-based tyre, on its own
// object under a vehicle body.
//
// The top of the suspension travel is the object's position moved by `center` (in the object's
// frame, as a hub is mounted under its spring); the wheel centre hangs up to suspensionDistance
// below it along the body's down axis. Tyre forces come from the slip ratio
// (wheel surface speed against ground speed along the wheel) and the slip angle, each through
// a peaked curve, limited together by a friction circle. The spin of the wheel is integrated
// state driven by motor torque, brake torque and the tyre's reaction, so a wheel can spin
// (surface faster than the ground) or lock (slower). Run before each Bullet step; every force
// is clamped to what would just cancel the slip this step, which keeps heavy machines stable at
// 50 Hz and lets a braked vehicle stand still on a slope. The bump stop gives no more than stops
// the wheel's approach and lifts it out of the stop gently, so a hard landing cannot launch the
// body; rolling resistance slows a coasting wheel; a tyre's surface speed is bounded by its
// rating, so a driven wheel in the air cannot spin up without end.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

class btDynamicsWorld;

namespace qs {

class RigidBody;
class PhysicsWorld;

// Tyre grip along one direction: friction grows with slip up to a peak, then falls to a sliding
// value at three times the peak slip.
struct TyreCurve {
  float peakSlip;   // slip ratio (longitudinal) or slip angle in degrees (lateral) at the peak
  float peakGrip;   // friction coefficient at the peak
  float slideGrip;  // friction coefficient when sliding
  float Evaluate(float slip) const;  // slip >= 0
};

class WheelCollider : public ComponentT<WheelCollider> {
 public:
  WheelCollider();
  WheelCollider(const WheelCollider& o);
  ~WheelCollider() override;

  // Geometry and tuning (see wheel_tuning.h for values that suit our machines).
  float radius = 0.5f;
  float wheelMass = 50.0f;          // kg, for the spin inertia of a solid disc
  float suspensionDistance = 0.3f;  // m of travel
  Vec3 center{0.0f};                // top of the travel, from the object, in its frame
  float spring = 35000.0f;          // N/m
  float damper = 4500.0f;           // N s/m
  TyreCurve forwardFriction;
  TyreCurve sidewaysFriction;

  // Inputs.
  float motorTorque = 0.0f;  // N m, positive drives forward
  float brakeTorque = 0.0f;  // N m, >= 0
  float steerAngle = 0.0f;   // degrees about the body's up axis, positive turns right
  // Steering geometry (Ackermann): with a base, steerAngle is the angle of a wheel at the
  // axle's middle, and this wheel turns about the same centre: more on the inside of the turn,
  // less on the outside. Base: signed distance (m, forward +) from the line the machine turns
  // about (its straight-running axles) to this axle; track: the wheel's offset from the
  // machine's middle (m, right +). A base of 0 turns the wheel by steerAngle as it stands.
  float ackermannBase = 0.0f;
  float ackermannTrack = 0.0f;
  // The angle this wheel actually stands at, degrees.
  float appliedSteerAngle() const;

  // Outputs.
  float rpm() const { return spin_ * 60.0f / (2.0f * kPi); }
  bool isGrounded() const { return grounded_; }
  // Suspension force of the last step (N).
  float load() const { return load_; }
  // Slip of the last step: ratio along the wheel, angle in degrees.
  float slipRatio() const { return slipRatio_; }
  float slipAngle() const { return slipAngle_; }
  // Surface speed of the wheel (m/s, signed like rpm).
  float surfaceSpeed() const { return spin_ * radius; }
  void GetWorldPose(Vec3& position, Quat& rotation) const;
  RigidBody* attachedRigidbody() const { return body_; }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  void prepare();  // reads the mount from the transforms before a step
  // One step: suspend (probe and suspension force), support (the suspension's push on the
  // body), grip (tyre and wheel spin), push (the tyre's push on the body). The world runs each
  // phase over all wheels before the next, so that every wheel works from the same state and
  // none leads: taken wheel by wheel, the pushes of the wheels still to come roll the body for
  // a moment, and the tyres' answer to that passing roll walks a heavy machine sideways at rest
  // or slowly turns it.
  void simulate(btDynamicsWorld& world, float dt);
  void suspend(btDynamicsWorld& world, float dt);
  void support(float dt);
  // The suspension's pushes balance the body's weight against what else carries it (a hitch,
  // a joint), but that acts only in Bullet's solve, after the tyres. Taken
  // alone the pushes pitch the body for a moment; a held tyre that answered that passing pitch
  // would push the machine along by what the hitch then takes back, every step, and a braked
  // rig would slide on at a steady pace. So once every wheel has pushed, each notes what the
  // pushes did at its contact, and a held tyre on such a body leaves that out. A body that its
  // wheels alone carry keeps answering its pitch at once: there it is the body's own.
  void measureSupport();
  void grip(float dt);
  // The tyre's push worked out by grip: a rolling or sliding tyre's at once, after its grip;
  // the held tyres' (holds) together once every wheel has gripped.
  void push(bool holds);
  bool probe(btDynamicsWorld& world);

  PhysicsWorld* world_ = nullptr;
  RigidBody* body_ = nullptr;
  Vec3 mountLocal_{0.0f};  // in the body object's frame
  Quat mountRot_{1, 0, 0, 0};
  float spin_ = 0.0f;       // rad/s
  float spinAngle_ = 0.0f;  // rad, for the pose
  float extension_ = 0.0f;  // current suspension extension, 0..suspensionDistance
  bool grounded_ = false;
  bool active_ = false;       // on a body this step
  int sharing_ = 1;           // wheels on the same body: each takes its share of stopping it
  bool alsoCarried_ = false;  // a joint in Bullet's solve carries the body too
  bool pushing_ = false;
  bool holding_ = false;  // the brake holds the wheel and the tyre holds the ground
  Vec3 pushImpulse_{0.0f}, pushAt_{0.0f};  // world impulse, at this offset from the centre
  Vec3 beforeSupport_{0.0f};  // the contact's velocity before the suspension pushes of a step
  Vec3 supportMotion_{0.0f};  // and what those pushes added to it
  bool simulated_ = false;    // on an awake dynamic body this step
  float load_ = 0.0f;
  float slipRatio_ = 0.0f;
  float slipAngle_ = 0.0f;
  // Contact found by the probe.
  Vec3 hitPoint_{0.0f};
  Vec3 hitNormal_{0, 1, 0};
  float hitDistance_ = 0.0f;
};

}  // namespace qs
