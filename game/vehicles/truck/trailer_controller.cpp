/*
 * Drives a trailer's wheels in one of three ways and makes or removes the container it carries.
 * With controlled set, FixedUpdate turns the pedal scales into torque, steering and brake on each
 * physics step. With it clear, FixedUpdate only refreshes speed and leaves the wheels alone, so
 * what Autodrive or Park wrote to them stays in force. The braking flag and brakeForceLimit are
 * shared between these paths.
 */
#include "game/vehicles/truck/trailer_controller.h"

#include <cmath>

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"

namespace qs {
namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kSlipKmh = 5.0f;
// The motor torque a driven trailer axle gets while its tractor drives itself.
constexpr float kAutodriveTorque = 200.0f;

}  // namespace

void TrailerController::Start() {
  if (!trailerRigidbody) trailerRigidbody = gameObject().GetComponent<RigidBody>();
  if (trailerRigidbody) trailerRigidbody->setCenterOfMass(centerOfMassCorrection);
  if (!axleInfos.empty() && axleInfos[0].leftWheel) wheelRadius = axleInfos[0].leftWheel->radius;
  initialRotation = transform().rotation();
}

void TrailerController::FixedUpdate() {
  // The speed is kept up while the tractor drives itself too: the trailer's parking place
  // reads it to tell a standing trailer from one driving off.
  if (trailerRigidbody)
    speed = std::fabs(transform().inverseTransformDirection(trailerRigidbody->velocity()).z) * 3.6f;
  // The code below indexes the first two axles directly, so a shorter list must stop here.
  if (!controlled || axleInfos.size() < 2 || !trailerRigidbody) return;
  // The ramps start on the press and release events.
  for (int k : {UniInput::keycodeW, UniInput::keycodeS, UniInput::keycodeA, UniInput::keycodeD}) {
    UniInput::GetKeyDown(k);
    UniInput::GetKeyUp(k);
  }
  const bool tractorBraking = truckScript && truckScript->braking;
  if (brakeLightLeft) brakeLightLeft->setEnabled(tractorBraking);
  if (brakeLightRight) brakeLightRight->setEnabled(tractorBraking);

  const float frontRpm = axleInfos[0].leftWheel ? axleInfos[0].leftWheel->rpm() : 0.0f;
  float torque = 0.0f;
  if (UniInput::wScale > 0.0f) {
    // At maxRpm the torque drops to zero but the brakes stay off, so the trailer rolls on instead
    // of being held back.
    if (frontRpm < maxRpm) torque = maxMotorTorque * UniInput::wScale;
    braking = false;
  } else if (UniInput::sScale > 0.0f) {
    if (frontRpm > -maxRpm) torque = -(maxMotorTorque * UniInput::sScale);
    braking = false;
  } else {
    braking = true;
    brakeForceLimit = brakeForce * SimpleCarController::kHoldingBrakeShare;
  }
  const WheelCollider* second = axleInfos[1].leftWheel.get();
  // Metres per turn times turns per minute, taken to km/h: a 0.5 m radius at 100 rpm gives 314 m a
  // minute, about 18.8 km/h.
  wheelKmh = wheelRadius * kTwoPi * (second ? second->rpm() : 0.0f) * 60.0f / 1000.0f;

  float steer = 0.0f;
  if (UniInput::aScale > 0.0f)
    steer = -maxSteeringAngle * UniInput::aScale;
  else if (UniInput::dScale > 0.0f)
    steer = maxSteeringAngle * UniInput::dScale;
  if (UniInput::GetKeyDown(UniInput::keycodeSpace)) braking = !braking;

  // Rolling forward, the brake lets go once the wheels lag the body by 5 km/h, so they can spin up
  // again: at 20 km/h it holds with the wheels at 16 and releases with them at 14.
  const float brake = braking && speed - wheelKmh < kSlipKmh ? brakeForceLimit : 0.0f;
  bool first = true;
  for (AxleInfo& a : axleInfos) {
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()}) {
      if (!w) continue;
      // Steered axles behind the first turn the opposite way, which tightens the curve.
      if (a.steering) w->steerAngle = first ? steer : -steer;
      if (a.motor) w->motorTorque = torque;
      w->brakeTorque = brake;
      SimpleCarController::ApplyLocalPositionToVisuals(*w);
    }
    first = false;
  }
}

// Sets the brake torque as given, without the slip test or brakeForceLimit. The braking flag is
// set only when the trailer is not pulled and some brake torque is asked for.
void TrailerController::Autodrive(bool pulled, float brakeTorque) {
  braking = !pulled && brakeTorque > 0.0f;
  for (AxleInfo& a : axleInfos)
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()}) {
      if (!w) continue;
      if (a.motor) w->motorTorque = pulled ? kAutodriveTorque : 0.0f;
      w->brakeTorque = pulled ? 0.0f : brakeTorque;
      SimpleCarController::ApplyLocalPositionToVisuals(*w);
    }
}

void TrailerController::Park() {
  braking = true;
  brakeForceLimit = brakeForce * SimpleCarController::kHoldingBrakeShare;
  for (AxleInfo& a : axleInfos)
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()}) {
      if (!w) continue;
      w->motorTorque = 0.0f;
      w->brakeTorque = brakeForceLimit;
    }
}

SceneObject* TrailerController::InstantiateContainer(
    const std::vector<Ref<SceneObject>>& templates) {
  const int n = int(templates.size());
  if (n == 0) return nullptr;
  // One template gives index 0 and two give index 1; longer lists draw at random from n / 2 up, so
  // five start at index 2.
  const int index = n <= 2 ? n / 2 : Random::Range(n / 2, n - 1);
  const Ref<SceneObject>& t = templates[size_t(index)];
  if (!t) return nullptr;
  SceneObject* pivot = containerPivot ? containerPivot.get() : &gameObject();
  const Vec3 at = pivot->transform().position();
  // Only the pivot's yaw is passed on, so the box starts level even if the trailer is tilted.
  SceneObject* made =
      scene().Instantiate(*t, at, QuatFromEuler(0, Yaw(pivot->transform().rotation()), 0));
  made->SetActive(true);
  if (gameRoot) gameRoot->AddReference(made);
  containerObject = made;
  if (auto* joint = made->GetComponent<ConfigurableJoint>()) {
    // Locking the joint's y motion against the trailer's body keeps the box from lifting off or
    // sinking along that axis.
    joint->yMotion = JointMotion::Locked;
    joint->connectedBody = trailerRigidbody;
  }
  if (auto* body = made->GetComponent<RigidBody>()) {
    // The box must be a moving, waking body to be carried along by the trailer.
    body->setIsKinematic(false);
    body->startAsleep = false;
  }
  return made;
}

void TrailerController::DestroyContainer() {
  if (containerObject) scene().Destroy(containerObject.get());
  containerObject = nullptr;
}

void TrailerController::InitVehicle() {
  ReturnToStartPose();
  for (AxleInfo& a : axleInfos)
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()})
      if (w) w->motorTorque = 0.0f;
  // The container is only forgotten here, not destroyed: it was registered with the level when
  // made, and the level clears it.
  containerObject = nullptr;
}

void TrailerController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  for (AxleInfo& a : axleInfos) {
    m(a.leftWheel);
    m(a.rightWheel);
  }
  m(brakeLightLeft);
  m(brakeLightRight);
  m(truckScript);
  m(containerPivot);
  m(containerObject);
  m(trailerRigidbody);
}

}  // namespace qs
