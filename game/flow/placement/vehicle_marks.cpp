/*
 * Places objects by trigger events and per-frame checks. The enter handlers remember an object,
 * and Update moves it once its condition holds: low speed for the centering mark, a key press for
 * the cube. The container works the other way round, remembering the spreader and moving itself.
 */
#include "game/flow/placement/vehicle_marks.h"

#include "engine/core/scene.h"
#include "engine/input/input.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigid_body.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

// --- VehicleStopCenteringScript ---------------------------------------------------------------

void VehicleStopCenteringScript::OnTriggerEnter(Collider& other) {
  SceneObject& o = other.gameObject();
  // A collider on a child object has a parent and is passed over; only the truck's root is taken.
  if (o.transform().parent() || !o.CompareTag("SideloaderTruck")) return;
  vehicleTarget = &o;
  vehicleRigidbody = o.GetComponent<RigidBody>();
}

void VehicleStopCenteringScript::OnTriggerExit(Collider& other) {
  if (other.gameObject().transform().parent()) return;
  vehicleTarget = nullptr;
  vehicleRigidbody = nullptr;
}

void VehicleStopCenteringScript::Update() {
  if (!vehicleTarget || !vehicleRigidbody) return;
  const float vz = vehicleRigidbody->velocity().z;
  // Speed along x is not looked at: 3 along x with 0.2 along z still snaps.
  if (!(-kSnapSpeed < vz && vz < kSnapSpeed)) return;
  Transform& t = vehicleTarget->transform();
  const Vec3 mark = transform().position();
  const Vec3 e = t.eulerAngles();
  // This is the quaternion's y, not an angle: a mark yawed 90 degrees has about 0.71 and gives
  // 179.999, an unturned one has 0 and gives 0.
  const float y = transform().rotation().y > 0.0f ? kHeadingPositive : kHeadingOther;
  // Height, pitch and roll stay the truck's own.
  t.setPositionAndRotation({mark.x, t.position().y, mark.z}, QuatFromEuler(e.x, y, e.z));
  // Forgetting the truck lets it drive off; otherwise each slow frame would pull it back.
  vehicleTarget = nullptr;
  vehicleRigidbody = nullptr;
}

// --- VehicleCube ------------------------------------------------------------------------------

void VehicleCube::Start() {
  objectInside = false;
  VehicleCubeTrans = &transform();
}

void VehicleCube::OnTriggerEnter(Collider& other) {
  if (!other.gameObject().CompareTag("Vehicle")) return;
  objectInside = true;
  SceneObject* o = scene().Find(other.gameObject().name);
  enteredObject = o;
  enteredObjectTrans = o;
  // A failed lookup leaves objectInside true, so Update also tests the object itself.
  vehicleController = o ? o->GetComponent<SimpleCarController>() : nullptr;
  vehicleRigidbody = o ? o->GetComponent<RigidBody>() : nullptr;
}

void VehicleCube::OnTriggerExit(Collider& other) {
  if (!other.gameObject().CompareTag("Vehicle")) return;
  objectInside = false;
  enteredObject = nullptr;
  enteredObjectTrans = nullptr;
  vehicleController = nullptr;
}

void VehicleCube::Update() {
  if (!UniInput::GetKeyDown(kSnapKey) || !objectInside || !enteredObjectTrans) return;
  Transform& t = enteredObjectTrans->transform();
  const Transform& cube = VehicleCubeTrans ? *VehicleCubeTrans : transform();
  t.setPositionAndRotation({cube.position().x, t.position().y, cube.position().z}, cube.rotation());
  // Stops the vehicle from rolling on with the speed it had before the snap.
  if (vehicleRigidbody) vehicleRigidbody->setVelocity(Vec3(0.0f));
}

// --- ContainerTrigger -------------------------------------------------------------------------

void ContainerTrigger::OnTriggerEnter(Collider& other) {
  if (other.gameObject().name != "SpreaderBody") return;
  vehicleObj = &other.gameObject();
  transform().setParent(&vehicleObj->transform(), true);
  if (auto* body = gameObject().GetComponent<RigidBody>()) body->setUseGravity(false);
  parented = true;
}

void ContainerTrigger::Update() {
  if (parented && vehicleObj) {
    const Transform& v = vehicleObj->transform();
    // The offset is along world y, even under a tilted spreader: a body at height 10 puts the box
    // at 8.3.
    transform().setPositionAndRotation(v.position() - Vec3(0, kHangBelow, 0), v.rotation());
  }
  // Runs after the follow step, so the box takes the spreader's pose once more before it is let
  // go.
  if (Input::GetKey(kReleaseKey)) {
    transform().setParent(nullptr, true);
    parented = false;
    if (auto* body = gameObject().GetComponent<RigidBody>()) body->setUseGravity(true);
  }
}

}  // namespace qs
