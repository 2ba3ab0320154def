// GameController: leaving and rebuilding a level. Pause, resume, retry, next level, main menu,
// game over, the machines' reset and the rebuild-until-valid loop.
#include <string>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {
constexpr float kPaused = 0.0001f;  // practically stopped, but not game over
constexpr int kLeavePanelCoins = 20;
}  // namespace

void GameController::OnPauseClick() {
  if (activeAudioSource) {
    engineSoundStateBeforePause = activeAudioSource->mute;
    activeAudioSource->mute = true;
  }
  if (pausePanel) pausePanel->SetActive(true);
  TouchCameraDisabled += 1;
  TouchCameraInsideDisabled += 1;
  Time::setTimeScale(kPaused);
}

void GameController::OnResumeClick() {
  TouchCameraDisabled = 0;
  TouchCameraInsideDisabled = 0;
  if (pausePanel) pausePanel->SetActive(false);
  Time::setTimeScale(1.0f);
  if (activeAudioSource) activeAudioSource->mute = engineSoundStateBeforePause;
}

void GameController::TeardownLevel() {
  for (Ref<SceneObject>& o : objectRefList)
    if (o) scene().Destroy(o.get());
  objectRefList.clear();
  if (cameraFollower) cameraFollower->StopTransformer();
  ResetVehicles();
}

void GameController::OnRetryClick() {
  target1 = nullptr;
  target2 = nullptr;
  if (attachButton && attachButton->init) attachButton->Deattached();
  showExtraAds = true;
  testLevelAdsShownTime = 0;
  if (panelShowing(levelEndPanel)) {
    SecurePrefs::SetInt(keys::kCoins, StoredInt(keys::kCoins) + kLeavePanelCoins);
    if (ShowInterstitialIfReady()) pauseForAds = true;
  }
  if (openSprButtonText) openSprButtonText->text = "< Open";
  TeardownLevel();
  StartLevel(GameSceneLoader::LevelNumber);
  for (auto* p : {&pausePanel, &levelEndPanel, &gameOverPanelObj})
    if (*p) (*p)->SetActive(false);
  Time::setTimeScale(1.0f);
  timeElapsed = 0;
  // A retry started by the rebuild loop itself must not start another loop.
  if (!rebuilding_) lastRebuildCount = RebuildUntilValid();
  TouchCameraDisabled = 0;
  TouchCameraInsideDisabled = 0;
  if (engineSound) engineSound->mute = true;
  if (engineStartSound) engineStartSound->mute = true;
  if (!rebuilding_ && cameraFollower) {
    cameraFollower->Reset();
    cameraFollower->RunTransformer();
  }
}

void GameController::OnNextLevelClick() {
  target1 = nullptr;
  target2 = nullptr;
  if (attachButton) attachButton->Deattached();
  SecurePrefs::SetInt(keys::kCoins, StoredInt(keys::kCoins) + kLeavePanelCoins);
  if (openSprButtonText) openSprButtonText->text = "< Open";
  TeardownLevel();
  GameSceneLoader::LevelNumber += 1;
  // After the last level the menu shows its game-end panel; this frame still builds "level 33",
  // which has no case and so only runs the opening and closing parts.
  if (GameSceneLoader::LevelNumber == 33) OnMainMenuClick();
  StartLevel(GameSceneLoader::LevelNumber);
  for (auto* p : {&pausePanel, &levelEndPanel})
    if (*p) (*p)->SetActive(false);
  ChangeActiveVehicle();
  Time::setTimeScale(1.0f);
  timeElapsed = 0;
  lastRebuildCount = RebuildUntilValid();
  TouchCameraDisabled = 0;
  TouchCameraInsideDisabled = 0;
  if (engineSound) engineSound->mute = true;
  if (engineStartSound) engineStartSound->mute = true;
  if (cameraFollower) {
    cameraFollower->Reset();
    cameraFollower->RunTransformer();
  }
}

void GameController::OnMainMenuClick() {
  if (attachButton) attachButton->Deattached();
  if (panelShowing(levelEndPanel))
    SecurePrefs::SetInt(keys::kCoins, StoredInt(keys::kCoins) + kLeavePanelCoins);
  if (ShowInterstitialIfReady()) pauseForAds = true;
  TouchCameraDisabled = 0;
  TouchCameraInsideDisabled = 0;
  Time::setTimeScale(1.0f);
  SceneManager::LoadScene(kMenuSceneName);
}

void GameController::InitGameOverCondition() {
  if (Time::timeScale() == 0.0f) return;
  Time::setTimeScale(0.0f);
  ResetVehicles();
  if (gameOverPanelObj) gameOverPanelObj->SetActive(true);
  UniInput::ClearScales();
  if (onGameOver) onGameOver();
}

void GameController::ResetVehicles() {
  // Wheeled machines: the controller puts it back, then its driving model stops it.
  for (int i : {kStraddle, kRtgCrane, kReachstacker, kSideloader, kPortTruck}) {
    VehicleSlot& v = vehicles[size_t(i)];
    if (v.script) v.script->InitVehicle();
    if (v.driving) v.driving->Reset();
  }
  if (trailerController) trailerController->InitVehicle();
  if (truckAutoObj)
    if (auto* auto_truck = truckAutoObj->GetComponent<TruckController>()) auto_truck->InitVehicle();
  if (truckAutoController) truckAutoController->Reset();
  if (trailerAutoController) trailerAutoController->InitVehicle();
  if (portalCraneScript) portalCraneScript->InitVehicle();
  if (shipCraneScript) shipCraneScript->InitVehicle();
}

bool GameController::FollowListComplete() const {
  for (const Ref<SceneObject>& o : followCamObjList)
    if (!o) return false;
  return true;
}

int GameController::RebuildUntilValid() {
  // Each retry draws anew; a level whose target could not be made (a single-target build that
  // fell on a corner stack of one) comes out whole within a few tries. The cap only guards
  // against a yard that can never make it: such a level is left unbuilt rather than hanging.
  int rebuilds = 0;
  rebuilding_ = true;
  while (!FollowListComplete() && rebuilds < kMaxRebuilds) {
    ++rebuilds;
    OnRetryClick();
  }
  rebuilding_ = false;
  if (!FollowListComplete()) {
    Log::Error("level " + std::to_string(GameSceneLoader::LevelNumber) + " still lacks a " +
               "fly-over point after " + std::to_string(rebuilds) +
               " rebuilds; the level is cleared and nothing is started");
    for (Ref<SceneObject>& o : objectRefList)
      if (o) scene().Destroy(o.get());
    objectRefList.clear();
    followCamObjList.clear();
    target1 = target2 = target4 = nullptr;
    buildFailed = true;
    OnMainMenuClick();
  } else {
    buildFailed = false;
    Log::Debug("level " + std::to_string(GameSceneLoader::LevelNumber) + " ready after " +
               std::to_string(rebuilds) + " rebuilds");
  }
  return rebuilds;
}

}  // namespace qs
