/*
 * Turns held keys into the crane's three motions and handles the attach key. Each motion keeps a
 * position vector and a travel amount that change by the same step: limits are tested on the
 * amount, and the reset subtracts it from the vector to get home. The vectors are the master copy,
 * so a pose set on those parts from elsewhere is overwritten at the next enabled update. Start
 * must have filled them from the built model first.
 */
#include "game/vehicles/ship_crane/ship_crane_controller.h"

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "game/flow/game_controller.h"
#include "game/hud/touch_camera.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

// Runs once: InitVehicle calls it too, and a second pass after the crane has moved would take a
// moved pose for the rest pose.
void ShipCraneController::Start() {
  if (started_) return;
  started_ = true;
  controlEnabled = false;
  SCMainBodyVector = transform().position();
  if (SCWinchbedTrans)
    SCWinchbedVector = winchbedRest_ = SCWinchbedTrans->transform().localPosition();
  if (SCSpreaderTrans)
    SCSpreaderVector = spreaderRest_ = SCSpreaderTrans->transform().localPosition();
  if (SCOutCamPivotTrans) SCOutCamPivotVector = SCOutCamPivotTrans->transform().position();
  if (SCRopeTrans) {
    SCRopeVector = ropeRest_ = SCRopeTrans->transform().localPosition();
    ropeScaleVector = ropeScaleRest_ = SCRopeTrans->transform().localScale();
  }
  if (SCCameraTrans && SCSpreaderTrans)
    SCCameraTrans->transform().lookAt(SCSpreaderTrans->transform().position());
}

void ShipCraneController::Update() {
  if (!controlEnabled) return;
  GameController* gc = gameRoot.get();
  TurnCabCamera();
  for (int key : {UniInput::keycodeA, UniInput::keycodeD, UniInput::keycodeW, UniInput::keycodeS,
                  UniInput::keycodeZ, UniInput::keycodeX}) {
    UniInput::GetKeyDown(key);
    UniInput::GetKeyUp(key);
  }
  // The block set in OnAttachKey lifts once the body trigger reports no trailer; after a lift made
  // clear of a trailer that is the next update.
  if (coupling.body && !coupling.body->colliderInTrailer) coupling.blockSpreaderDown = false;
  ForgetOwnLoad();

  // The trolley goes first because the hoist's lower limit depends on where it stands. PlaceParts
  // comes last, since the trolley and rope values are only stored until then.
  MoveTrolley();
  MoveSpreader();
  Travel();
  PlaceParts();

  coupling.UpdateGrip(gc, &gameObject(), nullptr);
  if (UniInput::GetKeyDown(UniInput::keycodeT)) OnAttachKey();
  // The copy hangs on its joint; it is also put at the spawn pivot, so that a fast run along
  // the rails never leaves it trailing behind the spreader.
  if (coupling.containerConnected)
    if (SceneObject* box = coupling.CarriedContainer(); box && coupling.spawnPivot)
      box->transform().setPosition(coupling.spawnPivot->transform().position());
}

void ShipCraneController::ForgetOwnLoad() {
  // The body trigger is not locked while carrying, so the re-seated copy, made inside it,
  // registers as a box below. It is never a place to lower onto: the approach limiter would
  // hold the spreader where it is.
  SprTrailerTrigger* body = coupling.body.get();
  SceneObject* box = coupling.CarriedContainer();
  if (!body || !box || !body->containerPivotTrans) return;
  SceneObject* seen = body->containerPivotTrans.get();
  // The trigger may have met a child of the carried box instead of the box itself; both count as
  // the own load, and another box stays registered.
  if (seen != box && !seen->transform().isChildOf(box->transform())) return;
  body->containerPivotTrans = nullptr;
  body->inContainerDestination = false;
  body->inContainerTarget = false;
}

void ShipCraneController::TurnCabCamera() {
  if (!SCCameraTrans || !SCSpreaderTrans) return;
  // A player turning the cab view by hand keeps it for a while.
  if (TouchCameraInside::LookAtDisabled(SCCameraTrans.get())) return;
  Transform& cam = SCCameraTrans->transform();
  const Vec3 to = SCSpreaderTrans->transform().position() - cam.position();
  if (glm::length(to) < 1e-3f) return;
  const Quat want = LookRotation(glm::normalize(to), kUp);
  const Quat now = cam.rotation();
  const float angle = AngleBetween(now, want);
  const float step = controls.cabTurnRate * Time::deltaTime();
  // At 80 degrees a second and a 0.02 s frame the step is 1.6 degrees, so with 8 degrees to go
  // slerp covers a fifth. The first case also takes an angle of 0, which would otherwise be a
  // divisor.
  cam.setRotation(angle <= step ? want : glm::slerp(now, want, step / angle));
}

void ShipCraneController::MoveTrolley() {
  const float rate = controls.trolleyRate;
  if (UniInput::wScale > 0.0f) {
    SCWinchbedMoveDirection = 1;
    if (SCWinchedMoveAmount < winchbedForwardLimit) {
      const float d = rate * UniInput::GetTimeScale(UniInput::keycodeW);
      SCWinchbedVector.x += d;
      SCWinchedMoveAmount += d;
    }
  } else if (UniInput::sScale > 0.0f) {
    SCWinchbedMoveDirection = -1;
    // A spreader hanging low may not be dragged back toward the quay.
    const float limit =
        SCSpreaderMoveAmount > spreaderDownGroundLimit ? winchbedBackLimit : winchbedGroundLimit;
    // With the default limits and the hoist at -38 the limit is 60, so a trolley at 30 stays put;
    // with the hoist raised to -30 it is -7.3 and S moves the trolley again.
    if (SCWinchedMoveAmount > limit) {
      const float d = rate * UniInput::GetTimeScale(UniInput::keycodeS);
      SCWinchbedVector.x -= d;
      SCWinchedMoveAmount -= d;
    }
  } else {
    SCWinchbedMoveDirection = 0;
  }
}

void ShipCraneController::MoveSpreader() {
  const float rate = controls.hoistRate;
  bool moved = false;
  if (UniInput::xScale > 0.0f) {
    SCSpreaderMoveDirection = -1;
    if (SCSpreaderMoveAmount > SpreaderLowerLimit() && !coupling.blockSpreaderDown) {
      // Slows lowering only. At a factor of 0 nothing has moved and the camera pivot is left
      // alone.
      const float f = coupling.ApproachFactor();
      const float d = f * rate * UniInput::GetTimeScale(UniInput::keycodeX);
      SCSpreaderVector.y -= d;
      SCSpreaderMoveAmount -= d;
      moved = d != 0.0f;
    }
  } else if (UniInput::zScale > 0.0f) {
    SCSpreaderMoveDirection = 1;
    if (SCSpreaderMoveAmount < spreaderUpLimit) {
      const float d = rate * UniInput::GetTimeScale(UniInput::keycodeZ);
      SCSpreaderVector.y += d;
      SCSpreaderMoveAmount += d;
      moved = d != 0.0f;
    }
  } else {
    SCSpreaderMoveDirection = 0;
  }
  // The ropes ride on the spreader: as it goes down by h their middle rises h / 2 against it
  // and they stretch by h / lengthPerScale, so their top stays at the hoist point.
  SCRopeVector = ropeRest_ + Vec3(0, -SCSpreaderMoveAmount * 0.5f, 0);
  // Both rope values are worked out from the rest pose, not accumulated, so they cannot drift. At
  // 1 metre per scale unit a hoist of -10 lifts the rope's middle by 5 and adds 10 to its scale.
  ropeScaleVector = ropeScaleRest_;
  ropeScaleVector[ropeAxis] = ropeScaleRest_[ropeAxis] - SCSpreaderMoveAmount / ropeLengthPerScale;
  if (moved) FollowSpreaderWithPivot();
}

void ShipCraneController::Travel() {
  int key = 0;
  // The limit is part of the key test, so with A and D both held at the forward limit the crane
  // runs back. The trolley differs: W held at its limit still shuts out S.
  if (UniInput::aScale > 0.0f && mainBodyMoveAmount < railForwardLimit) {
    SCMainBodyMoveDirection = 1;
    key = UniInput::keycodeA;
  } else if (UniInput::dScale > 0.0f && mainBodyMoveAmount > railBackLimit) {
    SCMainBodyMoveDirection = -1;
    key = UniInput::keycodeD;
  } else {
    SCMainBodyMoveDirection = 0;
  }
  if (SCMainBodyMoveDirection != 0) {
    const float d =
        float(SCMainBodyMoveDirection) * controls.railRate * UniInput::GetTimeScale(key);
    SCMainBodyVector.z += d;
    mainBodyMoveAmount += d;
  }
  transform().setPosition(SCMainBodyVector);
}

void ShipCraneController::PlaceParts() {
  if (SCWinchbedTrans) SCWinchbedTrans->transform().setLocalPosition(SCWinchbedVector);
  if (SCSpreaderTrans) SCSpreaderTrans->transform().setLocalPosition(SCSpreaderVector);
  if (SCRopeTrans) {
    SCRopeTrans->transform().setLocalPosition(SCRopeVector);
    SCRopeTrans->transform().setLocalScale(ropeScaleVector);
  }
}

void ShipCraneController::FollowSpreaderWithPivot() {
  if (!SCOutCamPivotTrans || !SCSpreaderTrans) return;
  Transform& p = SCOutCamPivotTrans->transform();
  // During a hoist step only the vector has changed so far; without this write the height read
  // below would be the previous frame's.
  if (SCSpreaderTrans) SCSpreaderTrans->transform().setLocalPosition(SCSpreaderVector);
  Vec3 at = p.position();
  at.y = SCSpreaderTrans->transform().position().y;
  p.setPosition(at);
  Vec3 local = p.localPosition();
  local.x = 0.0f;
  local.z = 0.0f;
  p.setLocalPosition(local);
  SCOutCamPivotVector = p.position();
}

void ShipCraneController::StartAutoTruck() {
  GameController* gc = gameRoot.get();
  if (!gc) return;
  if (SimpleCarController* truck = gc->truckAutoController.get()) {
    truck->startAutoDrive = true;
    truck->targetSpeed = controls.autoTruckSpeed;
  }
}

void ShipCraneController::OnAttachKey() {
  GameController* gc = gameRoot.get();
  SprTrailerTrigger* body = coupling.body.get();
  if (coupling.containerConnected) {
    const bool ontoTrailer = body && body->colliderInTrailer;
    TrailerController* trailer = ontoTrailer ? body->trailerScript.get() : nullptr;
    // Fetched before Release ends the carry, because the trailer is told below which box it
    // received.
    SceneObject* box = coupling.CarriedContainer();
    coupling.Release(gc);
    if (!ontoTrailer) return;
    if (trailer) trailer->containerObject = box;
    coupling.blockSpreaderDown = true;
    if (startAutoDriveActive) StartAutoTruck();
    if (gc && gc->autodriveLevel) {
      gc->destinationCompleted += 1;
      gc->UpdateContainerLeftText();
      // The count rises by one per box, so equality holds once: with 3 destinations the third box
      // ends the level.
      if (gc->destinationCompleted == gc->destinationCount) {
        gc->LevelEnded(&gameObject());
        gc->ContainerAtTarget(nullptr);
      }
    }
    return;
  }
  // The block also refuses a new grip, so a second T right after setting a box on a trailer shows
  // the help instead of lifting it again.
  if (!coupling.colliderEntered || coupling.blockSpreaderDown) {
    SpreaderCoupling::ShowHelp(gc);
    return;
  }
  // The crane lifts from a trailer as from a stack: the body trigger is not locked.
  coupling.lockBodyOnAttach = false;
  if (!coupling.Attach(gc, scene())) return;
  if (body) {
    body->inContainerTarget = false;
    body->inContainerDestination = false;
  }
  coupling.blockSpreaderDown = true;
  UniInput::WithdrawPress(VirtualKey::kT);
  // Sends the truck on once its box is lifted off; the release path depends on
  // startAutoDriveActive instead.
  if (gc && gc->autodriveLevel && body && body->colliderInTrailer) StartAutoTruck();
}

void ShipCraneController::InitVehicle() {
  Start();
  // Taking the travel off restores the starting value: x at 12 with a travel of 5 gives 7. The
  // amount may be zeroed only afterwards.
  SCWinchbedVector.x -= SCWinchedMoveAmount;
  SCWinchedMoveAmount = 0.0f;
  SCSpreaderVector.y -= SCSpreaderMoveAmount;
  SCSpreaderMoveAmount = 0.0f;
  SCRopeVector = ropeRest_;
  ropeScaleVector = ropeScaleRest_;
  SCMainBodyVector.z -= mainBodyMoveAmount;
  mainBodyMoveAmount = 0.0f;
  SCWinchbedMoveDirection = SCSpreaderMoveDirection = SCMainBodyMoveDirection = 0;
  transform().setPosition(SCMainBodyVector);
  PlaceParts();
  // Follows the placing of crane and parts, since it reads the spreader's world height.
  FollowSpreaderWithPivot();
  coupling.Reset(&scene());
  controlEnabled = false;
  if (SCCameraTrans) SCCameraTrans->transform().setLocalRotation(QuatFromEuler(0, 0, 0));
}

// Every Ref this class holds is passed on here; a new one needs its own line.
void ShipCraneController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  m(legCollider);
  m(SCWinchbedTrans);
  m(SCSpreaderTrans);
  m(SCOutCamPivotTrans);
  m(SCRopeTrans);
  m(SCCameraTrans);
  coupling.RemapRefs(m);
}

}  // namespace qs
