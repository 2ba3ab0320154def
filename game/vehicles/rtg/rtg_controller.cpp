#include "game/vehicles/rtg/rtg_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/hud/touch_camera.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {
constexpr float kFallDepth = 5.0f;  // below the start height by this: fallen off the yard
// The automatic truck leaves the crane at this speed once its box is taken or set on it.
constexpr int kSendOnKmh = 15;
}  // namespace

void RtgController::Start() {
  initYPosition = transform().position().y;
  initialRotation = transform().rotation();
  if (RtgWinchbedTrans) {
    RtgWinchbedVector = RtgWinchbedTrans->transform().localPosition();
    RtgWinchbedInitialPosition = RtgWinchbedVector.x;
  }
  if (RtgSpreaderTrans) {
    RtgSpreaderVector = RtgSpreaderTrans->transform().localPosition();
    RtgSpreaderInitialPosition = RtgSpreaderVector.y;
    if (!RtgSpreaderRigidbody) RtgSpreaderRigidbody = RtgSpreaderTrans->GetComponent<RigidBody>();
  }
  if (RtgRopeTrans) {
    RtgRopeVector = RtgRopeTrans->transform().localPosition();
    ropeScaleVector = RtgRopeTrans->transform().localScale();
    RtgRopeInitialPosition = RtgRopeVector.y;
  }
  if (RtgCameraTrans) cameraRestRotation = RtgCameraTrans->transform().localRotation();
}

void RtgController::Update() {
  if (!controlEnabled) return;
  GameController* gc = gameRoot.get();
  if (transform().position().y < initYPosition - kFallDepth && gc) gc->InitGameOverCondition();
  if (damaged) return;

  TurnCamera();
  for (int key : {UniInput::keycodeQ, UniInput::keycodeE, UniInput::keycodeZ, UniInput::keycodeX}) {
    UniInput::GetKeyDown(key);
    UniInput::GetKeyUp(key);
  }
  if (coupling.body && !coupling.body->trailerRigidbody) coupling.blockSpreaderDown = false;

  MoveWinchbed();
  MoveSpreader();
  PlaceParts();

  coupling.UpdateGrip(gc, &gameObject(), RtgRigidbody.get());
  if (UniInput::GetKeyDown(UniInput::keycodeT)) OnAttachKey();

  // The copy hangs from the spreader by its joint; it is also put at the pivot each frame so
  // that it stays exactly where the spreader holds it whatever the physics step made of it.
  if (coupling.containerConnected && coupling.spawnPivot)
    if (SceneObject* box = coupling.CarriedContainer())
      box->transform().setPosition(coupling.spawnPivot->transform().position());
}

void RtgController::TurnCamera() {
  if (!RtgCameraTrans || !RtgSpreaderTrans) return;
  // A player turning the cab view by hand keeps it for a while.
  if (TouchCameraInside::LookAtDisabled(RtgCameraTrans.get())) return;
  Transform& cam = RtgCameraTrans->transform();
  const Vec3 to = RtgSpreaderTrans->transform().position() - cam.position();
  if (glm::length(to) < 1e-3f) return;
  const Quat want = LookRotation(glm::normalize(to));
  const Quat now = cam.rotation();
  const float angle = AngleBetween(now, want);
  const float step = controls.cameraTurnRate * Time::deltaTime();
  if (angle <= step || angle < 1e-4f)
    cam.setRotation(want);
  else
    cam.setRotation(glm::slerp(now, want, step / angle));
}

void RtgController::MoveWinchbed() {
  // Q wins when both are held.
  if (UniInput::qScale > 0.0f) {
    RtgWinchbedMoveDirection = 1;
    if (RtgWinchbedVector.x < WinchbedMax())
      RtgWinchbedVector.x += controls.winchbedRate * UniInput::GetTimeScale(UniInput::keycodeQ);
  } else if (UniInput::eScale > 0.0f) {
    RtgWinchbedMoveDirection = -1;
    if (RtgWinchbedVector.x > WinchbedMin())
      RtgWinchbedVector.x -= controls.winchbedRate * UniInput::GetTimeScale(UniInput::keycodeE);
  } else {
    RtgWinchbedMoveDirection = 0;
  }
}

void RtgController::MoveSpreader() {
  // Z wins when both are held.
  if (UniInput::zScale > 0.0f) {
    RtgSpreaderMoveDirection = 1;
    if (RtgSpreaderVector.y < SpreaderMax())
      RtgSpreaderVector.y += controls.hoistRate * UniInput::GetTimeScale(UniInput::keycodeZ);
  } else if (UniInput::xScale > 0.0f) {
    RtgSpreaderMoveDirection = -1;
    if (RtgSpreaderVector.y > SpreaderMin() && !coupling.blockSpreaderDown)
      RtgSpreaderVector.y -= coupling.ApproachFactor() * controls.hoistRate *
                             UniInput::GetTimeScale(UniInput::keycodeX);
  } else {
    RtgSpreaderMoveDirection = 0;
  }
}

void RtgController::PlaceParts() {
  if (RtgWinchbedTrans) RtgWinchbedTrans->transform().setLocalPosition(RtgWinchbedVector);
  if (RtgSpreaderTrans) RtgSpreaderTrans->transform().setLocalPosition(RtgSpreaderVector);
  if (RtgRopeTrans) {
    // The ropes hang from the drums: their centre moves half as far as the spreader, and they
    // stretch by what the spreader has come down.
    const float drop = RtgSpreaderInitialPosition - RtgSpreaderVector.y;
    RtgRopeVector.y = RtgRopeInitialPosition - drop * 0.5f;
    ropeScaleVector[ropeAxis] = ropeRestScale + drop / ropeLengthPerScale;
    RtgRopeTrans->transform().setLocalPosition(RtgRopeVector);
    RtgRopeTrans->transform().setLocalScale(ropeScaleVector);
  }
}

void RtgController::StartAutoTruck() {
  GameController* gc = gameRoot.get();
  if (!gc || !gc->truckAutoController) return;
  gc->truckAutoController->startAutoDrive = true;
  gc->truckAutoController->targetSpeed = kSendOnKmh;
}

void RtgController::OnAttachKey() {
  GameController* gc = gameRoot.get();
  SprTrailerTrigger* body = coupling.body.get();
  if (coupling.containerConnected) {
    const bool onTrailer = body && body->colliderInTrailer;
    TrailerController* trailer = onTrailer ? body->trailerScript.get() : nullptr;
    SceneObject* box = coupling.CarriedContainer();
    coupling.Release(gc);
    // What is let go is no longer the crane's: a reset must not take it back.
    coupling.containerObject = nullptr;
    if (!onTrailer) return;
    if (trailer) trailer->containerObject = box;
    coupling.blockSpreaderDown = true;
    if (startAutoDriveActive) StartAutoTruck();
    if (gc && gc->autodriveLevel) {
      ++gc->destinationCompleted;
      gc->UpdateContainerLeftText();
      if (gc->destinationCompleted == gc->destinationCount) {
        gc->LevelEnded(&gameObject());
        gc->ContainerAtTarget(nullptr);
      }
    }
    return;
  }
  if (!coupling.colliderEntered || coupling.blockSpreaderDown) {
    SpreaderCoupling::ShowHelp(gc);
    return;
  }
  if (!coupling.Attach(gc, scene())) return;
  if (body) {
    body->inContainerTarget = false;
    body->inContainerDestination = false;
  }
  coupling.blockSpreaderDown = true;
  UniInput::dT = false;
  if (gc && gc->autodriveLevel && body && body->colliderInTrailer) StartAutoTruck();
}

void RtgController::InitVehicle() {
  ReturnToStartPose();
  RtgWinchbedVector.x = RtgWinchbedInitialPosition;
  RtgSpreaderVector.y = RtgSpreaderInitialPosition;
  RtgWinchbedMoveDirection = 0;
  RtgSpreaderMoveDirection = 0;
  PlaceParts();
  coupling.Reset(&scene());
  controlEnabled = false;
  if (RtgCameraTrans) RtgCameraTrans->transform().setLocalRotation(cameraRestRotation);
}

void RtgController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  m(RtgWinchbedTrans);
  m(RtgRigidbody);
  m(RtgSpreaderTrans);
  m(RtgSpreaderRigidbody);
  m(RtgRopeTrans);
  m(RtgCameraTrans);
  m(vehicleScript);
  coupling.RemapRefs(m);
}

}  // namespace qs
