// The portal crane's automatic sequence, one phase at a time (see the note in
// portal_crane_controller.h). Each phase measures its gap to the target every frame and moves
// to close it; a gap that grows means the motion overshot, so the phase turns back. The turn
// slows at every reversal, the luff and the hoist slow near the end, so the sequence settles
// instead of hunting.
#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/placement/place_mark.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/look_at_script.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/portal_crane/portal_crane_parts.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {

void Show(const Ref<SceneObject>& o, bool shown) {
  if (o) o->SetActive(shown);
}

// Height is left out because the luff phase closes only the gap seen from above; AutoLower
// measures the vertical one.
float HorizontalGap(const Vec3& a, const Vec3& b) {
  return glm::length(Vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

// Each phase clears its own flag and sets the next one. As the flags are tested in sequence order,
// a following phase can start in the same frame, while the turn that AutoLift requests waits for
// the next call. autopilotRun ends up true only if a phase got past its guards this frame.
void PortalCraneController::RunAutopilot(float dt) {
  autopilotRun = false;
  if (rotateEnabled) AutoTurn(dt);
  CarryAlong();
  if (moveToTargetEnabled) AutoMove(dt);
  CarryAlong();
  if (downToTargetEnabled) AutoLower(dt);
  CarryAlong();
  if (liftTargetEnabled) AutoLift(dt);
  CarryAlong();
  if (containerToTrailerEnabled) AutoSetDown();
}

void PortalCraneController::ShowDrivingHud(bool shown) {
  GameController* gc = gameRoot.get();
  if (!gc) return;
  Show(gc->speedoObj, shown);
  Show(gc->containerTextObj, shown);
  Show(gc->naviObj, shown);
  // The on-screen thumbs only where the touch scheme is in use; the buttons always.
  const bool thumbs = shown && UniInput::targeting;
  Show(gc->zxThumbObj, thumbs);
  Show(gc->qeThumbObj, thumbs);
  Show(gc->attachButtonObj, shown);
  Show(gc->cButtonObj, shown);
  Show(gc->vButtonObj, shown);
}

// What the crane is to take at `what`: the box itself, or the box riding on the trailer whose
// pivot it is.
SceneObject* PortalCraneController::BoxAt(SceneObject* what) const {
  if (!what) return nullptr;
  if (what->CompareTag("Container") || what->GetComponent<RigidBody>()) return what;
  // The walk stops at the first trailer above, so an empty trailer gives null.
  for (Transform* t = what->transform().parent(); t; t = t->parent())
    if (auto* trailer = t->gameObject().GetComponent<TrailerController>())
      return trailer->containerObject.get();
  return nullptr;
}

void PortalCraneController::AutoTurn(float dt) {
  if (!target || !lookatBase || !lookatPivot) return;
  autopilotRun = true;
  // Done before the yaws are read, because the pivot's yaw is the heading the base is turned
  // toward.
  if (auto* look = lookatPivot->GetComponent<LookatContainer>()) look->Face();
  const float b = Yaw(lookatBase->transform().rotation());
  const float p = Yaw(lookatPivot->transform().rotation());
  const float step = controls.autoTurnRate * dt;
  // A reversal is a change from 1 to -1 or back, and multiplies the scale by autoTurnSlowdown,
  // with autoTurnSlowest as its floor. From 0, the value a finished turn leaves, the first step
  // does not count as one.
  auto slowOnReversal = [&](int now) {
    if (movementDirection == -now)
      autopilotMovementScale =
          std::max(autopilotMovementScale * controls.autoTurnSlowdown, controls.autoTurnSlowest);
    movementDirection = now;
  };
  float turn = 0.0f;
  bool ended = false;
  if (b > p) {
    slowOnReversal(1);
    turn = -step * autopilotMovementScale;
    ended = b - p < controls.headingTolerance;
  } else if (b < p) {
    slowOnReversal(-1);
    turn = step * autopilotMovementScale;
    ended = b - p > -controls.headingTolerance;
  } else {
    ended = true;
  }
  // The step of the ending frame is dropped, so the base rests where it was found within tolerance
  // instead of being moved once more.
  if (ended) {
    turn = 0.0f;
    rotateEnabled = false;
    moveToTargetEnabled = true;
    movementDirection = 0;
  }
  Slew(turn);
  // From now until AutoSetDown, the body trigger ignores destinations and containers it enters, so
  // boxes passed on the way do not become its target.
  if (coupling.body) coupling.body->autopilot = true;
  ShowDrivingHud(false);
}

void PortalCraneController::AutoMove(float dt) {
  if (!target || !spawnPivot) return;
  autopilotRun = true;
  const float gap =
      HorizontalGap(spawnPivot->transform().position(), target->transform().position());
  bool ended = false;
  // The first frame only records the gap, since there is no earlier one to tell whether the motion
  // is closing it.
  if (firstDistanceRun) {
    firstDistanceRun = false;
  } else {
    // Growth is tested before the tolerance, so the phase ends only on a frame where the gap did
    // not widen.
    if (gap > lastDistance) {
      direction = -direction;
    } else if (gap < controls.overTargetTolerance) {
      // Direction 0 matches neither branch below, so the arm angle stays unchanged on the ending
      // frame.
      direction = 0;
      PCMainArmRotAmount = 0.0f;
      ended = true;
    }
    // Within a metre the luff slows with the gap.
    const float factor = gap * 0.95f < 1.0f ? gap + 0.05f : 1.05f;
    // A gap of 0.5 gives 0.55 and a gap of 2 gives 1.05. The added 0.05 keeps the arm moving as
    // the gap nears zero.
    autopilotMovementScale = factor;
    const float step = controls.autoLuffRate * dt * factor;
    if (direction == 1 && PCMainArmRot < luffMax)
      PCMainArmRotAmount = step;
    else if (direction == -1 && PCMainArmRot > luffMin)
      PCMainArmRotAmount = -step;
    else
      PCMainArmRotAmount = 0.0f;
    PCMainArmRot += PCMainArmRotAmount;
    ApplyLuff();
  }
  lastDistance = gap;
  if (ended) {
    // AutoLower uses the same three fields, so they have to be back at their starting values
    // before it runs.
    lastDistance = 0.0f;
    firstDistanceRun = true;
    direction = 1;
    moveToTargetEnabled = false;
    downToTargetEnabled = true;
    movementDirection = 0;
  }
  if (spreaderScript) spreaderScript->Rotate();
}

void PortalCraneController::AutoLower(float dt) {
  if (!target || !spawnPivot) return;
  autopilotRun = true;
  if (containerDestination) containerDestination->targetActive = false;
  // The gap has no sign, so passing below the target shows only as a growing gap, which flips the
  // direction and raises the spreader again.
  const float a =
      std::fabs(spawnPivot->transform().position().y - target->transform().position().y);
  bool ended = false;
  if (firstDistanceRun) {
    firstDistanceRun = false;
  } else {
    const float factor = a < controls.lowerSlowZone ? controls.lowerSlowFactor : 1.0f;
    autopilotMovementScale = factor;
    if (a > lastDistance)
      direction = -direction;
    else if (a < controls.onTargetTolerance)
      ended = true;
    if (!ended) {
      // The rate goes by height, not by direction: below 0 the down rate serves both lowering and
      // raising.
      const bool low = PCSpreaderPivotMoveAmount < 0.0f;
      const float rate = low ? controls.autoHoistDownRate : controls.autoHoistUpRate;
      if (direction == 1)
        Hoist(-rate * dt * factor);
      else if (direction == -1 && PCSpreaderPivotMoveAmount < hoistUp)
        Hoist(rate * dt * factor);
    }
  }
  lastDistance = a;
  if (!ended) return;
  lastDistance = 0.0f;
  firstDistanceRun = true;
  direction = 1;
  downToTargetEnabled = false;
  // The same phase serves both halves of the sequence: with a box attached it leads to setting
  // down, without one to picking up and lifting.
  if (coupling.containerConnected) {
    containerToTrailerEnabled = true;
    return;
  }
  // Set before the controller is looked up, so the lift follows even when there is none.
  liftTargetEnabled = true;
  GameController* gc = gameRoot.get();
  if (!gc) return;
  if (SceneObject* made = InstantiateContainer(gc->containerObjects, BoxAt(target.get())))
    gc->AddReference(made);
}

void PortalCraneController::AutoLift(float dt) {
  autopilotRun = true;
  autopilotMovementScale = 1.0f;
  if (PCSpreaderPivotMoveAmount < hoistUp) {
    const bool low = PCSpreaderPivotMoveAmount < 0.0f;
    Hoist((low ? controls.autoHoistDownRate : controls.autoHoistUpRate) * dt);
    return;
  }
  liftTargetEnabled = false;
  // Without a destination the sequence stops here, with no further phase enabled.
  if (!destination) return;
  // The destination is moved into the target and emptied, so turn, luff and lowering run a second
  // time toward the set-down place.
  target = destination;
  destination = nullptr;
  rotateEnabled = true;
  // AutoTurn only ever reduces the scale, so the second turn needs it back at full.
  autopilotMovementScale = 1.0f;
}

void PortalCraneController::AutoSetDown() {
  autopilotRun = true;
  ConnectOrDisconnectContainer();
  // Cleared at once, so the connect-or-disconnect call above is made a single time per set-down.
  containerToTrailerEnabled = false;
  if (ContainerAtTarget* place = containerDestination.get()) {
    place->targetActive = false;
    place->target = nullptr;
    place->targetTrans = nullptr;
    place->gameObject().SetActive(false);
  }
  ShowDrivingHud(true);
  GameController* gc = gameRoot.get();
  if (gc) {
    // The truck's pointer shows where the box goes next: to the machine that takes it off.
    const int level = GameSceneLoader::LevelNumber;
    TruckController* truck = gc->truckScript.get();
    if (truck && truck->lookAtScript) {
      if (level == 4 || level == 10) truck->lookAtScript->path = gc->vehicles[kSideloader].obj;
      if (level == 6) truck->lookAtScript->path = gc->vehicles[kStraddle].obj;
    }
    gc->PortTruckLoaded(&gameObject());
  }
  // Lets the body trigger accept destinations and containers again for manual driving.
  if (coupling.body) coupling.body->autopilot = false;
}

}  // namespace qs
