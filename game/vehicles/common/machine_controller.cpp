/*
 * Puts a machine back at its stored start pose and, if its body is simulated, at rest.
 */
#include "game/vehicles/common/machine_controller.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"

namespace qs {

void MachineController::RemapRefs(const RefRemapper& m) {
  m(gameRoot);
}

void MachineController::InitVehicle() {
  ReturnToStartPose();
}

void MachineController::ReturnToStartPose() {
  Transform& t = transform();
  t.setPositionAndRotation(initialPosition, initialRotation);
  if (auto* body = gameObject().GetComponent<RigidBody>()) {
    if (!body->isKinematic()) {
      // Otherwise the body would carry its old speed on from the start pose.
      body->setVelocity(Vec3(0.0f));
      body->setAngularVelocity(Vec3(0.0f));
    }
  }
}

}  // namespace qs
