#include "game/vehicles/straddle/straddle_controller.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

// The rest pose of the hoist and ropes, taken once: a level's set-up may reset the machine
// before its first frame, and a reset must not take the zeroed fields for the rest pose.
void StraddleController::TakeRestPose() {
  if (restTaken_) return;
  restTaken_ = true;
  if (StrSpreaderTrans) {
    StrSpreaderVector = StrSpreaderTrans->transform().localPosition();
    StrSpreaderRigidbody = StrSpreaderTrans->GetComponent<RigidBody>();
  }
  if (StrRopeTrans) {
    StrRopeVector = StrRopeTrans->transform().localPosition();
    StrRopeInitialY = StrRopeVector.y;
    ropeScaleVector = StrRopeTrans->transform().localScale();
  }
  if (cabCamera) cabCameraRestRotation = cabCamera->transform().localRotation();
}

void StraddleController::Start() {
  initYPosition = transform().position().y;
  initialRotation = transform().rotation();
  TakeRestPose();
  naviVector = NaviArrowAngles(gameRoot.get());
  if (StrSpreaderTrans &&
      StrSpreaderTrans->transform().position().y < controls.brokenSpreaderHeight) {
    Log::Warning("StraddleController: the spreader starts below the yard (at " +
                 std::to_string(StrSpreaderTrans->transform().position().y) +
                 "); loading the level again");
    GameSceneLoader::StartSceneWithLevel(kLevelSceneName, GameSceneLoader::LevelNumber);
  }
}

void StraddleController::Update() {
  if (!controlEnabled) {
    touchCamActive = touchCamInsideActive = false;
    return;
  }
  GameController* gc = gameRoot.get();
  if (transform().position().y < initYPosition - controls.fallDepth && gc)
    gc->InitGameOverCondition();
  touchCamActive = touchCamInsideActive = true;
  if (damaged) return;

  for (int key : {UniInput::keycodeZ, UniInput::keycodeX}) {
    UniInput::GetKeyDown(key);
    UniInput::GetKeyUp(key);
  }
  if (vehicleScript) {
    vehicleScript->ptoActive = false;
    vehicleScript->ptoScale = 0.0f;
  }
  TurnNaviArrow(gc, lookAtScript.get(), naviVector);
  const float kmh = vehicleScript ? vehicleScript->speedInKmH : 0.0f;
  if (kmh > controls.forgetDestinationKmh && coupling.body)
    coupling.body->inContainerDestination = false;

  Hoist();
  PlaceParts();

  coupling.UpdateGrip(gc, &gameObject(), StrRigidbody.get());
  if (UniInput::GetKeyDown(UniInput::keycodeT)) OnAttachKey();
}

void StraddleController::Hoist() {
  // Lowering wins when both keys are held.
  float scale = 0.0f;
  if (UniInput::xScale > 0.0f) {
    spreaderVerticalMoveDirection = -1;
    scale = UniInput::xScale;
  } else if (UniInput::zScale > 0.0f) {
    spreaderVerticalMoveDirection = 1;
    scale = UniInput::zScale;
  } else {
    spreaderVerticalMoveDirection = 0;
  }
  if (spreaderVerticalMoveDirection != 0 && vehicleScript) {
    vehicleScript->ptoActive = true;
    vehicleScript->ptoScale = std::max(vehicleScript->ptoScale, scale);
  }

  if (spreaderVerticalMoveDirection == 1) {
    if (spreaderVerticalMoveAmount < 0.0f)
      MoveHoist(controls.hoistRate * UniInput::GetTimeScale(UniInput::keycodeZ));
  } else if (spreaderVerticalMoveDirection == -1 && spreaderVerticalMoveAmount > -hoistTravel) {
    // Over a trailer with a box, or over a destination, the approach limiter slows the last
    // half metre and stops short; anywhere else ApproachFactor is 1.
    const float f = coupling.ApproachFactor();
    if (f > 0.0f) MoveHoist(-f * controls.hoistRate * UniInput::GetTimeScale(UniInput::keycodeX));
  }
}

void StraddleController::MoveHoist(float amount) {
  StrSpreaderVector.y += amount;
  spreaderVerticalMoveAmount += amount;
  // The ropes hang between the beam and the spreader's head: their centre moves half as far.
  StrRopeVector.y += amount * 0.5f;
  if (ropeLengthPerScale > 0.0f) ropeScaleVector[ropeAxis] -= amount / ropeLengthPerScale;
}

void StraddleController::PlaceParts() {
  if (StrSpreaderTrans) StrSpreaderTrans->transform().setLocalPosition(StrSpreaderVector);
  if (StrRopeTrans) {
    StrRopeTrans->transform().setLocalPosition(StrRopeVector);
    StrRopeTrans->transform().setLocalScale(ropeScaleVector);
  }
}

void StraddleController::OnAttachKey() {
  GameController* gc = gameRoot.get();
  if (coupling.containerConnected) {
    coupling.Release(gc);
    return;
  }
  if (coupling.GripHolds() && coupling.Attach(gc, scene())) {
    // The body trigger still holds the box just gripped as what lies below: forget it, or the
    // limiter would stop the lowering against the carried box itself.
    if (coupling.body) coupling.body->Reset();
    if (gc) {
      if (gc->target4 && lookAtScript) lookAtScript->path = gc->target4;
      gc->naviToRed();
    }
    return;
  }
  SpreaderCoupling::ShowHelp(gc);
}

void StraddleController::InitVehicle() {
  TakeRestPose();
  ReturnToStartPose();
  StrSpreaderVector.y -= spreaderVerticalMoveAmount;
  spreaderVerticalMoveAmount = 0.0f;
  spreaderVerticalMoveDirection = 0;
  ropeScaleVector[ropeAxis] = ropeRestScale;
  StrRopeVector.y = StrRopeInitialY;
  PlaceParts();
  controlEnabled = false;
  coupling.Reset(&scene());
  if (cabCamera) cabCamera->transform().setLocalRotation(cabCameraRestRotation);
}

void StraddleController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  m(StrRigidbody);
  m(StrSpreaderTrans);
  m(StrSpreaderRigidbody);
  m(StrRopeTrans);
  m(vehicleScript);
  m(lookAtScript);
  m(cabCamera);
  coupling.RemapRefs(m);
}

}  // namespace qs
