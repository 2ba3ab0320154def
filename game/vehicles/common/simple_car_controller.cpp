/*
 * Drives a wheeled machine each physics step, either from the player's pedals and steering or from
 * an autopilot that follows a path, and writes motor torque, brake torque and steer angles to its
 * wheel colliders. Both ways share one sequence: latch a direction, pick a gear, turn the pedals
 * into torque or brake, publish fresh speeds, cut the torque on slip or overspeed, then hand
 * everything to applyToAxles. The latch and the gear therefore work with the speeds of the
 * previous step, while the cuts use those of the current one. Start must have run first, since it
 * finds the body and fills the gear tables. axleInfos[0] is taken as the front axle, and the rpm
 * that gears and wheel speed depend on is read from axleInfos[1].
 */
#include "game/vehicles/common/simple_car_controller.h"

#include <cmath>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/vehicles/truck/path_following.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {
namespace {

constexpr float kTwoPi = 6.2831855f;
// Pedal-case constants of the driving model itself (not per machine): the slip beyond which the
// traction cut and the brake release act, the wheel rpm under which the engine is taken to idle,
// the speed under which the direction latch may change.
constexpr float kSlipKmh = 5.0f;
constexpr float kIdleWheelRpm = 15.0f;
constexpr float kLatchKmh = 1.0f;

// Lamps are optional: a machine without one leaves the reference empty and the call does nothing.
void Light(const Ref<MeshRenderer>& lamp, bool on) {
  if (lamp) lamp->setEnabled(on);
}

// Half-to-even rounding to two decimals, as the engine's pitch steps are shown.
float RoundPitch(float p) {
  return std::nearbyint(p * 100.0f) / 100.0f;
}

}  // namespace

void SimpleCarController::Start() {
  m_Rigidbody = gameObject().GetComponent<RigidBody>();
  if (m_Rigidbody) m_Rigidbody->setCenterOfMass(centerOfMassCorrection);
  // One radius serves the whole machine: publishSpeeds applies this front wheel's radius to the
  // rpm of the second axle.
  if (!axleInfos.empty() && axleInfos[0].leftWheel) wheelRadius = axleInfos[0].leftWheel->radius;
  // torqueCurve and gears are indexed by the same selectedGear, so they must keep equal lengths.
  torqueCurve = {1.0f, 0.5f, 0.3f, 0.24f, 0.12f};
  gears = {0.6f, 1.2f, 2.0f, 2.5f, 5.0f};
  finalGearRatio = 3.0f;
  selectedGear = 0;
  findPath();
}

// Does nothing once pathScr is set, so autoDriveStep can call it every step to pick up a pivot
// assigned after Start.
void SimpleCarController::findPath() {
  if (!pathScr && autoSteerPivotTransform)
    pathScr = autoSteerPivotTransform->GetComponent<LookAtPath>();
}

void SimpleCarController::FixedUpdate() {
  // The steps below index axleInfos[0] and axleInfos[1] without checking, so this guard must stay
  // ahead of them.
  if (axleInfos.size() < 2 || !m_Rigidbody) return;
  if (controlled) manualStep();
  // The autopilot switches the trailer and the steering pivot itself, so the step ends before the
  // lines that would park the one and hide the other.
  if (startAutoDrive) {
    autoDriveStep();
    return;
  }
  // The trailer follows the player's pedals only while the player drives its tractor: the keys
  // of whatever machine is in use must not move a parked rig (or the automatic truck's).
  if (trailerScript) {
    trailerScript->controlled = controlled;
    if (!controlled) trailerScript->Park();
  }
  if (autoSteerPivotObj) autoSteerPivotObj->SetActive(false);
}

void SimpleCarController::setBrakeLights(bool on) {
  Light(brakeLightLeft, on);
  Light(brakeLightRight, on);
}

void SimpleCarController::setReverseLights(bool on) {
  Light(reverseLightLeft, on);
  Light(reverseLightRight, on);
}

void SimpleCarController::publishSpeeds() {
  updateSpeedInKmHCar();
  const WheelCollider* w = axleInfos[1].leftWheel.get();
  // Metres per minute from circumference times rpm, then km/h: a 0.5 m wheel at 100 rpm gives
  // about 18.85 km/h.
  wheelKmh = wheelRadius * kTwoPi * (w ? w->rpm() : 0.0f) * 60.0f / 1000.0f;
  // vehicleSpeed is shared by all machines, so one marked autoDriveVehicle must not overwrite the
  // player's figure.
  if (!autoDriveVehicle) GameController::vehicleSpeed = speedInKmH;
  wheelKmh = std::fabs(wheelKmh);
}

// Lets the pitch rise at once but holds back a drop of more than 0.1, so that a brief dip in rpm
// is not heard. With 1.5 held and 0.8 wanted, nine calls still return 1.5 and the tenth returns
// 0.8.
float SimpleCarController::enginePitch(float wanted) {
  float used = wanted;
  if (lastEnginePitch > wanted + 0.1f) {
    if (++zeroSpeedCounter >= 10) {
      lastEnginePitch = wanted;
      zeroSpeedCounter = 0;
    }
    used = lastEnginePitch;
  } else {
    lastEnginePitch = wanted;
  }
  return RoundPitch(used);
}

// Needs publishSpeeds to have run in this step. Wheels more than 5 km/h faster than the body count
// as spinning; losing their torque lets them slow down to it again.
float SimpleCarController::cutTorque(float torque) const {
  if (wheelKmh - speedInKmH > kSlipKmh || speedInKmH > topSpeed()) return 0.0f;
  return torque;
}

void SimpleCarController::applyToAxles(float torque, float frontSteer, float rearSteer,
                                       bool trailerAutodrive) {
  // A body at least 5 km/h faster than its wheels means they are locking, so the brake is let go
  // until they catch up: body 30 and wheels 24 km/h release it, wheels 26 keep it on.
  const bool slidingBody = speedInKmH - wheelKmh >= kSlipKmh;
  const float brake = braking && !slidingBody ? brakeForceLimit : 0.0f;
  setSteeringGeometry(frontSteer, rearSteer);
  bool first = true;
  for (AxleInfo& a : axleInfos) {
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()}) {
      if (!w) continue;
      // Only the first axle takes frontSteer; every later steering axle takes rearSteer, each
      // scaled by its own factor.
      if (a.steering) w->steerAngle = (first ? frontSteer : rearSteer) * a.steerFactor;
      // The traction cut acts on each driven wheel too: one that has lost the ground (lifted
      // against a stack, or on the inside of a tight turn) gets no torque to spin up with.
      if (a.motor)
        w->motorTorque =
            std::fabs(w->surfaceSpeed()) * 3.6f - speedInKmH > kSlipKmh ? 0.0f : torque;
      w->brakeTorque = brake;
      ApplyLocalPositionToVisuals(*w);
    }
    first = false;
    if (trailerAutodrive && trailerScript) {
      trailerScript->controlled = false;
      trailerScript->Autodrive(torque > 0.0f, brake);
    }
  }
}

// Finds the turning centre from the wanted angles, then aims the self-steering axles at it and
// gives each wheel its offsets for the Ackermann correction. Self-steering axles are left out of
// the search because their angle is its result.
void SimpleCarController::setSteeringGeometry(float frontSteer, float rearSteer) {
  // The machine turns about a line across it: through the axles that run straight, or, when
  // every axle steers, where the steered angles say the turning centre lies.
  const Transform& body = transform();
  auto along = [&](const AxleInfo& a) {
    return body.inverseTransformPoint(a.leftWheel->transform().position()).z;
  };
  float straightZ = 0.0f, straight = 0.0f;
  float z1 = 0.0f, z2 = 0.0f, t1 = 0.0f, t2 = 0.0f;
  int steered = 0;
  for (size_t i = 0; i < axleInfos.size(); ++i) {
    const AxleInfo& a = axleInfos[i];
    if (!a.leftWheel) continue;
    if (a.selfSteering) continue;
    const float angle = a.steering ? (i == 0 ? frontSteer : rearSteer) * a.steerFactor : 0.0f;
    // A steering axle held at zero counts as straight, so a machine whose rear steering is off
    // turns about its rear axle.
    if (angle == 0.0f) {
      straightZ += along(a);
      straight += 1.0f;
    } else if (steered++ == 0) {
      z1 = along(a);
      t1 = std::tan(angle * kDeg2Rad);
    } else {
      // With more than two steered axles, the last one overwrites the earlier ones and is paired
      // with the first.
      z2 = along(a);
      t2 = std::tan(angle * kDeg2Rad);
    }
  }
  // An axle at z with its centre X metres across satisfies tan(angle) = (z - lineZ) / X. Two
  // steered axles give two such equations, and removing X leaves lineZ. Axles at z 3 and -3 with
  // tangents 0.2 and -0.2 give lineZ 0 and a centre 15 m to the right. Equal tangents mean
  // parallel wheels and no centre, so known becomes false.
  float lineZ = 0.0f;
  bool known = true;
  if (straight > 0.0f)
    lineZ = straightZ / straight;
  else if (steered >= 2 && std::fabs(t2 - t1) > 1e-4f)
    lineZ = (z1 * t2 - z2 * t1) / (t2 - t1);
  else
    known = false;
  // The turning centre's distance across (m, right +) from the first steered axle; 0: straight.
  float across = 0.0f;
  if (known && steered > 0 && std::fabs(t1) > 1e-4f) across = (z1 - lineZ) / t1;
  for (AxleInfo& a : axleInfos) {
    if (a.selfSteering && a.leftWheel) {
      const float z = along(a);
      // With lineZ -2 and the centre 10 m to the right, an axle at z -4 gets about -11.3 degrees.
      // For a centre 10 m to the left atan2 gives -168.7, which folds to 11.3.
      const float angle = across != 0.0f ? std::atan2(z - lineZ, across) * kRad2Deg : 0.0f;
      // atan2 of a centre to the left comes out beyond 90: fold it back.
      const float folded = angle > 90.0f ? angle - 180.0f : angle < -90.0f ? angle + 180.0f : angle;
      for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()})
        if (w) w->steerAngle = folded;
    }
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()}) {
      if (!w) continue;
      const Vec3 at = body.inverseTransformPoint(w->transform().position());
      // A base of 0 is given to wheels that run straight and to all wheels when no turning centre
      // is known.
      w->ackermannBase = known && (a.steering || a.selfSteering) ? at.z - lineZ : 0.0f;
      w->ackermannTrack = at.x;
    }
  }
}

void SimpleCarController::manualStep() {
  const float w = UniInput::wScale, s = UniInput::sScale;
  if (trailerScript) trailerScript->controlled = true;

  // The direction can change only below 1 km/h; above that the opposite pedal brakes. W wins when
  // both are pressed, and S is cleared so that it does not act in this step.
  if (speedInKmH < kLatchKmh) {
    if (w > 0.0f) {
      movingForward = true;
      UniInput::sScale = 0.0f;
    } else if (s > 0.0f) {
      movingForward = false;
    }
  }
  // Both queries run, so that each sees (and clears) its own release.
  const bool wUp = UniInput::GetKeyUp(UniInput::keycodeW);
  const bool sUp = UniInput::GetKeyUp(UniInput::keycodeS);
  // The coasting case below leaves the lamps alone, so this is where they go out when a pedal is
  // released.
  if (wUp || sUp) setBrakeLights(false);

  selectGear();
  // Read again because the latch above may have cleared sScale.
  const float wNow = UniInput::wScale, sNow = UniInput::sScale;
  float torque = 0.0f;
  const float frontRpm = axleInfos[0].leftWheel ? axleInfos[0].leftWheel->rpm() : 0.0f;
  if (wNow > 0.0f && movingForward) {
    setReverseLights(false);
    if (reverseSound) reverseSound->Stop();
    if (getWheelRpm() < gearLimit(selectedGear))
      torque = maxMotorTorque * torqueCurve[size_t(selectedGear)] * wNow;
    // Clears the shared scale, not wNow, so this step still drives forward.
    if (sNow > 0.0f) UniInput::wScale = 0.0f;
    braking = false;
    setBrakeLights(false);
  } else if (wNow > 0.0f) {
    braking = true;
    brakeForceLimit = brakeForce;
    setBrakeLights(true);
  } else if (sNow <= 0.0f) {
    // No pedal pressed: a share of the full brake slows the machine and holds it at rest, without
    // brake lamps.
    braking = true;
    brakeForceLimit = brakeForce * kHoldingBrakeShare;
  } else if (movingForward) {
    braking = true;
    brakeForceLimit = brakeForce;
    setBrakeLights(true);
  } else {
    setReverseLights(true);
    if (reverseSound && !reverseSound->isPlaying()) reverseSound->Play();
    // Reverse is held to the first gear's limit. The front rpm is signed and negative here, while
    // getWheelRpm is positive when both wheels roll backwards.
    if (frontRpm > -engineCeiling() && getWheelRpm() < gearLimit(0))
      torque = -(maxMotorTorque * torqueCurve[size_t(selectedGear)] * sNow);
    braking = false;
    setBrakeLights(false);
  }

  publishSpeeds();

  const float rpm = getWheelRpm();
  // Runs from 0.8 up to 1.5 at the gear's limit, 1.15 at half of it. Below the idle rpm a pressed
  // pedal alone raises it to 1.0.
  const float wanted = rpm > kIdleWheelRpm            ? 0.8f + 0.7f * rpm / gearLimit(selectedGear)
                       : (wNow > 0.0f || sNow > 0.0f) ? 1.0f
                                                      : 0.8f;
  const float pitch = enginePitch(wanted);
  if (engineSound) {
    engineSound->pitch = pitch;
    if (ptoActive && engineSound->pitch < 1.2f) engineSound->pitch = 0.8f + 0.4f * ptoScale;
  }

  if (UniInput::aDirection == -1)
    UniInput::dScale = 0.0f;
  else if (UniInput::dDirection == -1)
    UniInput::aScale = 0.0f;

  torque = cutTorque(torque);

  const float v = speedInKmH, limit = speedLimitForSteering;
  // Steering narrows with speed: with a limit of 20 km/h, full angle at rest, two thirds at 10 and
  // half from 20 upward. The two branches meet at 0.5, and a limit of 0 takes the second, which
  // avoids dividing by zero.
  const float f = v < limit ? limit / (limit + v) : 0.5f;
  if (UniInput::aScale > 0.0f)
    steering = -maxSteeringAngle * UniInput::aScale * f;
  else if (UniInput::dScale > 0.0f)
    steering = maxSteeringAngle * UniInput::dScale * f;
  else
    steering = MoveTowards(steering, 0.0f, 0.1f);
  // Ends the slow return to centre and also drops commanded angles under half a degree, so the
  // axle then counts as straight in setSteeringGeometry.
  if (steering > -0.5f && steering < 0.5f) steering = 0.0f;
  steeringAngle = steering;

  applyToAxles(torque, steering, GameSceneLoader::rearSteer ? -steering : 0.0f, false);
}

void SimpleCarController::autoDriveStep() {
  findPath();
  if (engineSound) {
    if (!engineSound->isPlaying()) engineSound->Play();
    engineSound->volume = 1.0f;
  }
  if (autoSteerPivotObj) autoSteerPivotObj->SetActive(true);
  // A one-shot request: the path's speed is taken over once, and later changes to it need the flag
  // set again.
  if (targetSpeedChangeEnabled) {
    if (pathScr) targetSpeed = pathScr->speed;
    targetSpeedChangeEnabled = false;
  }

  // Speed bands.
  float gas = 0.0f, brake = 0.0f;
  // At 12 km/h with a target of 20 the gap is 8, so gas is 0.6. Up to 5 km/h above the target
  // neither gas nor brake is set, and the holding brake does the slowing.
  const float v = speedInKmH, t = float(targetSpeed);
  if (v + 10.0f < t)
    gas = 1.0f;
  else if (v + 5.0f < t)
    gas = 0.6f;
  else if (v < t)
    gas = 0.3f;
  else if (v > 0.05f) {
    if (v - 30.0f > t)
      brake = 1.0f;
    else if (v - 20.0f > t)
      brake = 0.8f;
    else if (v - 10.0f > t)
      brake = 0.6f;
    else if (v - 5.0f > t)
      brake = 0.3f;
  } else if (targetSpeed == 0) {
    Log::Debug("Trigger !!!");
    // The autopilot ends once the machine stands at a target of 0. The rest of this step still
    // runs and leaves the holding brake on.
    startAutoDrive = false;
  }

  // Steering bands from the pivot's bearing toward the next point.
  float left = 0.0f, right = 0.0f;
  bool halfTorque = false;
  if (pathScr && pathScr->path && autoSteerPivotTransform) {
    // The bands read the bearing as 0 to 360 degrees, with values just under 360 to the left. A
    // yaw of 352 steers left at 0.3 of the full angle; between 358.5 and 1.5 the wheels stay
    // straight.
    const float y = Yaw(autoSteerPivotTransform->transform().localRotation());
    if (y >= 90.0f && y < 350.0f)
      left = 0.6f;
    else if (y >= 350.0f && y < 355.0f)
      left = 0.3f;
    else if (y >= 355.0f && y < 358.5f)
      left = 0.1f;
    if (y > 40.0f && y < 90.0f) {
      right = 1.0f;
      // A bend this sharp is taken at full right lock, with the drive torque halved below.
      halfTorque = true;
    } else if (y > 10.0f && y < 90.0f) {
      right = 0.6f;
    } else if (y > 5.0f && y < 90.0f) {
      right = 0.3f;
    } else if (y > 1.5f && y < 90.0f) {
      right = 0.1f;
    }
    if (right > 0.0f) left = 0.0f;
  }

  if (speedInKmH < kLatchKmh) {
    if (gas > 0.0f) {
      movingForward = true;
      brake = 0.0f;
    } else if (brake > 0.0f) {
      movingForward = false;
    }
  }
  selectGear();

  float torque = 0.0f;
  const float frontRpm = axleInfos[0].leftWheel ? axleInfos[0].leftWheel->rpm() : 0.0f;
  if (gas > 0.0f && movingForward) {
    setReverseLights(false);
    // Torque is scaled by the gears table here, whereas manualStep uses torqueCurve. Changing
    // gears therefore alters both the autopilot's pull and the shift points.
    if (frontRpm < engineCeiling()) torque = gas * maxMotorTorque * gears[size_t(selectedGear)];
    braking = false;
    setBrakeLights(false);
  } else if (gas > 0.0f) {
    braking = true;
    brakeForceLimit = brakeForce;
    setBrakeLights(true);
  } else if (brake <= 0.0f) {
    braking = true;
    brakeForceLimit = brakeForce * kHoldingBrakeShare;
  } else if (movingForward) {
    braking = true;
    brakeForceLimit = brakeForce;
    setBrakeLights(true);
  } else {
    setReverseLights(true);
    if (frontRpm > -engineCeiling() && getWheelRpm() < gearLimit(0))
      torque = -(brake * maxMotorTorque * gears[size_t(selectedGear)]);
    braking = false;
    setBrakeLights(false);
  }

  publishSpeeds();
  const float rpm = getWheelRpm();
  const float pitch =
      enginePitch(rpm > kIdleWheelRpm ? 0.8f + 0.7f * rpm / gearLimit(selectedGear) : 0.8f);
  if (engineSound) engineSound->pitch = pitch;

  torque = cutTorque(torque);
  steeringAngle = left > 0.0f ? -left * maxSteeringAngle : right * maxSteeringAngle;
  if (UniInput::GetKeyDown(UniInput::keycodeSpace)) braking = !braking;
  applyToAxles(halfTorque ? torque * 0.5f : torque, steeringAngle, -steeringAngle, true);
}

void SimpleCarController::Reset() {
  // Put back, a machine stands parked on its holding brake until it is driven again.
  braking = true;
  brakeForceLimit = brakeForce * kHoldingBrakeShare;
  // Written straight to the wheels because, with both drive flags cleared below, FixedUpdate no
  // longer reaches applyToAxles.
  for (AxleInfo& a : axleInfos)
    for (WheelCollider* w : {a.leftWheel.get(), a.rightWheel.get()})
      if (w) {
        w->motorTorque = 0.0f;
        w->brakeTorque = brakeForceLimit;
      }
  controlled = false;
  startAutoDrive = false;
  // Looked up afresh rather than through m_Rigidbody, so this also works before Start. A kinematic
  // body is left alone.
  if (auto* body = gameObject().GetComponent<RigidBody>(); body && !body->isKinematic()) {
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
  }
}

// Tractor and trailer are frozen together, and UnlockRigidbody must release both, so that neither
// is left simulated against a fixed partner.
void SimpleCarController::LockRigidbody() {
  if (m_Rigidbody) m_Rigidbody->setIsKinematic(true);
  if (trailerScript && trailerScript->trailerRigidbody)
    trailerScript->trailerRigidbody->setIsKinematic(true);
}

void SimpleCarController::UnlockRigidbody() {
  if (m_Rigidbody) m_Rigidbody->setIsKinematic(false);
  if (trailerScript && trailerScript->trailerRigidbody)
    trailerScript->trailerRigidbody->setIsKinematic(false);
}

void SimpleCarController::selectGear() {
  // Spinning wheels would otherwise push the choice into a higher gear. In reverse the last
  // forward gear stays selected.
  if (wheelKmh - speedInKmH >= kSlipKmh || !movingForward) return;
  const float rpm = getWheelRpm();
  // Takes the lowest gear whose limit lies above the rpm. With an engineCeiling of 300 the limits
  // are 60, 120, 200, 250 and 500, so 130 rpm selects index 2. Above the last limit the gear is
  // kept.
  for (int g = 0; g < int(gears.size()); ++g)
    if (gearLimit(g) > rpm) {
      selectedGear = g;
      break;
    }
  if (limitToFirstGear) selectedGear = 0;
}

float SimpleCarController::getWheelRpm() const {
  if (axleInfos.size() < 2) return 0.0f;
  const AxleInfo& a = axleInfos[1];
  const float left = a.leftWheel ? a.leftWheel->rpm() : 0.0f;
  const float right = a.rightWheel ? a.rightWheel->rpm() : left;
  // Multiplying by the left wheel's sign makes the mean positive whichever way the axle rolls, so
  // it compares directly with gearLimit.
  return 0.5f * (left + right) * (left >= 0.0f ? 1.0f : -1.0f);
}

Vec3 SimpleCarController::getCarSpeedVector3() const {
  const RigidBody* body = m_Rigidbody ? m_Rigidbody : gameObject().GetComponent<RigidBody>();
  if (!body) return Vec3(0.0f);
  return transform().inverseTransformDirection(body->velocity());
}

void SimpleCarController::updateSpeedInKmHCar() {
  // Only motion along the machine's own length counts, without sign, so sideways sliding does not
  // register as speed.
  speedInKmH = std::fabs(getCarSpeedVector3().z) * 3.6f;
}

float SimpleCarController::gearLimit(int g) const {
  return gears[size_t(g)] / finalGearRatio * engineCeiling();
}

float SimpleCarController::topSpeed() const {
  // The machine's own top speed stands as it is; anything else written is a stored speed.
  if (storedSpeedFirst <= 0.0f || maxSpeed < storedSpeedFirst || maxSpeed == ownTopSpeed)
    return maxSpeed;
  // Maps a stored speed onto the machine's own scale. With storedSpeedFirst 50, ownTopSpeed 30,
  // gain 0.5 and cap 40, a stored 60 gives 35, while 80 would give 45 and is held to 40.
  return std::min(topSpeedCap, ownTopSpeed + (maxSpeed - storedSpeedFirst) * storedSpeedGain);
}

// Raises the rpm ceiling in proportion to the top speed, which stretches all gear limits with it:
// a maxRpm of 300 becomes 360 when 30 km/h grows to 36.
float SimpleCarController::engineCeiling() const {
  return ownTopSpeed > 0.0f ? maxRpm * topSpeed() / ownTopSpeed : maxRpm;
}

void SimpleCarController::ApplyLocalPositionToVisuals(WheelCollider& wheel) {
  Transform& t = wheel.transform();
  // The wheel's visual must be the collider's first child; a collider without children is skipped.
  if (t.childCount() == 0) return;
  Vec3 p;
  Quat q;
  wheel.GetWorldPose(p, q);
  t.child(0)->setPositionAndRotation(p, q);
}

// pathScr and m_Rigidbody are not passed on here, as findPath and Start look them up.
void SimpleCarController::RemapRefs(const RefRemapper& m) {
  for (AxleInfo& a : axleInfos) {
    m(a.leftWheel);
    m(a.rightWheel);
  }
  m(brakeLightLeft);
  m(brakeLightRight);
  m(reverseLightLeft);
  m(reverseLightRight);
  m(engineSound);
  m(reverseSound);
  m(trailerScript);
  m(autoSteerPivotTransform);
  m(autoSteerPivotObj);
}

}  // namespace qs
