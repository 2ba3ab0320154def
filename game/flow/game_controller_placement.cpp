// GameController: the bell and the "Press" hint of a spreader settling on a box, and the
// portal crane's hand-back of the loaded truck.
#include "engine/audio/audio_source.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"

namespace qs {

namespace {

// How long the hint stays up; the arrow points at the attach button on the left.
constexpr float kPressHintSeconds = 3.0f;

// The crane's automatic sequence places boxes itself: the hint would only be noise then.
template <class Crane>
bool AutopilotRunning(const Crane* c) {
  if constexpr (requires { c->autopilotRun; })
    return c && c->autopilotRun;
  else
    return false;
}

}  // namespace

void GameController::CollidersInContainer(SceneObject* unit) {
  if (bellRinged) return;
  if (bellSound) bellSound->Play();
  bellRinged = true;
  if (AutopilotRunning(portalCraneScript.get())) return;
  if (alertTextScript)
    alertTextScript->ShowAlert("<--- " + GameSceneLoader::pressName + "       ", kPressHintSeconds,
                               true);
}

void GameController::ColliderExitContainer(SceneObject* unit) {
  bellRinged = false;
}

void GameController::ContainerAtTarget(SceneObject* unit) {
  if (bellSound) bellSound->Play();
}

void GameController::PortTruckLoaded(SceneObject* unit) {
  activeVehicle = kPortTruck;
  ChangeActiveVehicle();
}

}  // namespace qs
