/*
 * Turns a trigger exit into a game over. The handler passes the leaving object's tag to a lookup
 * that zeroes the machine's life, then stops time and lets the level controller reset vehicles,
 * show its panel and notify its listener.
 */
#include "game/flow/placement/retry_level_on_fail.h"

#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

namespace {

int* CrossSceneLife(int vehicle) {
  switch (vehicle) {
    case kStraddle:
      return &GameSceneLoader::straddleLife;
    case kSideloader:
      return &GameSceneLoader::sideloaderLife;
    case kPortTruck:
      return &GameSceneLoader::truckLife;
    case kReachstacker:
      return &GameSceneLoader::reachstackerLife;
    case kRtgCrane:
      return &GameSceneLoader::rtgLife;
    default:
      return nullptr;
  }
}

}  // namespace

bool BreakMachineByTag(const std::string& tag) {
  for (const MachineInfo& m : kMachines) {
    if (m.tag != tag) continue;
    int* life = CrossSceneLife(m.index);
    // Tested before either write, so a machine without a cross-scene field or a stored key leaves
    // both lives untouched.
    if (!life || m.lifeKey.empty()) return false;
    SecurePrefs::SetInt(std::string(m.lifeKey), 0);
    *life = 0;
    return true;
  }
  return false;
}

void RetryLevelOnFail::OnTriggerExit(Collider& other) {
  const SceneObject& o = other.gameObject();
  Log::Debug("col.tag :" + o.tag);
  Log::Debug("col.name :" + o.name);
  // The result is ignored: a tag that matches no machine still ends the game.
  BreakMachineByTag(o.tag);
  // The game over of the level controller, without its "already over" test: a second thing
  // leaving in the same step ends the game again, to the same state.
  Time::setTimeScale(0.0f);
  // Time has already stopped, so without a controller the game still freezes, but no panel
  // appears.
  if (!gameRoot) return;
  gameRoot->ResetVehicles();
  if (gameRoot->gameOverPanelObj) gameRoot->gameOverPanelObj->SetActive(true);
  UniInput::ClearScales();
  if (gameRoot->onGameOver) gameRoot->onGameOver();
}

}  // namespace qs
