#include "game/vehicles/truck/trailer_controller.h"

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"
#include "game/flow/game_controller.h"

namespace qs {

SceneObject* TrailerController::InstantiateContainer(
    const std::vector<Ref<SceneObject>>& templates) {
  const int n = int(templates.size());
  if (n == 0) return nullptr;
  const int index = n <= 2 ? n / 2 : Random::Range(n / 2, n - 1);
  const Ref<SceneObject>& t = templates[size_t(index)];
  if (!t) return nullptr;
  SceneObject* pivot = containerPivot ? containerPivot.get() : &gameObject();
  const Vec3 at = pivot->transform().position();
  SceneObject* made =
      scene().Instantiate(*t, at, QuatFromEuler(0, Yaw(pivot->transform().rotation()), 0));
  made->SetActive(true);
  if (gameRoot) gameRoot->AddReference(made);
  containerObject = made;
  if (auto* joint = made->GetComponent<ConfigurableJoint>()) {
    joint->yMotion = JointMotion::Locked;
    joint->connectedBody = trailerRigidbody;
  }
  if (auto* body = made->GetComponent<RigidBody>()) {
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
  containerObject = nullptr;
}

}  // namespace qs
