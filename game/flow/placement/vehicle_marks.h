// Two marks that square a vehicle up on a stop position, and a plain pick-up for a box.
//
// VehicleStopCenteringScript snaps the sideloader truck, once per entry, onto the mark's x and
// z as soon as it runs slowly along the world's z axis, turned to one of the two headings
// along the line. VehicleCube does the same for any "Vehicle" inside it when space is
// pressed. ContainerTrigger hangs its box under a spreader body that touches it and lets go
// on the x key.
#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace qs {

class RigidBody;
class SimpleCarController;

class VehicleStopCenteringScript : public ComponentT<VehicleStopCenteringScript> {
 public:
  // The truck's heading on the mark: along the line one way or the other.
  static constexpr float kHeadingPositive = 179.999f, kHeadingOther = 0.0f;
  // Snapped while its speed along world z lies strictly inside this (m/s).
  static constexpr float kSnapSpeed = 0.5f;

  Ref<SceneObject> vehicleTarget;
  Ref<RigidBody> vehicleRigidbody;

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override {
    m(vehicleTarget);
    m(vehicleRigidbody);
  }
};

class VehicleCube : public ComponentT<VehicleCube> {
 public:
  static constexpr int kSnapKey = 32;  // space

  Ref<SceneObject> enteredObject;
  bool objectInside = false;
  Ref<SimpleCarController> vehicleController;
  Ref<RigidBody> vehicleRigidbody;
  Transform* VehicleCubeTrans = nullptr;  // its own transform
  Ref<SceneObject> enteredObjectTrans;

  void Start() override;
  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void OnTriggerExit(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override {
    m(enteredObject);
    m(vehicleController);
    m(vehicleRigidbody);
    m(VehicleCubeTrans);
    m(enteredObjectTrans);
  }
};

class ContainerTrigger : public ComponentT<ContainerTrigger> {
 public:
  static constexpr float kHangBelow = 1.7f;  // the box's centre under the spreader body
  static constexpr int kReleaseKey = 120;    // x

  bool parented = false;
  Ref<SceneObject> vehicleObj;

  void Update() override;
  void OnTriggerEnter(Collider& other) override;
  void RemapRefs(const RefRemapper& m) override { m(vehicleObj); }
};

}  // namespace qs
