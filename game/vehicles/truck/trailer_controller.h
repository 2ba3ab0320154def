// A truck's trailer: the pivot containers are set on and the container it carries, its own
// wheels and brakes, and the hitch that joins it to the tractor's fifth wheel (made by the
// scene builder). While its tractor is not auto-driving it counts as controlled and follows the
// player's pedals: a holding brake with no pedal, brakes off while a pedal is down, Space to
// toggle. Its brake lamps show the tractor's brake state.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

class MeshRenderer;

class TrailerController : public MachineControllerT<TrailerController> {
 public:
  // --- Scene values ---
  std::vector<AxleInfo> axleInfos;  // front to rear; at least two
  float maxMotorTorque = 0.0f;      // a trailer has no motor unless an axle says so
  float maxSteeringAngle = 0.0f;
  float brakeForce = 20000.0f;  // N m per wheel, full brake
  float maxRpm = 600.0f;
  Vec3 centerOfMassCorrection{0.0f};
  Ref<MeshRenderer> brakeLightLeft, brakeLightRight;
  Ref<SimpleCarController> truckScript;  // the tractor pulling it

  Ref<SceneObject> containerPivot;  // the child "ContainerPivot"
  Ref<SceneObject> containerObject;
  Ref<RigidBody> trailerRigidbody;

  // --- State ---
  float brakeForceLimit = 0.0f;
  bool controlled = false;
  bool braking = false;
  float speed = 0.0f;     // km/h, >= 0
  float wheelKmh = 0.0f;  // signed
  float wheelRadius = 0.5f;

  void Start() override;
  void FixedUpdate() override;
  // The tractor's auto-drive: while the tractor pulls, the trailer's driven axles help and its
  // brakes are off; otherwise it brakes as the tractor does (`brakeTorque`), so that a laden
  // trailer cannot push its stopping tractor on.
  void Autodrive(bool pulled, float brakeTorque);
  // The tractor is neither driven nor driving itself: the trailer stands on its holding brake.
  void Park();

  // Makes a marked container from the upper half of `templates` at the pivot, riding on the
  // trailer, registered with the level so that a retry clears it.
  SceneObject* InstantiateContainer(const std::vector<Ref<SceneObject>>& templates);
  void DestroyContainer();
  void InitVehicle() override;

  void RemapRefs(const RefRemapper& m) override;
};

}  // namespace qs
