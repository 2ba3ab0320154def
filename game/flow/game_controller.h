// GameController: the one controller of the level scene. It owns the machines and the level's
// state, builds the level named in the cross-scene record, runs the per-frame loop and serves
// the panels' buttons.
//
// The class is split by concern over several files:
//   game_controller.cpp        scene start, the per-frame loop, countdown, speedometer
//   game_controller_flow.cpp   pause, resume, retry, next level, main menu, game over, resets,
//                              the rebuild-until-valid loop
//   game/levels/stack_builder.cpp   the four stack builders, AddReference, trailer container
//   game/levels/level_setup.cpp     StartLevel: opening part, the catalogue's case, closing part
// The scene builder (game/scenes/level_scene.cpp) is the only place that wires the fields.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

class Camera;
class AudioSource;
class AudioListener;
class BoxCollider;
class SimpleCarController;
class MachineController;
class StraddleController;
class ReachstackerController;
class RtgController;
class TruckController;
class PortalCraneController;
class ShipCraneController;
class SideloaderTruckController;
class TrailerController;
class FollowCameraTransformer;
class AlertVisibilityChanger;
class AttachButtonColorChanger;
class ScrollTextController;
class ContainerAtDrop;
class ContainerAtTarget;
struct LevelCase;
struct YardData;

// What one machine of the yard brings to the controller (index = vehicle index).
struct VehicleSlot {
  Ref<SceneObject> obj;              // the root object
  Ref<SimpleCarController> driving;  // none for the cranes on rails
  Ref<MachineController> script;     // the machine's own controller
  Ref<Camera> outCamera, cabCamera;
  Ref<AudioListener> listener;
  Ref<AudioSource> audioSource;  // engine loop, wheeled machines only
};

class GameController : public ComponentT<GameController> {
 public:
  // Runs before every other component in a frame, so the input step precedes every key query.
  int executionPriority() const override { return -1000; }

  void Start() override;
  void Update() override;

  // --- Level flow (buttons and calls from other components) -------------------------------
  void OnPauseClick();
  void OnResumeClick();
  void OnRetryClick();
  void OnNextLevelClick();
  void OnMainMenuClick();
  void InitGameOverCondition();
  void ResetVehicles();
  void Countdown();
  void CountdownEnded();
  void UpdateContainerLeftText();
  // Hands control to `activeVehicle`: cameras, listeners, controllers, engine start.
  void ChangeActiveVehicle();
  // The nearest allowed machine within its switching radius, or -1.
  int NearestVehicle();
  void naviToGreen();
  void naviToRed();
  SceneObject* ReturnVehicle(int vehicleNumber);
  // Buttons acting on the machine in use.
  void OnClickOpenSpreader();
  void TargetingClick();
  void changeVehicle();
  void LockTrucks() {}
  void UnlockTrucks() {}

  // --- Placement (game_controller_placement.cpp) --------------------------------------------
  // The spreader's grip test started to pass: the bell and the "Press" hint.
  void CollidersInContainer(SceneObject* unit);
  void ColliderExitContainer(SceneObject* unit);
  // Named as the placement rules name it: plays the level's bell (not the trailer place).
  void ContainerAtTarget(SceneObject* unit);
  void PortTruckLoaded(SceneObject* unit);

  // --- Results (game_controller_results.cpp) ------------------------------------------------
  void LevelEnded(SceneObject* unit);
  void OnWatchForNextLevel();

  // --- Level set-up ------------------------------------------------------------------------
  void StartLevel(int level);
  // Builds again while a fly-over point is missing, at most kMaxRebuilds times; returns the
  // number of rebuilds it took (the log tells of a level that never came out whole).
  int RebuildUntilValid();
  bool FollowListComplete() const;
  static constexpr int kMaxRebuilds = 50;

  // --- Stack builder -----------------------------------------------------------------------
  SceneObject* CreateObject3DArray(SceneObject* go, const std::vector<Ref<SceneObject>>& objectList,
                                   bool returnTargetContainer, int w, int l, int h, int hMin,
                                   float x, float y, float z, int splitCount, float splitDistance);
  SceneObject* CreateObject3DArrayWithDestination(SceneObject* go,
                                                  const std::vector<Ref<SceneObject>>& objectList,
                                                  bool returnTargetContainer, int w, int l, int h,
                                                  int hMin, float x, float y, float z,
                                                  int splitCount, float splitDistance);
  void CreateMultiObject3DArray(SceneObject* go, const std::vector<Ref<SceneObject>>& objectList,
                                bool returnTargetContainer, int targetCount, int w, int l, int h,
                                int hMin, float x, float y, float z, int splitCount,
                                float splitDistance);
  void CreateMultiObject3DArrayWithDestination(SceneObject* go,
                                               const std::vector<Ref<SceneObject>>& objectList,
                                               bool returnTargetContainer, int targetCount, int w,
                                               int l, int h, int hMin, float x, float y, float z,
                                               int splitCount, float splitDistance);
  SceneObject* AddReference(SceneObject* obj);
  Component* AddReference(Component* c);
  void InstantiateTrailerContainer();
  void DestroyTrailerContainer();

  // --- Shared statics ----------------------------------------------------------------------
  static inline float vehicleSpeed = 0.0f;
  static inline bool cameraOut = true;
  static inline float countdownTime = -5.0f;

  // --- Level state ---------------------------------------------------------------------------
  int activeVehicle = kSideloader;
  std::vector<Ref<SceneObject>> allowedVehiclesList;
  std::vector<Ref<SceneObject>> followCamObjList;
  std::vector<Ref<SceneObject>> objectRefList;
  Ref<SceneObject> target1, target2, target3, target4, selectedContainerTarget;
  float levelTimeLimit = 300.0f;
  float timeElapsed = 0.0f;
  float deltaTime = 1.0f / 60.0f, fps = 60.0f;
  float engineStartTime = 0.0f;
  int destinationCount = 1, destinationCompleted = 0;
  float angle = 0.0f, distance = 0.0f;
  int totalXP = 0;
  bool cameraFollowerRunning = false;
  Ref<Camera> activeCamera;
  Ref<AudioSource> activeAudioSource;
  bool engineSoundActive = false;
  Ref<SimpleCarController> vehicleToBeControlled;
  bool engineSoundStateBeforePause = true;
  bool bellRinged = false;
  int TouchCameraDisabled = 0, TouchCameraInsideDisabled = 0;
  bool autodriveLevel = false, truckAutoDriveContainerSpawn = false, vehicleCenteringActive = false,
       reachSprOpen = false;
  // Advertising flow fields (game_controller_ads.cpp; the level set-up writes some too).
  bool pauseForAds = false, checkAds = false, adShownOnLevelEnd = false, showExtraAds = false;
  float testLevelAdsShownTime = 0.0f;
  std::string interstitialAdUnitId, rewardedAdUnitId;  // build settings, set at creation
  bool hasInterstitialVideo = false, hasRewardedVideo = false, watchingAdsForSkipLevel = false;
  int retryAttempt = 0;  // failed loads in a row, both kinds together

  // --- Damage and repair (game_controller_damage.cpp) ---------------------------------------
  // Breaks the active machine and opens the damage panel.
  void VehicleDamagedEvent();
  // The damage panel's button: repair for coins, or ask for a rewarded video.
  void OnWatchRepairClick();
  void RepairVehicle(bool watchedAds);
  // The damage panel's widgets; taken from the panel's DamagePanel when the builder left them
  // unset.
  Ref<UiText> vehicleRepairText, repairWatchText, damagedText, coinsText;
  Ref<SceneObject> coinsRepairObj;

  // --- Advertising flow (game_controller_ads.cpp) -------------------------------------------
  // Step 1 of the scene start: the service and both formats.
  void StartAds();
  void InitializeInterstitialAds();
  void InitializeRewardedAds();
  void LoadInterstitial();
  void LoadRewardedAd();
  void WatchRewardedVideo();
  void ShowAdsExtra();
  // Shows the interstitial when one is loaded and clears adsLoaded; true when it did.
  bool ShowInterstitialIfReady();
  // The early request for the rewarded unit (time-out and damage panels, few coins).
  void RequestRewardedInterstitial();
  void OnInterstitialLoaded();
  void OnInterstitialLoadFailed();
  void OnInterstitialDisplayed();
  void OnInterstitialClicked();
  void OnInterstitialHidden();
  void OnInterstitialDisplayFailed();
  void OnRewardedLoaded();
  void OnRewardedLoadFailed();
  void OnRewardedDisplayed();
  void OnRewardedClicked();
  void OnRewardedRevenuePaid();
  void OnRewardedHidden();
  void OnRewardedDisplayFailed();
  void OnRewardedRewardReceived();
  // Seconds before the next reload after retryAttempt failures in a row: 2, 4, ... 64.
  static float RetryDelay(int attempt);
  void RemapDamageAndAdRefs(const RefRemapper& m);
  // Rebuilds the last StartLevel needed (for the log and tests), and whether the rebuild cap
  // was reached: the level then holds nothing to play.
  int lastRebuildCount = 0;
  bool buildFailed = false;

  // --- Scene references (set by the scene builder) -----------------------------------------
  std::array<VehicleSlot, kVehicleCount> vehicles;
  Ref<StraddleController> straddleScript;
  Ref<ReachstackerController> reachScript;
  Ref<RtgController> rtgScript;
  Ref<TruckController> truckScript;
  Ref<PortalCraneController> portalCraneScript;
  Ref<ShipCraneController> shipCraneScript;
  Ref<SideloaderTruckController> sideloaderTruckScript;
  Ref<TrailerController> trailerController, trailerAutoController;
  Ref<SimpleCarController> truckAutoController;
  Ref<SceneObject> truckAutoObj, trailerObj, trailerAutoObj;

  Ref<FollowCameraTransformer> cameraFollower;
  Ref<AudioSource> engineSound, engineStartSound, bellSound;

  // Templates.
  std::vector<Ref<SceneObject>> containerObjects;
  Ref<SceneObject> arrowGreen, arrowRed, containerDestination, vehicleStopTargetObj,
      vehicleStopTarget2Obj;

  // The yard's data: areas and their builder arguments (the scene builder keeps it alive).
  std::shared_ptr<const YardData> yard;

  // Corner objects by name, and every special place.
  std::vector<std::pair<std::string, Ref<SceneObject>>> cornerObjects;
  Ref<SceneObject> corner(const std::string& name) const;
  Ref<SceneObject> portalCraneDrop, portalCraneDestination, portalCraneSpawnLocation;
  Ref<ContainerAtDrop> dropScript;
  Ref<qs::ContainerAtTarget> trailerPlaceScript;
  Ref<BoxCollider> spawnPlaceCol;
  Ref<SceneObject> PortalCranePathGroup, ShipCranePathGroup, RtgCranePathGroup;
  Ref<SceneObject> AutodriveTruckPortalCraneLookAt, autoTruckCamObject;

  // Panels and HUD.
  Ref<SceneObject> pausePanel, levelEndPanel, gameOverPanelObj, repairPanelObj;
  Ref<UiText> pausePanelLevelText, levelEndPanelLevelText, countdownText, containerLeftText,
      lifeText, watchText;
  Ref<SceneObject> containerTextObj, lifeTextObj, speedoObj, naviObj;
  Ref<UiImage> naviImage;
  Transform* speedometerNeedleTransform = nullptr;
  Vec3 speedometerNeedleVector{0.0f};  // resting Euler angles of the needle
  Ref<AlertVisibilityChanger> alertTextScript;
  Ref<AttachButtonColorChanger> attachButton;  // the attach button's lamp
  Ref<ScrollTextController> scrollTextScript;
  // The attach-button lamp; its Attached/Deattached come with the HUD indicators.
  Ref<SceneObject> attachButtonObj, openSprButtonObj, cButtonObj, vButtonObj, zxThumbObj,
      qeThumbObj;
  Ref<UiText> openSprButtonText;

  // Called at the end of every StartLevel (the log of the build; tests listen too).
  std::function<void(const GameController&, int level)> onLevelBuilt;
  // --- Level-end panel parts (wired by the scene builder) -----------------------------------
  Ref<SceneObject> levelCompletedObj, timeoutObj, nextLevelButtonObj, watchButtonEndObj,
      watchTextObj, coinsObj;
  Ref<UiText> levelPointText, levelTimeText, distanceText, angleText, timePointText,
      distancePointText, anglePointText, levelEndWatchText, totalXpText, levelCoinsText;

  // Called when the game-over panel opens (the input layer clears its ramps then).
  std::function<void()> onGameOver;

  void RemapRefs(const RefRemapper& m) override;

 private:
  void RunLevelCase(const LevelCase& c);
  void BuildArea(const std::string& area, int targetKind, int targetCount, int lineIndex,
                 int hOverride);
  void LogBuild(int level) const;
  void TeardownLevel();
  bool panelShowing(const Ref<SceneObject>& p) const;
  bool rebuilding_ = false;
};

}  // namespace qs
