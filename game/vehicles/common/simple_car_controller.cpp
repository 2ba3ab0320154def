#include "game/vehicles/common/simple_car_controller.h"

#include "engine/core/scene_object.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "engine/audio/audio_source.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

void SimpleCarController::Start() {}
void SimpleCarController::FixedUpdate() {}

void SimpleCarController::Reset() {
  controlled = false;
  startAutoDrive = false;
  if (auto* body = gameObject().GetComponent<RigidBody>(); body && !body->isKinematic()) {
    body->setVelocity(Vec3(0.0f));
    body->setAngularVelocity(Vec3(0.0f));
  }
}

void SimpleCarController::LockRigidbody() {}
void SimpleCarController::UnlockRigidbody() {}
void SimpleCarController::selectGear() {}
float SimpleCarController::getWheelRpm() const { return 0.0f; }
Vec3 SimpleCarController::getCarSpeedVector3() const { return Vec3(0.0f); }
void SimpleCarController::updateSpeedInKmHCar() {}
float SimpleCarController::gearLimit(int g) const { return gears[size_t(g)] / finalGearRatio * maxRpm; }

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
