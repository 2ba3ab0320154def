// The portal crane's controller. So far: the flags the level set-up and the countdown write,
// and the crane starting a level with a container already hanging from its spreader
// (InstantiateContainer); turning, luffing and the automatic sequence join it with the crane.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class PortalCraneController : public MachineControllerT<PortalCraneController> {
 public:
  bool rotateEnabled = false;
  bool startAutoDriveActive = false;
  bool containerConnected = false;
  // Where the automatic sequence sets down the container it lifts from a truck.
  Ref<SceneObject> destination;
  // Where a carried container's centre sits under the spreader, and the spreader's body.
  Ref<SceneObject> spawnPivot;
  Ref<RigidBody> spreaderBody;
  Ref<SceneObject> containerObject;

  // Hangs a container on the spreader and returns it: a copy of `container` when given (which
  // is then destroyed), else a new marked one from the upper half of `templates`.
  SceneObject* InstantiateContainer(const std::vector<Ref<SceneObject>>& templates,
                                    SceneObject* container);
  void InitVehicle() override;

  void RemapRefs(const RefRemapper& m) override {
    MachineController::RemapRefs(m);
    m(destination);
    m(spawnPivot);
    m(spreaderBody);
    m(containerObject);
  }
};

}  // namespace qs
