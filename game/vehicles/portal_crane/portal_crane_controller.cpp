/*
 * Moves the crane's parts from three running values: slew angle, luff angle and hoist travel. Each
 * frame the automatic sequence goes first and the hand controls second; the hand step turns key
 * input into small increments, applies them through Slew, ApplyLuff and Hoist, then sets the
 * carried box under the spreader. Taking and releasing a box goes through the coupling, whose
 * state also decides how far the hoist may go down. Start stores the rest positions that
 * InitVehicle later restores, so it has to run first.
 */
#include "game/vehicles/portal_crane/portal_crane_controller.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/physics/configurable_joint.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/place_mark.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_parts.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {
// The automatic truck drives on at this speed setting once its trailer was loaded or emptied.
constexpr int kAutoTruckOnwardKmh = 15;
}  // namespace

// The lower half of the templates and the last one are never taken for a hanging container.
static int HangingTemplateIndex(int n) {
  // One template gives index 0 and two give index 1; with 10 the draw is Range(5, 9). For n = 0
  // the result is 0, which is no valid index, so the caller rules out an empty list first.
  return n <= 2 ? n / 2 : Random::Range(n / 2, n - 1);
}

void PortalCraneController::Start() {
  PCUpperBodyRotY = 0.0f;
  UpBodyRotMod = 0.0f;
  if (PCUpperBodyTrans) PCUpperBodyTrans->transform().setLocalRotation(Quat(1, 0, 0, 0));
  if (PCSpreaderBodyTrans) PCSpreaderBodyTrans->transform().setLocalRotation(Quat(1, 0, 0, 0));
  if (PCSpreaderPivotTrans)
    PCSpreaderPivotVector = PCSpreaderPivotTrans->transform().localPosition();
  if (PCRopeTrans) {
    PCRopeVector = PCRopeTrans->transform().localPosition();
    ropeScaleVector = PCRopeTrans->transform().localScale();
  }
  // Hoist changes the working vectors by increments, so the rest values are copied now, before any
  // travel.
  pivotRest_ = PCSpreaderPivotVector;
  ropeRest_ = PCRopeVector;
  ropeScaleRest_ = ropeScaleVector;
  PCMainArmRot = 0.0f;  // the jib stands as built: luff 0
  autopilotEnabled = true;
}

bool PortalCraneController::InWorkingSector() const {
  // The sector lies around heading 0 and so wraps: with a half angle of 68 it covers 0 to 68 and
  // 292 to 360, the edges at 68 and 292 not included.
  return UpBodyRotMod < sectorHalfAngle || UpBodyRotMod > 360.0f - sectorHalfAngle;
}

float PortalCraneController::LowerLimit() const {
  // Travel counts negative downward, so the positive depths change sign: by default -11.6 inside
  // the sector and -6.5 outside.
  return InWorkingSector() ? -hoistDownSector : -hoistDownOutside;
}

void PortalCraneController::Update() {
  const float dt = Time::deltaTime();
  // The autopilot goes first, so ManualStep sees autopilotRun as it stands after this frame's
  // automatic work.
  RunAutopilot(dt);
  ManualStep();
}

void PortalCraneController::Slew(float upperTurn) {
  if (PCUpperBodyTrans && upperTurn != 0.0f) {
    Transform& t = PCUpperBodyTrans->transform();
    t.setLocalRotation(t.localRotation() * AngleAxis(upperTurn, kUp));
  }
  // The spreader turns back by as much, keeping its heading over the yard.
  if (PCSpreaderBodyTrans && upperTurn != 0.0f) {
    Transform& t = PCSpreaderBodyTrans->transform();
    t.setLocalRotation(t.localRotation() * AngleAxis(-upperTurn, kUp));
  }
  if (upperTurn != 0.0f) {
    // The count runs against the turn applied to the upper body: from 0, an upperTurn of 2 gives
    // -2 here and 358 in UpBodyRotMod.
    PCUpperBodyRotY -= upperTurn;
    UpBodyRotMod = PCUpperBodyRotY;
    // One turn either way at most: the accumulated value is brought back by one turn only.
    if (UpBodyRotMod < 0.0f) UpBodyRotMod += 360.0f;
    if (UpBodyRotMod > 360.0f) UpBodyRotMod -= 360.0f;
  }
  if (spreaderScript) spreaderScript->Rotate();
}

void PortalCraneController::ApplyLuff() {
  // Callers change PCMainArmRot freely and rely on this clamp. Both rotations are then set
  // outright from the angle, so no rounding error builds up in the transforms.
  PCMainArmRot = std::clamp(PCMainArmRot, luffMin, luffMax);
  if (PCMainArmTrans)
    PCMainArmTrans->transform().setLocalRotation(AngleAxis(PCMainArmRot, -kRight));
  // The jib head is turned back by the luff, so the hoist hangs plumb.
  if (jibHead) jibHead->transform().setLocalRotation(AngleAxis(PCMainArmRot, kRight));
}

void PortalCraneController::Hoist(float dy) {
  const float before = PCSpreaderPivotMoveAmount;
  // The clamp uses the sector's depth at any heading; the shallower limit outside the sector is
  // the caller's to apply through LowerLimit.
  PCSpreaderPivotMoveAmount = std::clamp(before + dy, -hoistDownSector, hoistUp);
  // Only the travel left after clamping is applied. From -11.5 with dy = -0.3 the amount stops at
  // -11.6, so the pivot drops 0.1, the rope's middle rises 0.05 relative to it, and the rope grows
  // by 0.1.
  const float moved = PCSpreaderPivotMoveAmount - before;
  PCSpreaderPivotVector.y += moved;
  // The rope's top stays at the jib head: its middle moves half as far, and it stretches.
  PCRopeVector.y -= moved * 0.5f;
  // Dividing by ropeLengthPerScale turns metres into scale units, so that value must not be zero.
  ropeScaleVector[ropeAxis] -= moved / ropeLengthPerScale;
  if (PCSpreaderPivotTrans)
    PCSpreaderPivotTrans->transform().setLocalPosition(PCSpreaderPivotVector);
  if (PCRopeTrans) {
    PCRopeTrans->transform().setLocalPosition(PCRopeVector);
    PCRopeTrans->transform().setLocalScale(ropeScaleVector);
  }
}

void PortalCraneController::AimCylinders() {
  auto face = [](SceneObject* part, SceneObject* at) {
    if (!part || !at) return;
    Transform& t = part->transform();
    // With both points in one place there is no direction to look along, so the part keeps its
    // rotation.
    if (glm::length(at->transform().position() - t.position()) > 1e-4f)
      t.lookAt(at->transform().position());
  };
  face(PCExtensionArmTrans.get(), PCUpperArmUpDummyTrans.get());
  face(PCUpperArmTrans.get(), PCExtensionArmUpDummyTrans.get());
}

void PortalCraneController::CarryAlong() {
  SceneObject* box = coupling.CarriedContainer();
  SceneObject* pivot = spawnPivot.get();
  if (!box || !pivot) return;
  // Only the spreader's yaw is taken over; pitch and roll are set to 0, so the box hangs level
  // whatever the parts above it do.
  const float yaw = Yaw(PCSpreaderBodyTrans ? PCSpreaderBodyTrans->transform().rotation()
                                            : pivot->transform().rotation()) +
                    coupling.reseatYawOffset + coupling::kBoxAcrossFrame;
  box->transform().setPositionAndRotation(pivot->transform().position(),
                                          QuatFromEuler(0, Wrap360(yaw), 0));
}

void PortalCraneController::ConsumeT() {
  UniInput::WithdrawPress(VirtualKey::kT);
}

void PortalCraneController::ManualStep() {
  // Done ahead of the early returns, so the cylinder halves keep facing each other while the
  // autopilot moves the jib or the controls are off.
  AimCylinders();
  // The whole hand step is skipped here, including UpdateGrip and CarryAlong at its end, and the
  // touch camera flags keep their last values.
  if (autopilotRun && !UniInput::dT) return;
  if (!controlEnabled) {
    touchCamActive = touchCamInsideActive = false;
    return;
  }
  for (int key : {UniInput::keycodeA, UniInput::keycodeD, UniInput::keycodeW, UniInput::keycodeS,
                  UniInput::keycodeZ, UniInput::keycodeX}) {
    // The results are dropped: the calls are made for what they do inside UniInput, ahead of the
    // scale reads below.
    UniInput::GetKeyDown(key);
    UniInput::GetKeyUp(key);
  }
  touchCamActive = touchCamInsideActive = true;
  SprTrailerTrigger* body = coupling.body.get();
  // Taking or setting down a box on a trailer sets this block. It holds until the body trigger no
  // longer has a trailer, which keeps the spreader from being lowered straight back onto it.
  if (!body || !body->trailerRigidbody) coupling.blockSpreaderDown = false;

  // Slew. Low over the quay the crane keeps to its working sector, unless the hoist is above
  // the free-turn travel.
  const bool free = PCSpreaderPivotMoveAmount > PCSpreaderPivotMoveAmountLimit;
  // Each key gets one degree of slack on the side where it leads back into the sector. With h =
  // 68, A raises UpBodyRotMod and stops at 68, while D still works up to 69, so a small overshoot
  // can be undone. Between 69 and 291 neither key turns the crane until the hoist is raised. At
  // the default limit of -63.4 the travel, never below -11.6, always counts as free.
  const float h = sectorHalfAngle;
  float turn = 0.0f;
  if (UniInput::aScale > 0.0f) {
    if (free || UpBodyRotMod < h || UpBodyRotMod > 360.0f - h - 1.0f)
      turn = -controls.turnRate * UniInput::GetTimeScale(UniInput::keycodeA);
  } else if (UniInput::dScale > 0.0f) {
    if (free || UpBodyRotMod > 360.0f - h || UpBodyRotMod < h + 1.0f)
      turn = controls.turnRate * UniInput::GetTimeScale(UniInput::keycodeD);
  }
  Slew(turn);

  // Luff: W wins.
  if (UniInput::wScale > 0.0f) {
    PCMainArmRotAmount =
        PCMainArmRot < luffMax ? controls.luffRate * UniInput::GetTimeScale(UniInput::keycodeW) : 0;
  } else if (UniInput::sScale > 0.0f) {
    PCMainArmRotAmount = PCMainArmRot > luffMin
                             ? -controls.luffRate * UniInput::GetTimeScale(UniInput::keycodeS)
                             : 0.0f;
  } else {
    PCMainArmRotAmount = 0.0f;
  }
  PCMainArmRot += PCMainArmRotAmount;
  // The amount is cleared at either stop before ApplyLuff clamps the angle: 28.48 + 0.05 gives
  // 28.53, so the amount becomes 0 and the angle 28.5.
  if (PCMainArmRot <= luffMin || PCMainArmRot >= luffMax) PCMainArmRotAmount = 0.0f;
  ApplyLuff();

  // Hoist: X wins. Above and below the rest height the hoist has travels of its own, each run
  // in the time the original controls give.
  const float travel = PCSpreaderPivotMoveAmount;
  // The rate follows the present height, not the direction of movement. By default the 1.3 m above
  // rest take about 156 input units and the 11.6 m below it about 352.
  const float rate = travel >= 0.0f ? controls.hoistUpRate : controls.hoistDownRate;
  if (UniInput::xScale > 0.0f) {
    PCSpreaderPivotMoveDirection = -1;
    // A spreader already deeper than the limit, say at -9 after leaving the sector where the limit
    // is -6.5, is not pulled up; it just cannot go lower.
    const float limit = LowerLimit();
    if (!coupling.blockSpreaderDown && travel > limit) {
      // A box hung on the spreader or re-seated under it shows up in the body trigger as a
      // fresh box below: it is no target to stop over.
      SceneObject* over = body ? body->containerPivotTrans.get() : nullptr;
      SceneObject* carried = coupling.CarriedContainer();
      const bool overItself =
          over && carried && (over == carried || over->transform().isChildOf(carried->transform()));
      // Over a trailer the approach still slows the hoist, even when the detected box is the
      // carried one.
      const bool limited = !overItself || body->colliderInTrailer;
      const float f = limited ? coupling.ApproachFactor() : 1.0f;
      // The second bound ends the step exactly on the limit: at -6.4 with a limit of -6.5, at most
      // 0.1 is left.
      float step = std::min(f * rate * UniInput::GetTimeScale(UniInput::keycodeX), travel - limit);
      // Where the approach measures a gap, the last step ends on the clearance, not past it.
      if (limited && f < 1.0f) {
        const bool overTrailer = body->colliderInTrailer && coupling.containerConnected;
        const float clearance =
            overTrailer ? coupling::kTrailerClearance : coupling.destinationClearance;
        // With a gap of 0.5 and a clearance of 0.2 the step is at most 0.3. A gap already smaller
        // than the clearance gives 0, since a negative step would lift the spreader.
        step = std::min(step, std::max(0.0f, coupling.containerDistance - clearance));
      }
      Hoist(-step);
    }
  } else if (UniInput::zScale > 0.0f) {
    PCSpreaderPivotMoveDirection = 1;
    if (travel < hoistUp) Hoist(rate * UniInput::GetTimeScale(UniInput::keycodeZ));
  } else {
    PCSpreaderPivotMoveDirection = 0;
  }

  // The grip is brought up to date after this frame's movement and before T is read, so attaching
  // is decided at the present position. CarryAlong comes last and picks up the slew, luff and
  // hoist just made.
  coupling.UpdateGrip(gameRoot.get(), &gameObject(), nullptr);
  if (UniInput::GetKeyDown(UniInput::keycodeT)) ConnectOrDisconnectContainer();
  CarryAlong();
}

void PortalCraneController::ConnectOrDisconnectContainer() {
  GameController* gc = gameRoot.get();
  SprTrailerTrigger* body = coupling.body.get();
  if (coupling.containerConnected) {
    // Trailer and box are fetched before the release, because the coupling's reference is cleared
    // below while the trailer still has to be given the box.
    const bool onTrailer = body && body->colliderInTrailer;
    TrailerController* trailer = onTrailer ? body->trailerScript.get() : nullptr;
    SceneObject* box = coupling.CarriedContainer();
    coupling.Release(gc);
    // Set down, the box is the level's, no longer the crane's to destroy on a reset.
    coupling.containerObject = nullptr;
    ConsumeT();
    // A box set down anywhere but on a trailer neither starts the truck nor counts toward the
    // level.
    if (!onTrailer) return;
    if (trailer) trailer->containerObject = box;
    coupling.blockSpreaderDown = true;
    if (startAutoDriveActive && gc && gc->truckAutoController) {
      gc->truckAutoController->startAutoDrive = true;
      gc->truckAutoController->targetSpeed = kAutoTruckOnwardKmh;
    }
    if (gc && gc->autodriveLevel) {
      gc->destinationCompleted += 1;
      gc->UpdateContainerLeftText();
      // Tested for equality, so the level ends on the one drop that reaches the count and not
      // again on later ones.
      if (gc->destinationCompleted == gc->destinationCount) {
        gc->LevelEnded(&gameObject());
        gc->ContainerAtTarget(target.get());
      }
    }
    return;
  }
  if (!coupling.colliderEntered || coupling.blockSpreaderDown) {
    SpreaderCoupling::ShowHelp(gc);
    return;
  }
  // A failed attach leaves the flags as they were and does not consume the T press.
  if (!coupling.Attach(gc, scene())) return;
  if (SceneObject* box = coupling.CarriedContainer())
    Log::Debug("ConfigurableJoint containerObject.name :" + box->name);
  if (body) {
    body->inContainerDestination = false;
    body->inContainerTarget = false;
  }
  // Away from a trailer this block lasts only until the next hand step, which clears it.
  coupling.blockSpreaderDown = true;
  ConsumeT();
  if (gc && gc->autodriveLevel && body && body->colliderInTrailer && gc->truckAutoController) {
    gc->truckAutoController->startAutoDrive = true;
    gc->truckAutoController->targetSpeed = kAutoTruckOnwardKmh;
  }
  CarryAlong();
}

SceneObject* PortalCraneController::InstantiateContainer(
    const std::vector<Ref<SceneObject>>& templates, SceneObject* container) {
  SceneObject* pivot = spawnPivot ? spawnPivot.get() : &gameObject();
  const Vec3 at = pivot->transform().position();
  const float yaw = Yaw(PCSpreaderBodyTrans ? PCSpreaderBodyTrans->transform().rotation()
                                            : pivot->transform().rotation()) +
                    coupling.reseatYawOffset + coupling::kBoxAcrossFrame;
  const Quat rot = QuatFromEuler(0, Wrap360(yaw), 0);
  SceneObject* made = nullptr;
  if (container) {
    // Name and parent are read from the old container, so it is destroyed only after the copy is
    // made. The copy stays under the same parent.
    made = scene().Instantiate(*container, at, rot, container->transform().parent());
    made->name = container->name;
    scene().Destroy(container);
  } else {
    if (templates.empty()) return nullptr;
    const Ref<SceneObject>& t = templates[size_t(HangingTemplateIndex(int(templates.size())))];
    // Both null returns come before any coupling state is touched, so a failed call hangs nothing
    // on the crane.
    if (!t) return nullptr;
    made = scene().Instantiate(*t, at, rot);
  }
  made->SetActive(true);
  auto* joint = made->GetComponent<ConfigurableJoint>();
  auto* body = made->GetComponent<RigidBody>();
  if (joint) {
    joint->yMotion = JointMotion::Locked;
    // The coupling's spreader body takes precedence; the crane's own reference is the fallback
    // when that one is not set.
    joint->connectedBody = coupling.spreaderRigidbody ? coupling.spreaderRigidbody : spreaderBody;
  }
  if (body) {
    body->setUseGravity(false);
    body->setIsKinematic(false);
    body->startAsleep = false;
  }
  // From here the box counts as held, so the next T releases it instead of trying to attach. Joint
  // and body may be null if the container lacks them.
  coupling.containerConnected = true;
  coupling.containerObject = made;
  coupling.carriedJoint = joint;
  coupling.carriedBody = body;
  for (SprColTrigger* c :
       {coupling.fl.get(), coupling.fr.get(), coupling.rl.get(), coupling.rr.get()}) {
    if (!c) continue;
    c->containerParentJoint = joint;
    c->containerRigidbody = body;
    c->disabled = true;
  }
  return made;
}

void PortalCraneController::InitVehicle() {
  ReturnToStartPose();
  // Whatever the turns added up to, the parts stand as built again.
  if (PCUpperBodyTrans) PCUpperBodyTrans->transform().setLocalRotation(Quat(1, 0, 0, 0));
  if (PCSpreaderBodyTrans) PCSpreaderBodyTrans->transform().setLocalRotation(Quat(1, 0, 0, 0));
  PCUpperBodyRotY = 0.0f;
  UpBodyRotMod = 0.0f;
  PCSpreaderPivotMoveAmount = 0.0f;
  // The vectors are reset along with the transforms; otherwise the next Hoist would continue from
  // the old travel and make the spreader jump.
  PCSpreaderPivotVector = pivotRest_;
  PCRopeVector = ropeRest_;
  ropeScaleVector = ropeScaleRest_;
  if (PCSpreaderPivotTrans)
    PCSpreaderPivotTrans->transform().setLocalPosition(PCSpreaderPivotVector);
  if (PCRopeTrans) {
    PCRopeTrans->transform().setLocalPosition(PCRopeVector);
    PCRopeTrans->transform().setLocalScale(ropeScaleVector);
  }
  coupling.Reset(&scene());
  autopilotMovementScale = 1.0f;
  controlEnabled = false;
  // All phase switches go off together with autopilotRun, so a reset in mid-sequence leaves no
  // phase on. autopilotEnabled keeps its value.
  rotateEnabled = moveToTargetEnabled = downToTargetEnabled = liftTargetEnabled =
      containerToTrailerEnabled = false;
  autopilotRun = false;
  firstDistanceRun = true;
  direction = 1;
  movementDirection = 0;
  lastDistance = 0.0f;
  target = nullptr;
  if (coupling.body) coupling.body->autopilot = false;
}

void PortalCraneController::RemapRefs(const RefRemapper& m) {
  // The base class remaps its own references first. Any Ref member added to this class needs a
  // line below, or it is left out of the remapping.
  MachineController::RemapRefs(m);
  m(PCUpperBodyTrans);
  m(PCMainArmTrans);
  m(jibHead);
  m(PCSpreaderPivotTrans);
  m(PCSpreaderBodyTrans);
  m(PCRopeTrans);
  m(PCUpperArmTrans);
  m(PCUpperArmUpDummyTrans);
  m(PCExtensionArmTrans);
  m(PCExtensionArmUpDummyTrans);
  m(spreaderScript);
  m(lookatPivot);
  m(lookatBase);
  m(spawnPivot);
  m(spreaderBody);
  m(containerDestination);
  m(target);
  m(destination);
  coupling.RemapRefs(m);
}

}  // namespace qs
