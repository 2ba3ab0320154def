/*
 * Turns held keys into boom, telescope and arm movement and works the spreader's coupling. Start
 * records the parts' built positions; each Update changes the travel counters, PlaceParts writes
 * them to the model as offsets from those positions, and the cylinders are then turned to match.
 * The coupling's state feeds back into the movement, since it can slow or stop whatever would
 * press the spreader or its box down. InitVehicle zeroes the same counters and places the parts
 * again.
 */
#include "game/vehicles/reachstacker/reachstacker_controller.h"

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {
constexpr float kFallDepth = 5.0f;  // below the start height by this: fallen off the yard

// Turns `a` to face `b` and `b` to face `a`: the two halves of one cylinder stay in line.
void FacePair(const Ref<SceneObject>& a, const Ref<SceneObject>& b) {
  if (!a || !b) return;
  // Both positions are read before either half turns, so the two aim along the same line. Passing
  // each half its own up vector keeps its roll.
  const Vec3 pa = a->transform().position(), pb = b->transform().position();
  if (glm::length(pb - pa) < 1e-4f) return;
  a->transform().lookAt(pb, a->transform().up());
  b->transform().lookAt(pa, b->transform().up());
}
}  // namespace

// Must run with the parts in their built pose, because the local positions taken here are the zero
// points for every later PlaceParts.
void ReachstackerController::Start() {
  initYPosition = transform().position().y;
  initialRotation = transform().rotation();
  if (RSExtensionBoomTrans)
    RSExtensionBoomVector = RSExtensionBoomTrans->transform().localPosition();
  if (RSSpreaderLeftArmTrans)
    RSSpreaderLeftArmVector = RSSpreaderLeftArmTrans->transform().localPosition();
  if (RSSpreaderRightArmTrans)
    RSSpreaderRightArmVector = RSSpreaderRightArmTrans->transform().localPosition();
  RSMainBoomRot = Vec3(0.0f);
  RSSpreaderVector = Vec3(0.0f);
  extBoomMoveAmount = 0.0f;
  spreaderMoveAmount = 0.0f;
  controlEnabled = false;
  coupling.containerConnected = false;
  if (cabCamera) cabStartRotation = cabCamera->transform().localRotation();
  PlaceParts();
}

void ReachstackerController::UsePto(float scale) {
  if (!vehicleScript) return;
  vehicleScript->ptoActive = true;
  // The strongest request of the frame wins, not the sum: 0.4 from the boom and 1.0 from the
  // telescope give 1.0. Update clears the scale first, or an old maximum would stick.
  vehicleScript->ptoScale = std::max(vehicleScript->ptoScale, scale);
}

void ReachstackerController::Update() {
  if (!controlEnabled) return;
  GameController* gc = gameRoot.get();
  // Checked ahead of the damage test, so a damaged machine that falls still ends the game.
  if (transform().position().y < initYPosition - kFallDepth && gc) gc->InitGameOverCondition();
  TurnCylinders();
  if (damaged) return;

  for (int key : {UniInput::keycodeZ, UniInput::keycodeX, UniInput::keycodeQ, UniInput::keycodeE}) {
    UniInput::GetKeyDown(key);
    UniInput::GetKeyUp(key);
  }
  // The lowering stays blocked only while the spreader is still over the trailer it served.
  if (!coupling.body || !coupling.body->trailerRigidbody) coupling.blockSpreaderDown = false;
  if (vehicleScript) {
    vehicleScript->ptoActive = false;
    vehicleScript->ptoScale = 0.0f;
  }

  Luff();
  Telescope();
  Arms();
  PlaceParts();
  // The first turn ran before the parts moved; without this one the cylinders would trail the boom
  // by a frame.
  TurnCylinders();

  coupling.UpdateGrip(gc, &gameObject(), RSRigidbody.get());
  if (UniInput::GetKeyDown(UniInput::keycodeT)) OnAttachKey();
}

// Raising wins if both keys are held. With the default rate and a full key at 60 frames a second,
// a step is 160 / 60 x 0.05 = 0.13 degrees, so the 40 degree range takes about 5 seconds.
void ReachstackerController::Luff() {
  const float angle = RSMainBoomRot.x;
  mainBoomRotateAmount = 0.0f;
  if (UniInput::zScale > 0.0f) {
    if (angle > -luffRange)
      mainBoomRotateAmount = -controls.luffRate * UniInput::GetTimeScale(UniInput::keycodeZ);
    UsePto(UniInput::zScale);
  } else if (UniInput::xScale > 0.0f) {
    UsePto(UniInput::xScale);
    if (angle < 0.0f && !coupling.blockSpreaderDown) {
      const float full = controls.luffRate * UniInput::GetTimeScale(UniInput::keycodeX);
      const SprTrailerTrigger* b = coupling.body.get();
      const bool limited =
          b && ((b->colliderInTrailer && coupling.containerConnected) || b->inContainerDestination);
      // Slows the lowering near a trailer or a destination instead of using the ground floor
      // below, which would be the wrong height there.
      if (limited) {
        mainBoomRotateAmount = full * coupling.ApproachFactor();
      } else if (coupling.spawnPivot) {
        // Over open ground a carried box is held just clear of it.
        const float floor = transform().position().y + controls.lowestPivot;
        if (coupling.spawnPivot->transform().position().y > floor) mainBoomRotateAmount = full;
      }
    }
  }
  RSMainBoomRot.x += mainBoomRotateAmount;
  // The head gets the opposite turn, so the two angles cancel and the spreader stays level: boom
  // at -10, head at +10. Change one without the other and it tilts.
  RSSpreaderVector.x -= mainBoomRotateAmount;
}

void ReachstackerController::Telescope() {
  if (UniInput::eScale > 0.0f) {
    extBoomMoveDirection = 1;
    UsePto(UniInput::eScale);
  } else if (UniInput::qScale > 0.0f) {
    extBoomMoveDirection = -1;
    UsePto(UniInput::qScale);
  } else {
    extBoomMoveDirection = 0;
  }
  // The rate is a fraction of the travel, so the stroke time does not depend on the model:
  // 0.0014925 x 6.7 is 0.01 m per unit of input, about 4.2 seconds for the full stroke at 160
  // units a second.
  const float perInput = controls.telescopeRate * telescopeTravel;
  if (extBoomMoveDirection == -1) {
    // Running out is limited by the travel alone; the height checks below concern running in.
    if (extBoomMoveAmount > -telescopeTravel)
      extBoomMoveAmount -= perInput * UniInput::GetTimeScale(UniInput::keycodeQ);
    return;
  }
  if (extBoomMoveDirection != 1 || extBoomMoveAmount >= 0.0f) return;
  // Running in brings the tip down whenever the boom is raised: it may not press a carried box
  // onto a trailer, nor the spreader into what lies under it.
  const SprTrailerTrigger* b = coupling.body.get();
  const SceneObject* target = b ? b->containerPivotTrans.get() : nullptr;
  const SceneObject* pivot = coupling.spawnPivot.get();
  bool allowed = true;
  if (b && target && pivot) {
    const float d = pivot->transform().position().y - target->transform().position().y;
    // A carried box has to keep the trailer clearance, while an empty spreader over a destination
    // may come down to the pivot's own height. If a reference is missing, nothing is held back.
    if (b->colliderInTrailer && coupling.containerConnected)
      allowed = d > coupling::kTrailerClearance;
    else if (b->inContainerDestination)
      allowed = d > 0.0f;
  }
  if (allowed) extBoomMoveAmount += perInput * UniInput::GetTimeScale(UniInput::keycodeE);
}

// Moves by frame time alone, with no key involved: at the default rate a full stroke takes 1 /
// 0.689655 = 1.45 seconds. A connected container keeps the arms from closing but not from opening.
void ReachstackerController::Arms() {
  const float step = controls.armRate * armTravel * Time::deltaTime();
  if (openSpreader) {
    if (spreaderMoveAmount > -armTravel) spreaderMoveAmount -= step;
  } else if (!coupling.containerConnected && spreaderMoveAmount < 0.0f) {
    spreaderMoveAmount += step;
  }
}

// Sets each pose from the built position and the counter, never from the current pose, so repeated
// calls do not add up. A telescope counter of -2 puts the boom 2 m out. Parts the model lacks are
// skipped.
void ReachstackerController::PlaceParts() {
  if (RSMainBoomTrans)
    RSMainBoomTrans->transform().setLocalRotation(AngleAxis(RSMainBoomRot.x, boomAxis));
  if (RSSpreaderTrans)
    RSSpreaderTrans->transform().setLocalRotation(AngleAxis(RSSpreaderVector.x, levelAxis));
  if (RSExtensionBoomTrans)
    RSExtensionBoomTrans->transform().setLocalPosition(RSExtensionBoomVector +
                                                       telescopeAxis * TelescopeOut());
  if (RSSpreaderLeftArmTrans)
    RSSpreaderLeftArmTrans->transform().setLocalPosition(RSSpreaderLeftArmVector +
                                                         leftArmAxis * ArmsOut());
  if (RSSpreaderRightArmTrans)
    RSSpreaderRightArmTrans->transform().setLocalPosition(RSSpreaderRightArmVector +
                                                          rightArmAxis * ArmsOut());
}

void ReachstackerController::TurnCylinders() {
  FacePair(RSLpUpDummyTrans, RSLpDownDummyTrans);
  FacePair(RSRpUpDummyTrans, RSRpDownDummyTrans);
  FacePair(RSSepFLODumTrans, RSSepFLIDumTrans);
  FacePair(RSSepFRODumTrans, RSSepFRIDumTrans);
  FacePair(RSSepRLODumTrans, RSSepRLIDumTrans);
  FacePair(RSSepRRODumTrans, RSSepRRIDumTrans);
}

void ReachstackerController::OnAttachKey() {
  GameController* gc = gameRoot.get();
  if (coupling.containerConnected) {
    // The trailer and the box are looked up before Release, while the coupling still holds the
    // box.
    const bool ontoTrailer = coupling.body && coupling.body->colliderInTrailer;
    TrailerController* trailer = ontoTrailer ? coupling.body->trailerScript.get() : nullptr;
    SceneObject* box = coupling.CarriedContainer();
    coupling.Release(gc);
    // Set on a trailer, the box is the trailer's load: the machine that takes it off next, and
    // the truck's driver, know it as that.
    if (trailer && box) trailer->containerObject = box;
    // The spreader still sits on the box just set down: it may not come down further until it
    // has left the trailer.
    if (ontoTrailer) coupling.blockSpreaderDown = true;
    return;
  }
  if (!coupling.colliderEntered || coupling.blockSpreaderDown) {
    SpreaderCoupling::ShowHelp(gc);
    return;
  }
  // A failed attach leaves the block and the destination flag untouched.
  if (!coupling.Attach(gc, scene())) return;
  if (coupling.body) coupling.body->inContainerDestination = false;
  // Stops the lowering right after a pick-up. Update lifts the block once the coupling's body no
  // longer has a trailer, so a box taken from open ground is free again on the next frame.
  coupling.blockSpreaderDown = true;
}

// The counters are cleared before PlaceParts and the cylinders turned after it, since each step
// reads the result of the one before. Controls end up disabled, and Update then does nothing until
// they are enabled again.
void ReachstackerController::InitVehicle() {
  ReturnToStartPose();
  RSMainBoomRot.x = 0.0f;
  RSSpreaderVector.x = 0.0f;
  mainBoomRotateAmount = 0.0f;
  extBoomMoveAmount = 0.0f;
  extBoomMoveDirection = 0;
  spreaderMoveAmount = 0.0f;
  PlaceParts();
  TurnCylinders();
  coupling.Reset(&scene());
  openSpreader = false;
  controlEnabled = false;
  coupling.containerConnected = false;
  if (cabCamera) cabCamera->transform().setLocalRotation(cabStartRotation);
}

// Each reference this class adds has to be passed on here, and the coupling remaps its own; a new
// Ref field needs a line too, or it would keep pointing at the old object.
void ReachstackerController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  m(RSRigidbody);
  m(RSMainBoomTrans);
  m(RSExtensionBoomTrans);
  m(RSSpreaderTrans);
  m(RSSpreaderRigidbody);
  m(RSSpreaderLeftArmTrans);
  m(RSSpreaderRightArmTrans);
  for (Ref<SceneObject>* r :
       {&RSLpUpDummyTrans, &RSLpDownDummyTrans, &RSRpUpDummyTrans, &RSRpDownDummyTrans,
        &RSSepFLODumTrans, &RSSepFLIDumTrans, &RSSepFRODumTrans, &RSSepFRIDumTrans,
        &RSSepRLODumTrans, &RSSepRLIDumTrans, &RSSepRRODumTrans, &RSSepRRIDumTrans})
    m(*r);
  m(vehicleScript);
  m(cabCamera);
  coupling.RemapRefs(m);
}

}  // namespace qs
