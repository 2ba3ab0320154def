// Puts the wheeled machines on their wheels: each model's body becomes dynamic with its centre
// of mass from the driving data, a wheel collider goes on each wheel anchor with a spring that
// carries the share of the weight that wheel takes at rest (so the machine stands as built),
// the axles are listed for the driving model, and the trailers hang on their tractors' fifth
// wheels by a hitch.
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/audio/audio_source.h"
#include "engine/audio/clip_synth.h"
#include "engine/core/scene.h"
#include "engine/physics/hitch_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_tuning.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/game_controller.h"
#include "game/vehicles/common/driving_data.h"
#include "game/vehicles/common/machine_setup.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {
namespace {

// The share of the weight each wheel carries at rest: even shares, tilted fore and aft so that
// their centre falls under the centre of mass (the least tilt that does it), and never less
// than a fifth of an even share, so that no spring is left slack.
std::vector<float> WheelShares(const std::vector<ModelWheel>& wheels, float comZ) {
  const size_t n = wheels.size();
  std::vector<float> shares(n, 1.0f / float(n));
  float mean = 0.0f;
  for (const ModelWheel& w : wheels) mean += w.anchor->transform().localPosition().z;
  mean /= float(n);
  float spread = 0.0f;
  for (const ModelWheel& w : wheels) {
    const float d = w.anchor->transform().localPosition().z - mean;
    spread += d * d;
  }
  float sum = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    const float d = wheels[i].anchor->transform().localPosition().z - mean;
    if (spread > 1e-6f) shares[i] += d * (comZ - mean) / spread;
    shares[i] = std::max(shares[i], 0.2f / float(n));
    sum += shares[i];
  }
  for (float& s : shares) s /= sum;
  return shares;
}

// Wheel colliders on the model's wheel anchors, their springs sized for `mass` (kg carried by
// the wheels at rest); returns them in the model's order. `evenShares`: a tandem group that
// carries its load alike on every wheel (a semitrailer's, whose nose rests on the kingpin).
std::vector<WheelCollider*> AddWheels(const MachineModel& model, float mass, float comZ,
                                      const WheelSetup& setup, bool evenShares = false) {
  std::vector<WheelCollider*> out;
  if (model.wheels.empty()) return out;
  const std::vector<float> shares =
      evenShares ? std::vector<float>(model.wheels.size(), 1.0f / float(model.wheels.size()))
                 : WheelShares(model.wheels, comZ);
  for (size_t i = 0; i < model.wheels.size(); ++i) {
    const ModelWheel& mw = model.wheels[i];
    auto* w = mw.anchor->AddComponent<WheelCollider>();
    const float carried = mass * shares[i];  // kg on this wheel
    w->radius = mw.radius;
    w->wheelMass = setup.wheelMass;
    w->suspensionDistance = setup.travel;
    w->spring = carried * wheel_tuning::kGravity / (setup.sag * setup.travel);
    w->damper = 2.0f * setup.dampingRatio * std::sqrt(w->spring * carried);
    // The spring's top stands above the anchor by the travel left at rest, so the wheel sits at
    // its anchor when the machine stands.
    w->center = Vec3(0.0f, setup.travel * (1.0f - setup.sag), 0.0f);
    out.push_back(w);
  }
  return out;
}

// The model's axles front to rear, left and right wheel of each.
std::vector<AxleInfo> Axles(const MachineModel& model, const std::vector<WheelCollider*>& wheels) {
  std::map<int, AxleInfo> byAxle;
  for (size_t i = 0; i < model.wheels.size(); ++i) {
    const ModelWheel& mw = model.wheels[i];
    AxleInfo& a = byAxle[mw.axle];
    (mw.left ? a.leftWheel : a.rightWheel) = wheels[i];
    a.motor = a.motor || mw.drive;
    a.steering = a.steering || mw.steer;
  }
  std::vector<AxleInfo> out;
  for (auto& [index, a] : byAxle) {
    if (!a.leftWheel) a.leftWheel = a.rightWheel;
    if (!a.rightWheel) a.rightWheel = a.leftWheel;
    out.push_back(a);
  }
  return out;
}

MeshRenderer* Lamp(const MachineModel& model, const char* part) {
  SceneObject* o = model.part(part);
  MeshRenderer* r = o ? o->GetComponent<MeshRenderer>() : nullptr;
  if (r) r->setEnabled(false);
  return r;
}

RigidBody* MakeDynamic(const MachineModel& model, const Vec3& com) {
  RigidBody* body = model.root ? model.root->GetComponent<RigidBody>() : nullptr;
  if (!body) return nullptr;
  body->setIsKinematic(false);
  body->setCenterOfMass(com);
  return body;
}

}  // namespace

void SetUpWheeledMachine(const MachineModel& model, SimpleCarController& car,
                         const MachineDriving& d, int vehicleIndex, AudioSource* engine) {
  const Vec3 com(0.0f, d.centerOfMassHeight, d.centerOfMassZ);
  RigidBody* body = MakeDynamic(model, com);
  if (!body) return;
  const std::vector<WheelCollider*> wheels = AddWheels(model, body->mass(), com.z, d.wheels);
  car.axleInfos = Axles(model, wheels);
  // A reachstacker steers with its rear axle alone. Listed first, it steers whatever the
  // rear-steer option says, and its wheels turn the other way round: a rear axle turned left
  // turns the machine right.
  if (vehicleIndex == kReachstacker && car.axleInfos.size() == 2 && !car.axleInfos[0].steering &&
      car.axleInfos[1].steering) {
    std::swap(car.axleInfos[0], car.axleInfos[1]);
    car.axleInfos[0].steerFactor = -1.0f;
  }
  // On an RTG the two wheels of a steering bogie stand 1.85 m apart on one equaliser: only the
  // leading pair steers, the other trails it.
  if (vehicleIndex == kRtgCrane)
    for (size_t i = 1; i < car.axleInfos.size(); ++i)
      if (car.axleInfos[i - 1].steering) car.axleInfos[i].steering = false;
  // A sideloader is one rigid body here, though the real one is a tractor and a semitrailer:
  // its trailer axles, far behind the drive tandem, steer themselves about the turning centre,
  // as forced-steering trailer axles do, or they would scrub it straight on.
  if (vehicleIndex == kSideloader) {
    size_t lastDriven = 0;
    for (size_t i = 0; i < car.axleInfos.size(); ++i)
      if (car.axleInfos[i].motor) lastDriven = i;
    for (size_t i = lastDriven + 1; i < car.axleInfos.size(); ++i)
      if (!car.axleInfos[i].steering) car.axleInfos[i].selfSteering = true;
  }
  car.maxMotorTorque = d.maxMotorTorque;
  car.maxSteeringAngle = d.maxSteeringAngle;
  car.brakeForce = d.brakeForce;
  car.maxRpm = d.maxRpm;
  car.maxSpeed = d.maxSpeed;
  car.ownTopSpeed = d.maxSpeed;
  car.storedSpeedFirst = d.storedSpeedFirst;
  car.storedSpeedGain = d.storedSpeedGain;
  car.topSpeedCap = d.topSpeedCap;
  car.speedLimitForSteering = d.speedLimitForSteering;
  car.limitToFirstGear = d.limitToFirstGear;
  car.centerOfMassCorrection = com;
  car.m_Rigidbody = body;
  car.brakeLightLeft = Lamp(model, "brakeLightLeft");
  car.brakeLightRight = Lamp(model, "brakeLightRight");
  car.reverseLightLeft = Lamp(model, "reverseLightLeft");
  car.reverseLightRight = Lamp(model, "reverseLightRight");
  car.engineSound = engine;
  // A machine starts parked: until it is first driven its wheels hold on the holding brake.
  car.brakeForceLimit = d.brakeForce * SimpleCarController::kHoldingBrakeShare;
  car.braking = true;
  for (WheelCollider* w : wheels) w->brakeTorque = car.brakeForceLimit;
}

void SetUpTrailerDriving(const MachineModel& model, TrailerController& trailer,
                         SimpleCarController& truck, const MachineModel& truckModel,
                         const TrailerDriving& d) {
  const Vec3 com(0.0f, d.centerOfMassHeight, d.centerOfMassZ);
  RigidBody* body = MakeDynamic(model, com);
  if (!body) return;
  // The nose rests on the fifth wheel: the axles carry the weight less the kingpin's share,
  // which the lever from the kingpin over the centre of mass to the axles gives.
  float carried = body->mass();
  if (const SceneObject* pin = model.part("kingpin"); pin && !model.wheels.empty()) {
    const float pinZ = model.root->transform().inverseTransformPoint(pin->transform().position()).z;
    float axleZ = 0.0f;
    for (const ModelWheel& w : model.wheels) axleZ += w.anchor->transform().localPosition().z;
    axleZ /= float(model.wheels.size());
    if (pinZ - axleZ > 0.5f) carried *= std::clamp((pinZ - com.z) / (pinZ - axleZ), 0.2f, 1.0f);
  }
  const std::vector<WheelCollider*> wheels = AddWheels(model, carried, com.z, d.wheels, true);
  trailer.axleInfos = Axles(model, wheels);
  trailer.maxMotorTorque = 0.0f;
  trailer.maxSteeringAngle = 0.0f;
  trailer.brakeForce = d.brakeForce;
  trailer.maxRpm = d.maxRpm;
  trailer.centerOfMassCorrection = com;
  trailer.trailerRigidbody = body;
  trailer.brakeLightLeft = Lamp(model, "brakeLightLeft");
  trailer.brakeLightRight = Lamp(model, "brakeLightRight");
  trailer.truckScript = &truck;
  trailer.brakeForceLimit = d.brakeForce * SimpleCarController::kHoldingBrakeShare;
  trailer.braking = true;
  for (WheelCollider* w : wheels) w->brakeTorque = trailer.brakeForceLimit;
  truck.trailerScript = &trailer;

  auto* hitch = model.root->AddComponent<HitchJoint>();
  hitch->connectedBody = truckModel.root->GetComponent<RigidBody>();
  hitch->anchor = model.part("kingpin");
  hitch->connectedAnchor = truckModel.part("fifthWheel");
  hitch->yawLimit = d.hitchYaw;
  hitch->pitchLimit = d.hitchPitch;
  hitch->rollLimit = d.hitchRoll;
}

void SetUpDriving(Scene&, GameController& gc, const LevelMachineModels& models,
                  const MachineDimensions&) {
  const DrivingData& data = SharedDrivingData();
  for (const MachineInfo& m : kMachines) {
    if (!m.wheeled) continue;
    VehicleSlot& slot = gc.vehicles[size_t(m.index)];
    const MachineDriving* d = data.ForVehicle(m.index);
    if (!slot.driving || !d) continue;
    SetUpWheeledMachine(models.machines[size_t(m.index)], *slot.driving, *d, m.index,
                        slot.audioSource.get());
  }
  SimpleCarController* truck = gc.vehicles[size_t(kPortTruck)].driving.get();
  if (truck && gc.trailerController)
    SetUpTrailerDriving(models.trailer, *gc.trailerController, *truck,
                        models.machines[size_t(kPortTruck)], data.trailer);

  if (SimpleCarController* autoTruck = gc.truckAutoController.get()) {
    AudioSource* engine = autoTruck->gameObject().GetComponent<AudioSource>();
    if (!engine) {
      engine = autoTruck->gameObject().AddComponent<AudioSource>();
      engine->clip = StandardClips().engineLoop;
      engine->loop = true;
    }
    SetUpWheeledMachine(models.autoTruck, *autoTruck, data.truck, kPortTruck, engine);
    autoTruck->autoDriveVehicle = true;
    if (gc.trailerAutoController)
      SetUpTrailerDriving(models.autoTrailer, *gc.trailerAutoController, *autoTruck,
                          models.autoTruck, data.trailer);
  }
}

}  // namespace qs
