// The level scene's ad flow on the game's own ad service: both kinds loaded at the start, the
// shared back-off of failed loads, interstitials at the breaks with the pause they hold, and a
// rewarded video whose reward skips a timed-out level or repairs the broken machine, and which
// pays nothing when closed early.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/services/ad_service.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/damage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/hud/ad_cards.h"
#include "game/hud/alert_visibility_changer.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

class AdFlowTest : public testing::Test {
 protected:
  AdFlowTest() {
    ads().ResetForTests();
    ads().settings.loadDelay = 0.25f;
  }
  ~AdFlowTest() override { ads().ResetForTests(); }
  static AdService& ads() { return AdService::Get(); }
  GameController* Start(int level = 1) {
    GameController* gc = fx.Load(level, 1);
    if (!gc) return nullptr;
    for (int i = 0; i < 2; ++i) {
      fx.Feed("fingerdown 1 640 360");
      fx.Feed("fingerup 1 640 360");
    }
    fx.Step(30);
    return gc;
  }
  AdCards* Cards() {
    auto all = fx.scene().FindObjectsOfType<AdCards>(true);
    return all.empty() ? nullptr : all.front();
  }
  void Seconds(float s) { fx.Step(int(s * 60 + 0.5f)); }
  test::LevelFixture fx;
};

TEST(AdBackoff, DoublesFromTwoSecondsUpToAMinuteAndMore) {
  const float expected[] = {2, 4, 8, 16, 32, 64, 64, 64};
  for (int attempt = 1; attempt <= 8; ++attempt)
    EXPECT_EQ(GameController::RetryDelay(attempt), expected[attempt - 1]) << attempt;
}

TEST_F(AdFlowTest, FailedLoadsRetryAfterGrowingDelaysSharedByBothKinds) {
  ads().settings.failLoads = true;
  GameController* gc = Start();
  ASSERT_TRUE(gc);
  // Each failure, of either kind, doubles the wait of that kind's next try: the failures in a
  // row count 1, 2, 3, ... across both, so the waits run 2, 4, 8, 16, 32, 64, 64 s in the
  // order the failures happen.
  ASSERT_TRUE(fx.runUntil([&] { return ads().loads().size() >= 9; }, 60 * 200));
  const auto& loads = ads().loads();
  EXPECT_EQ(loads[0].format, AdFormat::Interstitial);
  EXPECT_EQ(loads[1].format, AdFormat::Rewarded);
  // A failure comes loadDelay after its load; the kind's next load comes after the wait.
  std::vector<double> failures, waits;
  for (size_t i = 0; i < loads.size(); ++i)
    for (size_t j = i + 1; j < loads.size(); ++j)
      if (loads[j].format == loads[i].format) {
        failures.push_back(loads[i].at + 0.25);
        waits.push_back(loads[j].at - (loads[i].at + 0.25));
        break;
      }
  // In the order of the failures.
  std::vector<size_t> order(failures.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return failures[a] < failures[b]; });
  const double expected[] = {2, 4, 8, 16, 32, 64, 64};
  ASSERT_GE(order.size(), 7u);
  for (size_t k = 0; k < 7; ++k)
    EXPECT_NEAR(waits[order[k]], expected[k], 0.1) << "failure " << k + 1;
  EXPECT_FALSE(gc->hasInterstitialVideo);
  EXPECT_FALSE(gc->hasRewardedVideo);

  // The service recovers: the next load succeeds and the back-off starts afresh.
  ads().settings.failLoads = false;
  ASSERT_TRUE(
      fx.runUntil([&] { return gc->hasInterstitialVideo || gc->hasRewardedVideo; }, 60 * 70));
  EXPECT_EQ(gc->retryAttempt, 0);
}

TEST_F(AdFlowTest, AnInterstitialHoldsThePauseUntilItIsClosed) {
  GameController* gc = Start();
  ASSERT_TRUE(gc);
  EXPECT_TRUE(gc->hasInterstitialVideo);
  EXPECT_TRUE(gc->hasRewardedVideo);
  EXPECT_TRUE(GameSceneLoader::adsLoaded);
  EXPECT_FALSE(gc->checkAds);

  gc->showExtraAds = true;
  gc->adShownOnLevelEnd = true;
  gc->ShowAdsExtra();
  EXPECT_TRUE(gc->pauseForAds);
  EXPECT_FALSE(gc->showExtraAds);
  EXPECT_FALSE(gc->adShownOnLevelEnd);
  EXPECT_FALSE(GameSceneLoader::adsLoaded);
  fx.Step(5);  // the card opens once the picture is taken, or without one headless
  AdCards* cards = Cards();
  ASSERT_TRUE(cards);
  EXPECT_TRUE(cards->cardShowing());
  EXPECT_FALSE(gc->hasInterstitialVideo) << "displayed";
  EXPECT_FALSE(cards->closeButtonObj->activeSelf()) << "not closable for 3 s";
  cards->nextTipButton->onClick.Invoke();
  fx.Step(1);
  EXPECT_TRUE(gc->pauseForAds);
  Seconds(3);
  ASSERT_TRUE(cards->closeButtonObj->activeSelf());
  cards->closeButton->onClick.Invoke();
  fx.Step(2);
  EXPECT_FALSE(gc->pauseForAds) << "hidden";
  EXPECT_FALSE(cards->cardShowing());
  Seconds(0.5f);
  EXPECT_TRUE(gc->hasInterstitialVideo) << "the next one was loaded at once";
  EXPECT_TRUE(GameSceneLoader::adsLoaded);

  // A fly-over end without the extra wish shows nothing.
  gc->ShowAdsExtra();
  fx.Step(2);
  EXPECT_FALSE(gc->pauseForAds);
  EXPECT_EQ(ads().onScreen(), nullptr);
}

TEST_F(AdFlowTest, ALevelEndShowsTheReadyInterstitialOrNotesThatNoneWas) {
  for (bool ready : {true, false}) {
    ads().ResetForTests();
    ads().settings.loadDelay = 0.25f;
    ads().settings.failLoads = !ready;
    GameController* gc = Start();
    ASSERT_TRUE(gc);
    gc->adShownOnLevelEnd = false;
    gc->LevelEnded(nullptr);
    EXPECT_EQ(gc->pauseForAds, ready);
    EXPECT_EQ(gc->adShownOnLevelEnd, !ready);
    EXPECT_FALSE(GameSceneLoader::adsLoaded);
    fx.Step(3);
    EXPECT_EQ(ads().onScreen() != nullptr, ready);
  }
}

TEST_F(AdFlowTest, ARewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  struct Case {
    bool skip;  // else a repair
    float watched;
    bool paid;
  } cases[] = {{true, 11, true}, {true, 5, false}, {false, 11, true}, {false, 5, false}};
  for (const Case& c : cases) {
    const std::string what =
        std::string(c.skip ? "skip" : "repair") + " after " + std::to_string(int(c.watched)) + " s";
    ads().ResetForTests();
    ads().settings.loadDelay = 0.25f;
    GameController* gc = Start();
    ASSERT_TRUE(gc);
    ASSERT_TRUE(gc->hasRewardedVideo);
    SecurePrefs::SetInt(keys::kCoins, 40);  // too few to pay
    SecurePrefs::SetInt(keys::kEarnedXP, 0);
    SecurePrefs::SetInt(keys::kLevelFinished, 0);
    if (c.skip) {
      gc->timeElapsed = gc->levelTimeLimit + 200;  // past the limit, extra time and all
      gc->LevelEnded(nullptr);
      ASSERT_TRUE(gc->timeoutObj->activeSelf());
      fx.Step(2);
      if (ads().onScreen()) {  // the interstitial over the panel goes first
        Seconds(3.1f);
        ads().Close();
        fx.Step(2);
      }
      gc->OnWatchForNextLevel();
    } else {
      SetMachineLife(kSideloader, 1);
      gc->VehicleDamagedEvent();
      gc->OnWatchRepairClick();
    }
    fx.Step(2);
    ASSERT_NE(ads().onScreen(), nullptr) << what;
    EXPECT_EQ(ads().onScreen()->format, AdFormat::Rewarded);
    Seconds(c.watched);
    ASSERT_TRUE(ads().Close());
    fx.Step(2);
    EXPECT_FALSE(gc->pauseForAds) << what;
    if (c.skip) {
      EXPECT_EQ(gc->levelCompletedObj->activeSelf(), c.paid) << what;
      EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished) == 1, c.paid) << what;
      EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP) > 0, c.paid) << what;
    } else {
      EXPECT_EQ(GameSceneLoader::sideloaderLife, c.paid ? 100 : 1) << what;
      EXPECT_EQ(gc->repairPanelObj->activeSelf(), !c.paid) << what;
    }
    EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), 40) << "a video costs no coins: " << what;
  }
}

TEST_F(AdFlowTest, TheCardStyleIsTheStoredChoiceWhichTheSettingsSwitch) {
  for (int choice : {1, 0}) {
    SecurePrefs::SetInt(keys::kAdsChoice, choice == 1 ? 0 : 1);
    {
      Scene menu(kMenuSceneName);
      menu.CreateObject("Menu")->AddComponent<GameControllerStart>()->OnAdsChoiceClick();
    }
    ASSERT_EQ(SecurePrefs::GetInt(keys::kAdsChoice), choice);
    GameController* gc = Start();
    ASSERT_TRUE(gc);
    EXPECT_EQ(ads().settings.style, choice);
    gc->showExtraAds = true;
    gc->ShowAdsExtra();
    fx.Step(5);
    AdCards* cards = Cards();
    ASSERT_TRUE(cards && cards->cardShowing());
    EXPECT_EQ(cards->sponsorText->text, AdCardStyleName(choice));
    EXPECT_NE(AdCardStyleName(0), AdCardStyleName(1));
  }
}

TEST_F(AdFlowTest, ATestDriveRunsAMinuteAtATimeOnItsInterstitials) {
  GameController* gc = fx.Load(-1, 1, kStraddle);
  ASSERT_TRUE(gc);
  fx.Step(30);
  // The first interstitial shows the moment it loads.
  ASSERT_NE(ads().onScreen(), nullptr);
  EXPECT_GT(gc->testLevelAdsShownTime, 0.0f);
  EXPECT_FALSE(gc->checkAds);
  Seconds(3.1f);
  ASSERT_TRUE(ads().Close());
  Seconds(0.5f);
  ASSERT_TRUE(gc->hasInterstitialVideo);
  // A minute of clock: the next one shows and the clock starts again.
  gc->timeElapsed = 61;
  fx.Step(1);
  EXPECT_LT(gc->timeElapsed, 1.0f);
  EXPECT_FLOAT_EQ(gc->testLevelAdsShownTime, 61.0f + 1.0f / 60);
  EXPECT_FALSE(GameSceneLoader::adsLoaded);
  fx.Step(2);
  EXPECT_NE(ads().onScreen(), nullptr);

  // With none loaded since the set-up, the drive ends after 35 s.
  ads().ResetForTests();
  ads().settings.failLoads = true;
  gc = fx.Load(-1, 1, kStraddle);
  ASSERT_TRUE(gc);
  fx.Step(30);
  EXPECT_TRUE(gc->checkAds);
  gc->timeElapsed = 36;
  fx.Step(2);
  ASSERT_TRUE(SceneManager::active());
  EXPECT_EQ(SceneManager::active()->name(), kMenuSceneName);
}

TEST_F(AdFlowTest, WithoutAVideoThePlayerIsToldAndNothingElseChanges) {
  ads().settings.failLoads = true;
  GameController* gc = Start();
  ASSERT_TRUE(gc);
  SecurePrefs::SetInt(keys::kCoins, 0);
  SetMachineLife(kSideloader, 0);
  gc->VehicleDamagedEvent();
  gc->OnWatchRepairClick();
  fx.Step(2);
  EXPECT_EQ(ads().onScreen(), nullptr);
  EXPECT_FALSE(gc->pauseForAds);
  EXPECT_EQ(GameSceneLoader::sideloaderLife, 0);
  EXPECT_TRUE(gc->repairPanelObj->activeSelf());
  ASSERT_TRUE(gc->alertTextScript->alertText);
  EXPECT_TRUE(gc->alertTextScript->running);
  EXPECT_EQ(gc->alertTextScript->alertText->text, "Please wait Rewarded video not loaded");
  EXPECT_FALSE(gc->alertTextScript->blink);
}

}  // namespace
}  // namespace qs
