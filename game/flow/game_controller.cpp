// GameController: scene start and the per-frame loop (see the header for how the class is
// split over files).
#include "game/flow/game_controller.h"

#include <cmath>
#include <string>

#include "engine/audio/audio_listener.h"
#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/key_codes.h"
#include "engine/physics/collider.h"
#include "engine/render/camera.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/placement/place_mark.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/hud/scroll_text_controller.h"
#include "game/input/gamepad_feed.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/machine_controller.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"
#include "game/vehicles/rtg/rtg_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "game/vehicles/truck/truck_controller.h"

namespace qs {

namespace {
// The identifiers of C and V stay on these two functions whatever the key assignment says.
constexpr int kKeyC = 99, kKeyV = 118;
// Speedometer: 0 km/h at 47.57 degrees, every 80 km/h turns the needle by -154.83 degrees.
constexpr float kNeedleZero = 47.57f, kNeedlePer80 = 154.83f;
}  // namespace

void GameController::Start() {
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  // The ad service and both formats (its card style follows the stored "AdsChoice").
  StartAds();
  objectRefList.clear();
  if (speedometerNeedleTransform)
    speedometerNeedleVector = speedometerNeedleTransform->localEulerAngles();

  // Top speeds of the driving models from the stored upgrades.
  auto speed = [](VehicleSlot& v, const char* key, float extra) {
    if (v.driving) v.driving->maxSpeed = float(StoredInt(key)) + extra;
  };
  speed(vehicles[kSideloader], keys::kSideloaderSpeed, 0);
  speed(vehicles[kStraddle], keys::kStraddleSpeed, 0);
  speed(vehicles[kPortTruck], keys::kTruckSpeed, 0);
  speed(vehicles[kReachstacker], keys::kReachstackerSpeed, 5);

  if (portalCraneDestination) portalCraneDestination->SetActive(false);
  if (portalCraneDrop) portalCraneDrop->SetActive(false);
  followCamObjList.clear();
  allowedVehiclesList.clear();

  StartLevel(GameSceneLoader::LevelNumber);
  if (levelEndPanel) levelEndPanel->SetActive(false);
  if (pausePanel) pausePanel->SetActive(false);
  lastRebuildCount = RebuildUntilValid();

  // The control scheme and the key assignment of the settings.
  UniInput::ApplyStoredControls(StoredInt(keys::kTargeting),
                                SecurePrefs::GetString(keys::kKeycodes));
  if (cameraFollower) cameraFollower->RunTransformer();
  if (watchText) watchText->text = GameSceneLoader::levelEndSkipWatchName;
  for (VehicleSlot& v : vehicles)
    if (v.audioSource) v.audioSource->Stop();
}

void GameController::Update() {
  const float dt = Time::deltaTime();
  UniInput::FrameStep();
  // Asked only to start and stop the ramps of the physical keys; the answers are not used.
  for (int k : {UniInput::keycodeA, UniInput::keycodeD, UniInput::keycodeW, UniInput::keycodeS}) {
    UniInput::GetKeyDown(k);
    UniInput::GetKeyUp(k);
  }
  // Engine start: control is handed over once the start sound has had its half second.
  if (engineSoundActive &&
      (!engineStartSound || engineStartSound->time() > 0.5f || !engineStartSound->isPlaying())) {
    if (activeAudioSource) activeAudioSource->Play();
    engineSoundActive = false;
    if (vehicleToBeControlled) vehicleToBeControlled->controlled = true;
  }
  if (activeAudioSource)
    activeAudioSource->volume = 0.3f + 0.7f * std::fmin(timeElapsed - engineStartTime, 1.0f);

  // Asked before the fly-over test, so that a press during the fly-over is used up.
  if (UniInput::GetKeyDown(kKeyC) && !cameraFollowerRunning) {
    const int i = NearestVehicle();
    if (i != -1) {
      activeVehicle = i;
      ChangeActiveVehicle();
    }
  }
  if (UniInput::GetKeyDown(kKeyV) && !cameraFollowerRunning) {
    cameraOut = !cameraOut;
    if (const MachineInfo* m = MachineByIndex(activeVehicle)) {
      VehicleSlot& v = vehicles[size_t(m->index)];
      if (v.outCamera && v.cabCamera) {
        const bool out = v.outCamera->enabled();
        v.outCamera->setEnabled(!out);
        v.cabCamera->setEnabled(out);
        activeCamera = out ? v.cabCamera : v.outCamera;
      }
    }
  }

  if (Time::timeScale() == 1.0f) {
    deltaTime += (dt - deltaTime) * 0.1f;
    timeElapsed += dt;
    fps = deltaTime > 0 ? 1.0f / deltaTime : 0.0f;
  }
  Countdown();

  // A test drive lasts as long as the ads allow: each further minute is bought by an
  // interstitial; none ready when one is due ends the drive on the next frame.
  if (GameSceneLoader::LevelNumber == -1) {
    if (checkAds && timeElapsed > 35.0f) OnMainMenuClick();
    if (timeElapsed > 60.0f) {
      if (ShowInterstitialIfReady()) {
        testLevelAdsShownTime = timeElapsed;
        timeElapsed = 0;
      } else {
        checkAds = true;
      }
    }
  }

  if (speedometerNeedleTransform)
    speedometerNeedleTransform->setLocalEulerAngles(
        {speedometerNeedleVector.x, speedometerNeedleVector.y,
         vehicleSpeed / -80.0f * kNeedlePer80 + kNeedleZero});

  // The back key, or a gamepad's start button (which presses the virtual return key).
  const bool padPause = UniInput::CheckKeyDown(GamepadFeed::kPauseKey);
  if ((Input::GetKeyDown(keys::kEscape) || padPause) && !panelShowing(pausePanel)) OnPauseClick();
}

void GameController::Countdown() {
  if (countdownTime > 0) {
    if (countdownText) {
      countdownText->gameObject().SetActive(true);
      countdownText->text = std::to_string(int(countdownTime));
    }
    countdownTime -= Time::deltaTime();
    return;
  }
  if (countdownTime != -5.0f) {
    CountdownEnded();
    countdownTime = -5.0f;
  }
  if (countdownText) countdownText->gameObject().SetActive(false);
}

void GameController::CountdownEnded() {
  if (portalCraneScript) portalCraneScript->rotateEnabled = true;
  activeVehicle = kPortalCrane;
  ChangeActiveVehicle();
  if (scrollTextScript) scrollTextScript->ShowAlert(GameSceneLoader::waitLoadingName, 5.0f);
}

void GameController::UpdateContainerLeftText() {
  if (containerLeftText)
    containerLeftText->text = std::to_string(destinationCompleted) + "/" +
                              std::to_string(destinationCount) + " " +
                              GameSceneLoader::containerName;
}

SceneObject* GameController::ReturnVehicle(int vehicleNumber) {
  if (const MachineInfo* m = MachineByIndex(vehicleNumber))
    return vehicles[size_t(m->index)].obj.get();
  // Any other number names no machine: a new empty object, as nothing matches it.
  return scene().CreateObject("NoVehicle");
}

void GameController::naviToGreen() {
  if (naviImage) naviImage->color = {0, 1, naviImage->color.z, naviImage->color.w};
}

void GameController::naviToRed() {
  if (naviImage) naviImage->color = {1, 0, naviImage->color.z, naviImage->color.w};
}

bool GameController::panelShowing(const Ref<SceneObject>& p) const {
  return p && p->activeSelf();
}

Ref<SceneObject> GameController::corner(const std::string& name) const {
  for (const auto& [n, o] : cornerObjects)
    if (n == name) return o;
  return nullptr;
}

void GameController::RemapRefs(const RefRemapper& m) {
  for (VehicleSlot& v : vehicles) {
    m(v.obj);
    m(v.driving);
    m(v.script);
    m(v.outCamera);
    m(v.cabCamera);
    m(v.listener);
    m(v.audioSource);
  }
  m(allowedVehiclesList);
  m(followCamObjList);
  m(objectRefList);
  m(target1);
  m(target2);
  m(target3);
  m(target4);
  m(selectedContainerTarget);
  m(activeCamera);
  m(activeAudioSource);
  m(vehicleToBeControlled);
  m(straddleScript);
  m(reachScript);
  m(rtgScript);
  m(truckScript);
  m(portalCraneScript);
  m(shipCraneScript);
  m(sideloaderTruckScript);
  m(trailerController);
  m(trailerAutoController);
  m(truckAutoController);
  m(truckAutoObj);
  m(trailerObj);
  m(trailerAutoObj);
  m(cameraFollower);
  m(engineSound);
  m(engineStartSound);
  m(bellSound);
  m(containerObjects);
  m(arrowGreen);
  m(arrowRed);
  m(containerDestination);
  m(vehicleStopTargetObj);
  m(vehicleStopTarget2Obj);
  for (auto& c : cornerObjects) m(c.second);
  m(portalCraneDrop);
  m(portalCraneDestination);
  m(portalCraneSpawnLocation);
  m(dropScript);
  m(trailerPlaceScript);
  m(spawnPlaceCol);
  m(PortalCranePathGroup);
  m(ShipCranePathGroup);
  m(RtgCranePathGroup);
  m(AutodriveTruckPortalCraneLookAt);
  m(autoTruckCamObject);
  m(pausePanel);
  m(levelEndPanel);
  m(gameOverPanelObj);
  m(repairPanelObj);
  m(pausePanelLevelText);
  m(levelEndPanelLevelText);
  m(countdownText);
  m(containerLeftText);
  m(lifeText);
  m(watchText);
  m(containerTextObj);
  m(lifeTextObj);
  m(speedoObj);
  m(naviObj);
  m(naviImage);
  m(speedometerNeedleTransform);
  m(alertTextScript);
  m(attachButton);
  m(scrollTextScript);
  m(attachButtonObj);
  m(openSprButtonObj);
  m(cButtonObj);
  m(vButtonObj);
  m(zxThumbObj);
  m(qeThumbObj);
  m(openSprButtonText);
  for (auto* r : {&levelCompletedObj, &timeoutObj, &nextLevelButtonObj, &watchButtonEndObj,
                  &watchTextObj, &coinsObj})
    m(*r);
  for (auto* t :
       {&levelPointText, &levelTimeText, &distanceText, &angleText, &timePointText,
        &distancePointText, &anglePointText, &levelEndWatchText, &totalXpText, &levelCoinsText})
    m(*t);
  RemapDamageAndAdRefs(m);
}

}  // namespace qs
