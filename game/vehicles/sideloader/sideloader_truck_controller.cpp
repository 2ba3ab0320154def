#include "game/vehicles/sideloader/sideloader_truck_controller.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {
constexpr float kFallDepth = 5.0f;        // below the start height by this: fallen off the yard
constexpr float kDestinationKmh = 15.0f;  // faster than this, a destination seen is forgotten
constexpr float kReleaseBelowKmh = 2.0f;  // a box is set down only with the truck this slow
constexpr float kTorqueCutFactor = 1.0f / 3.0f;
}  // namespace

void SideloaderTruckController::Start() {
  initYPosition = transform().position().y;
  initialRotation = transform().rotation();
  if (vehicleScript) initialTorque = vehicleScript->maxMotorTorque;
  if (SLForkliftMainTrans) {
    SLForkliftMainVector = SLForkliftMainTrans->transform().localPosition();
    forkliftMainMoveAmount = SLForkliftMainVector.x;
  }
  if (SLForkliftExtensionTrans) {
    SLForkliftExtensionVector = SLForkliftExtensionTrans->transform().localPosition();
    forkliftExtensionMoveAmount = SLForkliftExtensionVector.y;
  }
  if (SLSpreaderTrans) SLSpreaderRigidbody = SLSpreaderTrans->GetComponent<RigidBody>();
  naviVector = NaviArrowAngles(gameRoot.get());
}

void SideloaderTruckController::UsePto(float scale) {
  if (!vehicleScript) return;
  vehicleScript->ptoActive = true;
  vehicleScript->ptoScale = std::max(vehicleScript->ptoScale, scale);
}

void SideloaderTruckController::Update() {
  if (!controlEnabled) return;
  GameController* gc = gameRoot.get();
  if (transform().position().y < initYPosition - kFallDepth && gc) gc->InitGameOverCondition();
  if (damaged) return;

  for (int key : {UniInput::keycodeQ, UniInput::keycodeE, UniInput::keycodeZ, UniInput::keycodeX}) {
    UniInput::GetKeyDown(key);
    UniInput::GetKeyUp(key);
  }
  if (vehicleScript) {
    vehicleScript->ptoActive = false;
    vehicleScript->ptoScale = 0.0f;
  }
  TurnNaviArrow(gc, lookAtScript.get(), naviVector);
  const float kmh = vehicleScript ? vehicleScript->speedInKmH : 0.0f;
  if (kmh > kDestinationKmh && coupling.body) coupling.body->inContainerDestination = false;

  const bool carrying = coupling.containerConnected;
  if (UniInput::qScale > 0.0f) {
    SLForkliftMainMoveDirection = 1;
    UsePto(UniInput::qScale);
  } else if (UniInput::eScale > 0.0f) {
    SLForkliftMainMoveDirection = -1;
    UsePto(UniInput::eScale);
  } else {
    SLForkliftMainMoveDirection = 0;
  }

  const float out = SlideOut();
  if (carrying) {
    forkliftOnDeck = out < controls.deckSlide * slideTravel;
    if (vehicleScript) vehicleScript->maxMotorTorque = initialTorque;
  } else {
    forkliftOnDeck = false;
    if (vehicleScript)
      vehicleScript->maxMotorTorque = out > controls.torqueCutSlide * slideTravel
                                          ? initialTorque * kTorqueCutFactor
                                          : initialTorque;
  }
  forkliftLifted = LiftHeight() >= 0.0f;

  Slide(carrying);
  Lift(carrying);
  PlaceParts();

  coupling.UpdateGrip(gc, &gameObject(), SLRigidbody.get());
  if (UniInput::GetKeyDown(UniInput::keycodeT)) OnAttachKey(carrying);
}

void SideloaderTruckController::Slide(bool carrying) {
  const float out = SlideOut();
  if (SLForkliftMainMoveDirection == -1) {
    // A box held low beside the truck would run into the deck's edge: it comes in only once
    // lifted to the deck's height, or while still well clear of the truck.
    if ((out > 0.0f && (forkliftLifted || !carrying)) || out > controls.freeSlideIn * slideTravel)
      SLForkliftMainVector.x -= controls.slideRate * UniInput::GetTimeScale(UniInput::keycodeE);
  } else if (SLForkliftMainMoveDirection == 1) {
    if (out < slideTravel)
      SLForkliftMainVector.x += controls.slideRate * UniInput::GetTimeScale(UniInput::keycodeQ);
  }
}

void SideloaderTruckController::Lift(bool carrying) {
  if (UniInput::zScale > 0.0f) {
    SLForkliftExtensionMoveDirection = 1;
    UsePto(UniInput::zScale);
  } else if (UniInput::xScale > 0.0f) {
    SLForkliftExtensionMoveDirection = -1;
    UsePto(UniInput::xScale);
  } else {
    SLForkliftExtensionMoveDirection = 0;
  }
  const float h = LiftHeight();
  // Above and below the deck height the lift has travels of its own, each run in the same time.
  const float rate = h >= 0.0f ? controls.liftUpRate : controls.liftDownRate;
  if (SLForkliftExtensionMoveDirection == 1) {
    if (h < liftUp)
      SLForkliftExtensionVector.y += rate * UniInput::GetTimeScale(UniInput::keycodeZ);
  } else if (SLForkliftExtensionMoveDirection == -1 && h > -liftDown) {
    const float t = UniInput::GetTimeScale(UniInput::keycodeX);
    if (!forkliftOnDeck) {
      SLForkliftExtensionVector.y -= coupling.ApproachFactor() * rate * t;
    } else if (!carrying || h > 0.0f) {
      // Over the deck a carried box comes to rest on it, at the start height.
      SLForkliftExtensionVector.y -= rate * t;
    }
  }
}

void SideloaderTruckController::PlaceParts() {
  if (SLForkliftMainTrans) SLForkliftMainTrans->transform().setLocalPosition(SLForkliftMainVector);
  if (SLForkliftExtensionTrans)
    SLForkliftExtensionTrans->transform().setLocalPosition(SLForkliftExtensionVector);
  if (slideStage) {
    Vec3 p = slideStage->transform().localPosition();
    p.x = forkliftMainMoveAmount + SlideOut() * 0.5f;
    slideStage->transform().setLocalPosition(p);
  }
  const float from = controls.torqueCutSlide * slideTravel;
  const float legDown = slideTravel > from
                            ? std::clamp((SlideOut() - from) / (slideTravel - from), 0.0f, 1.0f)
                            : 0.0f;
  for (const Ref<SceneObject>& leg : {stabiliserFront, stabiliserRear})
    if (leg) {
      Vec3 p = leg->transform().localPosition();
      p.y = -legReach * legDown;
      leg->transform().setLocalPosition(p);
    }
}

void SideloaderTruckController::OnAttachKey(bool carrying) {
  GameController* gc = gameRoot.get();
  const float kmh = vehicleScript ? vehicleScript->speedInKmH : 0.0f;
  if (carrying && kmh < kReleaseBelowKmh) {
    coupling.Release(gc);
    return;
  }
  // Carrying on the move, T does again what follows an attach; the box stays gripped.
  if (!carrying && coupling.GripHolds() && coupling.Attach(gc, scene())) {
    // The body trigger still holds the box just gripped as what lies below: forget it, or the
    // approach limiter would stop the lowering against the carried box itself.
    if (coupling.body) coupling.body->Reset();
    AfterAttach();
    return;
  }
  if (carrying) {
    AfterAttach();
    return;
  }
  SpreaderCoupling::ShowHelp(gc);
}

void SideloaderTruckController::AfterAttach() {
  GameController* gc = gameRoot.get();
  if (!gc) return;
  if (gc->target4 && lookAtScript) lookAtScript->path = gc->target4;
  gc->naviToRed();
  if (!gc->vehicleCenteringActive) return;
  // The stand-here markers were placed on the marked box as copies of the two templates.
  SceneObject* box = coupling.CarriedContainer();
  if (!box) return;
  for (const Ref<SceneObject>& tmpl : {gc->vehicleStopTargetObj, gc->vehicleStopTarget2Obj}) {
    if (!tmpl) continue;
    for (Transform* c : box->transform().children())
      if (c->gameObject().name == tmpl->name) c->gameObject().SetActive(false);
  }
}

void SideloaderTruckController::InitVehicle() {
  ReturnToStartPose();
  SLForkliftMainVector.x = forkliftMainMoveAmount;
  SLForkliftExtensionVector.y = forkliftExtensionMoveAmount;
  SLForkliftMainMoveDirection = 0;
  SLForkliftExtensionMoveDirection = 0;
  PlaceParts();
  if (vehicleScript && initialTorque > 0.0f) vehicleScript->maxMotorTorque = initialTorque;
  controlEnabled = false;
  coupling.Reset(&scene());
  coupling.containerConnected = false;
  coupling.colliderEntered = false;
  forkliftOnDeck = true;
  forkliftLifted = true;
}

void SideloaderTruckController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  m(SLRigidbody);
  m(SLForkliftMainTrans);
  m(SLForkliftExtensionTrans);
  m(SLSpreaderTrans);
  m(SLSpreaderRigidbody);
  m(vehicleScript);
  m(lookAtScript);
  m(slideStage);
  m(stabiliserFront);
  m(stabiliserRear);
  coupling.RemapRefs(m);
}

}  // namespace qs
