// A truck's trailer: the pivot containers are set on and the container it carries. Its wheels
// and brakes join it with the truck itself.
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/vehicles/common/machine_controller.h"

namespace qs {

class TrailerController : public MachineControllerT<TrailerController> {
 public:
  Ref<SceneObject> containerPivot;  // the child "ContainerPivot"
  Ref<SceneObject> containerObject;
  Ref<RigidBody> trailerRigidbody;

  // Makes a marked container from the upper half of `templates` at the pivot, riding on the
  // trailer, registered with the level so that a retry clears it.
  SceneObject* InstantiateContainer(const std::vector<Ref<SceneObject>>& templates);
  void DestroyContainer();
  void InitVehicle() override;

  void RemapRefs(const RefRemapper& m) override {
    MachineController::RemapRefs(m);
    m(containerPivot);
    m(containerObject);
    m(trailerRigidbody);
  }
};

}  // namespace qs
