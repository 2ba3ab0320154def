// GameController: the end of a level. Success or time-out, the points and what they earn, the
// level-end panel, the game-services reports and the skip of a timed-out level for coins.
//
// The rules themselves (points, rounding, texts) live in level_points.h as pure functions; this
// file applies them to the controller's fields, the store and the panel.
//
// Game services: the provider is made on first need, and the sign-in runs the moment it is made,
// as the menu's start does; the local provider signs in at once, so connectedToServices is set
// from then on. A provider made earlier (by the menu, or a test) is used as it is: whoever made
// it has signed in with it.
//
// Ads: the interstitial over the panel and the rewarded video of the skip are the ad flow's
// (game_controller_ads.cpp).
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/services/game_services.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/level_points.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"

namespace qs {

namespace {

constexpr float kLevelEndedTimeScale = 0.0001f;  // frozen behind the panel, not game over
constexpr int kSkipCost = 100;
// The skip is played as a delivery made just inside the limit.
constexpr float kSkipTimeBeforeLimit = 5.0f;

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

void SetText(const Ref<UiText>& t, const std::string& s) {
  if (t) t->text = s;
}

// --- Game services --------------------------------------------------------------------------
GameServices& Services() {
  if (!GameServices::active()) {
    std::vector<std::string> ids;
    for (const LevelAchievement& a : kLevelAchievements) ids.emplace_back(a.id);
    GameServices::Use(std::make_unique<LocalGameServices>(std::move(ids), kLevelScoreLeaderboard));
    GameServices& made = *GameServices::active();
    if (made.IsAvailable() && !GameSceneLoader::connectedToServices)
      made.SignIn([](bool ok) { GameSceneLoader::connectedToServices = ok; });
  }
  return *GameServices::active();
}

// The score and the level's achievement; fire-and-forget, made only while signed in.
void ReportSuccess(int level, int totalXP) {
  GameServices& s = Services();
  if (!GameSceneLoader::connectedToServices) return;
  s.ReportScore(totalXP, kLevelScoreLeaderboard, level, nullptr);
  const std::string_view a = AchievementForLevel(level);
  if (!a.empty()) s.ReportAchievementProgress(a, 100.0, nullptr);
}

}  // namespace

void GameController::LevelEnded(SceneObject* /*unit*/) {
  const int level = GameSceneLoader::LevelNumber;
  const bool success = LevelSucceeded(timeElapsed, levelTimeLimit, GameSceneLoader::adsLoaded);
  distance = TwoDecimals(distance);
  angle = std::fabs(TwoDecimals(angle));

  LevelPoints p;  // all 0 on a time-out
  if (success) {
    Show(levelCompletedObj, true);
    Show(nextLevelButtonObj, true);
    Show(coinsObj, true);
    Show(timeoutObj, false);
    Show(watchButtonEndObj, false);
    Show(watchTextObj, false);
    const int finished = StoredInt(keys::kLevelFinished);
    p = ComputeLevelPoints(level, timeElapsed, destinationCount, distance, angle,
                           finished >= level);
    totalXP = p.total();
    SetText(totalXpText, TotalPointsText(totalXP, GameSceneLoader::pointName));
    SecurePrefs::SetInt(keys::kEarnedXP, StoredInt(keys::kEarnedXP) + totalXP);
    Show(levelEndPanel, true);
    if (finished < level) SecurePrefs::SetInt(keys::kLevelFinished, level);
    Log::Debug("level " + std::to_string(level) + " finished: " + std::to_string(totalXP) +
               " points" + (finished >= level ? " (replay)" : ""));
    ReportSuccess(level, totalXP);
  } else {
    Show(levelCompletedObj, false);
    Show(nextLevelButtonObj, false);
    Show(coinsObj, false);
    Show(timeoutObj, true);
    if (StoredInt(keys::kCoins) > kSkipCost - 1) {
      SetText(levelEndWatchText, "-" + std::to_string(kSkipCost));
    } else {
      SetText(levelEndWatchText, GameSceneLoader::watchName);
      if (hasRewardedVideo) RequestRewardedInterstitial();
    }
    Show(watchButtonEndObj, true);
    Show(watchTextObj, true);
    SetText(totalXpText, "");
    Show(levelEndPanel, true);
    Log::Debug("level " + std::to_string(level) + " timed out");
  }

  const std::string& pointName = GameSceneLoader::pointName;
  SetText(levelTimeText, LevelTimeText(GameSceneLoader::timeName, timeElapsed));
  SetText(distanceText, DistanceText(GameSceneLoader::distanceName, distance));
  SetText(angleText, AngleText(GameSceneLoader::angleName, angle));
  SetText(timePointText, PointsText(p.time, pointName));
  SetText(levelPointText, PointsText(p.level, pointName));
  SetText(distancePointText, PointsText(p.distance, pointName));
  SetText(anglePointText, PointsText(p.angle, pointName));

  TouchCameraDisabled += 1;
  TouchCameraInsideDisabled += 1;
  Time::setTimeScale(kLevelEndedTimeScale);
  if (activeAudioSource) activeAudioSource->Stop();
  if (engineStartSound) engineStartSound->mute = true;
  if (ShowInterstitialIfReady()) {
    pauseForAds = true;
  } else {
    adShownOnLevelEnd = true;
  }
}

void GameController::OnWatchForNextLevel() {
  const int coins = StoredInt(keys::kCoins);
  if (coins >= kSkipCost) {
    SecurePrefs::SetInt(keys::kCoins, coins - kSkipCost);
    timeElapsed = levelTimeLimit - kSkipTimeBeforeLimit;
    Log::Debug("level " + std::to_string(GameSceneLoader::LevelNumber) + " skipped for coins");
    LevelEnded(nullptr);
    return;
  }
  // The reward ends the level as won (the ad flow's reward callback).
  pauseForAds = true;
  watchingAdsForSkipLevel = true;
  WatchRewardedVideo();
}

}  // namespace qs
