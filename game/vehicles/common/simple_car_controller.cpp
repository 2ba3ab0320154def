#include "game/vehicles/common/simple_car_controller.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"

namespace qs {

void SimpleCarController::Reset() {
  controlled = false;
  startAutoDrive = false;
  if (auto* body = gameObject().GetComponent<RigidBody>(); body && !body->isKinematic()) {
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
  }
}

}  // namespace qs
