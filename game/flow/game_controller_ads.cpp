// GameController: the advertising flow. One interstitial and one rewarded video are kept
// loaded; a failed load retries after 2, 4, 8, 16, 32 and then 64 s (the count of failures in
// a row is shared by both kinds, so two failing kinds back off faster); interstitials show at
// the natural breaks, and a rewarded video's reward either skips a timed-out level or repairs
// the broken machine, as watchingAdsForSkipLevel says.
//
// The service's callbacks hold a reference to this controller, so those that arrive after the
// level scene is gone do nothing; the timed reloads are this component's own timed calls and
// lapse with it.
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/services/ad_service.h"
#include "engine/services/build_settings.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/hud/alert_visibility_changer.h"

namespace qs {

namespace {

// The ad set-up is a build setting: the service's key and the two units.
constexpr const char* kAdSdkKey = build::kAdSdkKey;
constexpr const char* kInterstitialUnit = build::kAdInterstitialUnit;
constexpr const char* kRewardedUnit = build::kAdRewardedUnit;

constexpr int kMaxBackoffExponent = 6;  // 64 s between tries at most
constexpr float kNotLoadedAlertSeconds = 5.0f;
constexpr float kSkipTimeBeforeLimit = 5.0f;  // a skip scores as a delivery just inside the limit

template <class Fn>
AdCallback Call(GameController* gc, Fn fn) {
  return [root = Ref<GameController>(gc), fn](const std::string&, const AdInfo&) {
    if (root) (root.get()->*fn)();
  };
}

}  // namespace

float GameController::RetryDelay(int attempt) {
  return std::pow(2.0f, float(std::clamp(attempt, 0, kMaxBackoffExponent)));
}

void GameController::StartAds() {
  if (interstitialAdUnitId.empty()) interstitialAdUnitId = kInterstitialUnit;
  if (rewardedAdUnitId.empty()) rewardedAdUnitId = kRewardedUnit;
  hasInterstitialVideo = hasRewardedVideo = false;
  retryAttempt = 0;
  pauseForAds = watchingAdsForSkipLevel = false;
  AdService& ads = AdService::Get();
  ads.settings.style = StoredInt(keys::kAdsChoice) == 1 ? 1 : 0;
  ads.SetSdkKey(kAdSdkKey);
  ads.Initialize();
  InitializeInterstitialAds();
  InitializeRewardedAds();
}

void GameController::InitializeInterstitialAds() {
  InterstitialCallbacks c;
  c.loaded = Call(this, &GameController::OnInterstitialLoaded);
  c.loadFailed = Call(this, &GameController::OnInterstitialLoadFailed);
  c.displayed = Call(this, &GameController::OnInterstitialDisplayed);
  c.clicked = Call(this, &GameController::OnInterstitialClicked);
  c.hidden = Call(this, &GameController::OnInterstitialHidden);
  c.displayFailed = Call(this, &GameController::OnInterstitialDisplayFailed);
  AdService::Get().SetInterstitialCallbacks(std::move(c));
  LoadInterstitial();
}

void GameController::InitializeRewardedAds() {
  RewardedCallbacks c;
  c.loaded = Call(this, &GameController::OnRewardedLoaded);
  c.loadFailed = Call(this, &GameController::OnRewardedLoadFailed);
  c.displayed = Call(this, &GameController::OnRewardedDisplayed);
  c.clicked = Call(this, &GameController::OnRewardedClicked);
  c.revenuePaid = Call(this, &GameController::OnRewardedRevenuePaid);
  c.hidden = Call(this, &GameController::OnRewardedHidden);
  c.displayFailed = Call(this, &GameController::OnRewardedDisplayFailed);
  c.rewardReceived = [root = Ref<GameController>(this)](const std::string&, const std::string&, int,
                                                        const AdInfo&) {
    if (root) root->OnRewardedRewardReceived();
  };
  AdService::Get().SetRewardedCallbacks(std::move(c));
  LoadRewardedAd();
}

void GameController::LoadInterstitial() {
  AdService::Get().LoadInterstitial(interstitialAdUnitId);
}

void GameController::LoadRewardedAd() {
  AdService::Get().LoadRewardedAd(rewardedAdUnitId);
}

void GameController::RequestRewardedInterstitial() {
  AdService::Get().LoadRewardedInterstitialAd(rewardedAdUnitId);
}

bool GameController::ShowInterstitialIfReady() {
  if (!hasInterstitialVideo) return false;
  AdService::Get().ShowInterstitial(interstitialAdUnitId);
  GameSceneLoader::adsLoaded = false;
  return true;
}

void GameController::WatchRewardedVideo() {
  if (hasRewardedVideo) {
    AdService::Get().ShowRewardedAd(rewardedAdUnitId);
    return;
  }
  // Nothing will come on screen, so nothing may stay paused for it.
  pauseForAds = false;
  if (alertTextScript)
    alertTextScript->ShowAlert("Please wait Rewarded video not loaded", kNotLoadedAlertSeconds,
                               false);
}

void GameController::ShowAdsExtra() {
  if (showExtraAds && GameSceneLoader::LevelNumber != -1 && ShowInterstitialIfReady())
    pauseForAds = true;
  showExtraAds = false;
  adShownOnLevelEnd = false;
}

// --- Interstitial callbacks -------------------------------------------------------------------

void GameController::OnInterstitialLoaded() {
  retryAttempt = 0;
  hasInterstitialVideo = true;
  GameSceneLoader::adsLoaded = true;
  checkAds = false;
  if (GameSceneLoader::LevelNumber == -1 && testLevelAdsShownTime == 0.0f) {
    ShowInterstitialIfReady();
    testLevelAdsShownTime = timeElapsed;
  }
}

void GameController::OnInterstitialLoadFailed() {
  hasInterstitialVideo = false;
  retryAttempt += 1;
  const float delay = RetryDelay(retryAttempt);
  Log::Debug("ads: interstitial load failed " + std::to_string(retryAttempt) +
             " in a row; next try in " + std::to_string(int(delay)) + " s");
  Invoke("LoadInterstitial", delay, [this] { LoadInterstitial(); });
}

void GameController::OnInterstitialDisplayed() {
  hasInterstitialVideo = false;
}

void GameController::OnInterstitialClicked() {
  pauseForAds = true;
}

void GameController::OnInterstitialHidden() {
  pauseForAds = false;
  LoadInterstitial();
}

void GameController::OnInterstitialDisplayFailed() {
  pauseForAds = false;
  LoadInterstitial();
}

// --- Rewarded callbacks -----------------------------------------------------------------------

void GameController::OnRewardedLoaded() {
  hasRewardedVideo = true;
  retryAttempt = 0;
}

void GameController::OnRewardedLoadFailed() {
  retryAttempt += 1;
  hasRewardedVideo = false;
  const float delay = RetryDelay(retryAttempt);
  Log::Debug("ads: rewarded video load failed " + std::to_string(retryAttempt) +
             " in a row; next try in " + std::to_string(int(delay)) + " s");
  Invoke("LoadRewardedAd", delay, [this] { LoadRewardedAd(); });
}

void GameController::OnRewardedDisplayed() {
  hasRewardedVideo = false;
}

void GameController::OnRewardedClicked() {}

void GameController::OnRewardedRevenuePaid() {}

void GameController::OnRewardedHidden() {
  pauseForAds = false;
  LoadRewardedAd();
}

void GameController::OnRewardedDisplayFailed() {
  pauseForAds = false;
  LoadRewardedAd();
}

void GameController::OnRewardedRewardReceived() {
  if (watchingAdsForSkipLevel) {
    timeElapsed = levelTimeLimit - kSkipTimeBeforeLimit;
    Log::Debug("level " + std::to_string(GameSceneLoader::LevelNumber) +
               " skipped by a rewarded video");
    LevelEnded(nullptr);
    watchingAdsForSkipLevel = false;
    pauseForAds = false;
    return;
  }
  RepairVehicle(true);
}

void GameController::RemapDamageAndAdRefs(const RefRemapper& m) {
  m(vehicleRepairText);
  m(repairWatchText);
  m(damagedText);
  m(coinsText);
  m(coinsRepairObj);
}

}  // namespace qs
