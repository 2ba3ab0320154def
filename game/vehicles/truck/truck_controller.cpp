#include "game/vehicles/truck/truck_controller.h"

#include "engine/core/transform.h"
#include "game/flow/game_controller.h"
#include "game/vehicles/truck/path_following.h"

namespace qs {

namespace {
// A machine below its start height by more than this has fallen off the yard.
constexpr float kFallDepth = 5.0f;
// The arrow's art points up the screen (+Y); the angles it is given count from the screen's
// right (an arrow at 90 points straight ahead).
constexpr float kArrowArtAngle = 90.0f;
}  // namespace

Vec3 NaviArrowAngles(const GameController* gc) {
  if (!gc || !gc->naviImage) return Vec3(0.0f);
  Vec3 e = gc->naviImage->gameObject().transform().localEulerAngles();
  e.z += kArrowArtAngle;
  return e;
}

void TurnNaviArrow(GameController* gc, const LookAtScript* pointer, Vec3& naviVector) {
  if (!pointer) return;
  const float b = pointer->transform().localEulerAngles().y;
  naviVector.z = 90.0f - b;
  if (gc && gc->naviImage)
    gc->naviImage->gameObject().transform().setLocalEulerAngles(
        {naviVector.x, naviVector.y, naviVector.z - kArrowArtAngle});
  // The canvases read the arrow's pose when they draw, later in this frame: nothing to flush.
}

void TruckController::Start() {
  initYPosition = transform().position().y;
  naviVector = NaviArrowAngles(gameRoot.get());
}

void TruckController::Update() {
  if (!controlled) return;
  if (transform().position().y < initYPosition - kFallDepth && gameRoot)
    gameRoot->InitGameOverCondition();
  TurnNaviArrow(gameRoot.get(), lookAtScript.get(), naviVector);
}

void TruckController::InitVehicle() {
  ReturnToStartPose();
  if (pathController) pathController->Reset();
}

void TruckController::RemapRefs(const RefRemapper& m) {
  MachineController::RemapRefs(m);
  m(lookAtScript);
  m(pathController);
}

}  // namespace qs
