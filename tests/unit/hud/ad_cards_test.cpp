// The ad card across a change of scene: an interstitial that comes up as the player leaves a
// level for the menu stays up over the menu until it is closed.
#include "game/hud/ad_cards.h"

#include <gtest/gtest.h>

#include "engine/services/ad_service.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "scenario/level_fixture.h"

namespace qs {
namespace {

class AdCardsTest : public testing::Test {
 protected:
  AdCardsTest() {
    ads().ResetForTests();
    ads().settings.loadDelay = 0.25f;
  }
  ~AdCardsTest() override { ads().ResetForTests(); }
  static AdService& ads() { return AdService::Get(); }
  AdCards* Cards() {
    auto all = fx.scene().FindObjectsOfType<AdCards>(true);
    return all.size() == 1 ? all.front() : nullptr;
  }
  // Level 1 past its fly-over, with an interstitial loaded.
  GameController* Play() {
    GameController* gc = fx.Load(1, 1);
    if (!gc) return nullptr;
    for (int i = 0; i < 2; ++i) {
      fx.Feed("fingerdown 1 640 360");
      fx.Feed("fingerup 1 640 360");
    }
    fx.Step(30);
    return gc->hasInterstitialVideo ? gc : nullptr;
  }
  test::LevelFixture fx;
};

TEST_F(AdCardsTest, AnInterstitialShownOnTheWayToTheMenuStaysUpThere) {
  GameController* gc = Play();
  ASSERT_TRUE(gc);
  gc->OnMainMenuClick();
  fx.Step(5);
  ASSERT_EQ(fx.scene().name(), kMenuSceneName);
  ASSERT_NE(ads().onScreen(), nullptr) << "the ad went with the level";
  EXPECT_EQ(ads().onScreen()->format, AdFormat::Interstitial);
  AdCards* cards = Cards();
  ASSERT_TRUE(cards) << "the menu has one card view";
  EXPECT_TRUE(cards->cardShowing());
  EXPECT_FALSE(cards->closeButtonObj->activeSelf()) << "closable only after its delay";
  fx.Step(3 * 60);
  ASSERT_TRUE(cards->closeButtonObj->activeSelf());
  cards->closeButton->onClick.Invoke();
  fx.Step(2);
  EXPECT_EQ(ads().onScreen(), nullptr);
  EXPECT_FALSE(cards->cardShowing());
}

TEST_F(AdCardsTest, TheAdEndsWhenNoSceneWithCardsFollows) {
  GameController* gc = Play();
  ASSERT_TRUE(gc);
  ASSERT_TRUE(gc->ShowInterstitialIfReady());
  fx.Step(2);
  ASSERT_NE(ads().onScreen(), nullptr);
  SceneManager::ClearForTests();
  fx.Step(1);
  EXPECT_EQ(ads().onScreen(), nullptr);
  ads().AttachView();  // the view count the fixture's next scene would have brought
}

}  // namespace
}  // namespace qs
