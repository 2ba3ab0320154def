#include "game/vehicles/portal_crane/portal_crane_controller.h"

#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/physics/configurable_joint.h"

namespace qs {

// The lower half of the templates and the last one are never taken for a hanging container.
static int HangingTemplateIndex(int n) {
  return n <= 2 ? n / 2 : Random::Range(n / 2, n - 1);
}

SceneObject* PortalCraneController::InstantiateContainer(
    const std::vector<Ref<SceneObject>>& templates, SceneObject* container) {
  containerConnected = true;
  SceneObject* pivot = spawnPivot ? spawnPivot.get() : &gameObject();
  const Vec3 at = pivot->transform().position();
  const float yaw =
      Yaw(spreaderBody ? spreaderBody->transform().rotation() : pivot->transform().rotation());
  const Quat rot = QuatFromEuler(0, yaw, 0);
  SceneObject* made = nullptr;
  if (container) {
    made = scene().Instantiate(*container, at, rot);
    scene().Destroy(container);
  } else {
    if (templates.empty()) return nullptr;
    const Ref<SceneObject>& t = templates[size_t(HangingTemplateIndex(int(templates.size())))];
    if (!t) return nullptr;
    made = scene().Instantiate(*t, at, rot);
  }
  made->SetActive(true);
  if (auto* joint = made->GetComponent<ConfigurableJoint>()) {
    joint->yMotion = JointMotion::Locked;
    joint->connectedBody = spreaderBody;
  }
  if (auto* body = made->GetComponent<RigidBody>()) {
    body->setUseGravity(false);
    body->setIsKinematic(false);
    body->startAsleep = false;
  }
  containerObject = made;
  return made;
}

void PortalCraneController::InitVehicle() {
  ReturnToStartPose();
  if (containerObject) scene().Destroy(containerObject.get());
  containerObject = nullptr;
  controlEnabled = false;
  containerConnected = false;
  rotateEnabled = false;
}

}  // namespace qs
