// SimpleCarController: the one driving model of every wheeled machine (and the automatic
// truck). It turns the unified input's pedal and steering scales into motor torque, brake
// torque and steer angle on the machine's wheel colliders, once per physics step: a five-gear
// automatic gearbox, a traction cut and a top-speed cut, brake and reversing lamps, the engine
// pitch. A second mode (auto-drive) drives the automatic truck toward a target speed, steered
// by its path follower's pivot.
//
// The equipment on top (spreaders, masts, booms) is each machine's own controller; it reads
// speedInKmH and sets the power-take-off fields, and the sideloader lowers maxMotorTorque.
#pragma once

#include <array>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class WheelCollider;
class RigidBody;
class AudioSource;
class MeshRenderer;
class TrailerController;
class LookAtPath;

struct AxleInfo {
  Ref<WheelCollider> leftWheel;
  Ref<WheelCollider> rightWheel;
  bool motor = false;
  bool steering = false;
  // -1 for a steering axle behind the centre that steers alone (a reachstacker's): its wheels
  // turn against the steering for the machine to turn with it.
  float steerFactor = 1.0f;
  // A trailing axle that steers itself about the turning centre the steered axles set (a
  // sideloader's trailer axles, which would otherwise scrub the machine out of every turn).
  bool selfSteering = false;
};

class SimpleCarController : public ComponentT<SimpleCarController> {
 public:
  // The holding brake (no pedal) as a share of the full brake.
  static constexpr float kHoldingBrakeShare = 0.125f;

  // --- Scene values (set by the scene builder from the machine's driving data) -------------
  std::vector<AxleInfo> axleInfos;  // front to rear; at least two
  float maxMotorTorque = 4000.0f;   // N m at full pedal in gear 0's torque step
  float maxSteeringAngle = 30.0f;   // degrees
  float brakeForce = 20000.0f;      // N m of brake torque per wheel, full brake
  float maxRpm = 600.0f;            // the gear limits' engine-speed ceiling
  float maxSpeed = 40.0f;           // km/h; no torque above it
  // A stored speed upgrade in maxSpeed (the level controller writes it) is read through this
  // machine's map (see topSpeed()); with storedSpeedFirst 0 maxSpeed is the top speed as it is.
  float ownTopSpeed = 40.0f;  // km/h: the top speed maxRpm is set for
  float storedSpeedFirst = 0.0f;
  float storedSpeedGain = 0.0f;
  float topSpeedCap = 40.0f;
  Vec3 centerOfMassCorrection{0.0f};
  Ref<MeshRenderer> brakeLightLeft, brakeLightRight, reverseLightLeft, reverseLightRight;
  Ref<AudioSource> engineSound, reverseSound;  // reverseSound may be absent
  bool limitToFirstGear = false;
  Ref<TrailerController> trailerScript;      // the trailer this tractor pulls, if any
  bool autoDriveVehicle = false;             // the automatic truck: not on the speedometer
  Ref<SceneObject> autoSteerPivotTransform;  // turned toward the next path point
  Ref<SceneObject> autoSteerPivotObj;        // shown only while auto-driving

  // --- State --------------------------------------------------------------------------------
  float brakeForceLimit = 0.0f;
  float steering = 0.0f;       // degrees, manual mode, kept between steps
  float steeringAngle = 0.0f;  // degrees applied this step (steering-wheel visuals read it)
  RigidBody* m_Rigidbody = nullptr;
  bool controlled = false;
  bool braking = false;
  float wheelRadius = 0.5f;
  float wheelKmh = 0.0f;
  float speedLimitForSteering = 20.0f;
  bool movingForward = true;
  float lastEnginePitch = 0.8f;
  bool ptoActive = false;
  float ptoScale = 0.0f;
  int zeroSpeedCounter = 0;
  std::array<float, 5> torqueCurve{1.0f, 0.5f, 0.3f, 0.24f, 0.12f};
  std::array<float, 5> gears{0.6f, 1.2f, 2.0f, 2.5f, 5.0f};
  float finalGearRatio = 3.0f;
  int selectedGear = 0;
  int targetSpeed = 0;  // km/h, auto-drive
  bool targetSpeedChangeEnabled = false;
  bool startAutoDrive = false;
  LookAtPath* pathScr = nullptr;  // on autoSteerPivotTransform's object, found at start
  float speedInKmH = 0.0f;        // always >= 0

  void Start() override;
  void FixedUpdate() override;

  // Motor torque 0 on every wheel; the level controller calls it when it puts machines back.
  // Also clears control and auto-drive and stops the body, so a reset machine stands still.
  void Reset();
  void LockRigidbody();
  void UnlockRigidbody();

  void selectGear();
  float getWheelRpm() const;
  Vec3 getCarSpeedVector3() const;
  void updateSpeedInKmHCar();
  // The gear limit of gear g: gears[g] / finalGearRatio x maxRpm (maxRpm scaled with the top
  // speed, so that the gearbox follows a speed upgrade).
  float gearLimit(int g) const;
  // The top speed in km/h: maxSpeed, or a stored speed upgrade in it mapped onto the machine's
  // own range (the first stored speed is ownTopSpeed, each km/h above it storedSpeedGain km/h
  // more, never above topSpeedCap).
  float topSpeed() const;
  // maxRpm at this top speed.
  float engineCeiling() const;
  // The wheel's visual (the first child of the wheel collider's object) takes the wheel's pose.
  static void ApplyLocalPositionToVisuals(WheelCollider& wheel);

  void RemapRefs(const RefRemapper& m) override;

 private:
  void findPath();
  void manualStep();
  void autoDriveStep();
  void setBrakeLights(bool on);
  void setReverseLights(bool on);
  // speedInKmH, wheelKmh and the speedometer's reading.
  void publishSpeeds();
  // The smoothed engine pitch for a wanted one, rounded as the sound takes it.
  float enginePitch(float wanted);
  // No torque while the wheels spin or above the top speed.
  float cutTorque(float torque) const;
  void applyToAxles(float torque, float frontSteer, float rearSteer, bool trailerAutodrive);
  // Each steered wheel's Ackermann base and track for this step's angles (the straight-running
  // axles move with the rear-steer option).
  void setSteeringGeometry(float frontSteer, float rearSteer);
};

}  // namespace qs
