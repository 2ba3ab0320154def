// The ad service's life cycle as the game relies on it: loads that take their time or fail,
// shows that need a loaded ad and a view, the interstitial's close delay, the rewarded video's
// reward, and callbacks that never run inside the call that caused them.
#include "engine/services/ad_service.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qs {
namespace {

// One repeated letter at exactly the required length. The tests below build their refused keys by
// changing the length or the last character.
const std::string kKey(AdService::kSdkKeyLength, 'k');
constexpr const char* kUnit = "0123456789abcdef";

// Every test starts with an initialised service, one attached view and callbacks that write into
// heard, so the order of its strings is the order in which the callbacks ran.
class AdServiceTest : public testing::Test {
 protected:
  void SetUp() override {
    ads.ResetForTests();
    // Tests change loadDelay and failLoads on the one shared service, so the defaults are put back
    // before each test.
    ads.settings = AdSettings{};
    ads.SetSdkKey(kKey);
    // The key has to be set first: with a refused key Initialize leaves the service uninitialised,
    // as the last test shows.
    ads.Initialize();
    ads.AttachView();
    InterstitialCallbacks i;
    i.loaded = Note("loaded");
    i.loadFailed = Note("loadFailed");
    i.displayed = Note("displayed");
    i.clicked = Note("clicked");
    i.hidden = Note("hidden");
    i.displayFailed = Note("displayFailed");
    ads.SetInterstitialCallbacks(i);
    RewardedCallbacks r;
    r.loaded = Note("r.loaded");
    r.loadFailed = Note("r.loadFailed");
    r.displayed = Note("r.displayed");
    r.hidden = Note("r.hidden");
    r.displayFailed = Note("r.displayFailed");
    r.rewardReceived = [this](const std::string&, const std::string&, int amount, const AdInfo&) {
      heard.push_back("reward " + std::to_string(amount));
    };
    ads.SetRewardedCallbacks(r);
  }
  void TearDown() override {
    // Takes back the view that SetUp attached. A test that detaches that view attaches another
    // before it ends.
    ads.DetachView();
    ads.ResetForTests();
  }
  // The callback holds a pointer to this fixture, so it must not run after the test is over. A
  // unit other than kUnit is added in brackets: a failure for "abc" is heard as "loadFailed
  // (abc)".
  AdCallback Note(const std::string& what) {
    return [this, what](const std::string& unit, const AdInfo&) {
      heard.push_back(what + (unit == kUnit ? "" : " (" + unit + ")"));
    };
  }
  // Steps of 1/8 s, which add up exactly.
  void Pass(float seconds) {
    // The 0.5 rounds to the nearest whole step: 1.375 s gives 11.5, cut to 11 updates, and 2 s
    // gives 16.
    for (int i = 0; i < int(seconds * 8 + 0.5f); ++i) ads.Update(0.125f);
  }
  AdService& ads = AdService::Get();
  std::vector<std::string> heard;
};

TEST_F(AdServiceTest, ALoadTakesItsDelayAndAnswersOnlyFromUpdate) {
  ads.settings.loadDelay = 1.5f;
  ads.LoadInterstitial(kUnit);
  ads.LoadInterstitial(kUnit);  // the load under way answers for both
  EXPECT_TRUE(heard.empty());
  // Eleven steps reach 1.375 s, one short of the delay. The single step below lands on 1.5 s
  // exactly, so the test pins the very update that answers.
  Pass(1.375f);
  EXPECT_TRUE(heard.empty());
  EXPECT_FALSE(ads.IsReady(AdFormat::Interstitial, kUnit));
  Pass(0.125f);
  EXPECT_EQ(heard, std::vector<std::string>{"loaded"});
  EXPECT_TRUE(ads.IsReady(AdFormat::Interstitial, kUnit));
  EXPECT_FALSE(ads.IsReady(AdFormat::Rewarded, kUnit)) << "each format has its own slot";
  EXPECT_EQ(ads.loads().size(), 1u);
}

TEST_F(AdServiceTest, ToldToFailEveryLoadFails) {
  ads.settings.failLoads = true;
  ads.LoadInterstitial(kUnit);
  ads.LoadRewardedAd(kUnit);
  Pass(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"loadFailed", "r.loadFailed"}));
  ads.ShowInterstitial(kUnit);
  // No time needs to pass for the refusal, but it still waits for an update to be delivered.
  ads.Update(0);
  EXPECT_EQ(heard.back(), "displayFailed");
  EXPECT_EQ(ads.onScreen(), nullptr);
}

TEST_F(AdServiceTest, AShowNeedsALoadedAdAndAViewAndUsesTheLoadUp) {
  ads.ShowInterstitial(kUnit);  // nothing loaded
  ads.Update(0);
  EXPECT_EQ(heard, std::vector<std::string>{"displayFailed"});
  ads.LoadInterstitial(kUnit);
  Pass(2);
  // The refused show does not use the load up: once a view is back, the same ad shows without a
  // second load.
  ads.DetachView();
  ads.ShowInterstitial(kUnit);  // no view to show it on
  ads.Update(0);
  EXPECT_EQ(heard.back(), "displayFailed");
  ads.AttachView();
  heard.clear();
  ads.ShowInterstitial(kUnit);
  // The ad is on screen as soon as the show returns; only its callback waits.
  ASSERT_NE(ads.onScreen(), nullptr);
  EXPECT_TRUE(heard.empty()) << "displayed waits for the next update";
  ads.Update(0);
  EXPECT_EQ(heard, std::vector<std::string>{"displayed"});
  EXPECT_FALSE(ads.IsReady(AdFormat::Interstitial, kUnit)) << "a load shows once";
}

TEST_F(AdServiceTest, AnInterstitialClosesOnlyAfterItsDelay) {
  ads.LoadInterstitial(kUnit);
  Pass(2);
  ads.ShowInterstitial(kUnit);
  // These 23 steps leave one step of the close delay, so Close is refused here and accepted after
  // the next 0.125 s.
  Pass(2.875f);
  EXPECT_FALSE(ads.CanClose());
  EXPECT_FALSE(ads.Close());
  EXPECT_FLOAT_EQ(ads.SecondsLeft(), 0.125f);
  // A click neither closes the ad nor shortens the delay; it is heard before hidden.
  ads.Click();
  Pass(0.125f);
  EXPECT_TRUE(ads.Close());
  ads.Update(0);
  EXPECT_EQ(heard, (std::vector<std::string>{"loaded", "displayed", "clicked", "hidden"}));
  EXPECT_EQ(ads.onScreen(), nullptr);
}

TEST_F(AdServiceTest, ARewardedVideoPaysAfterItsRunAndNothingWhenClosedEarly) {
  // The reward is due at 10 s exactly: 9.875 s is one step short and pays nothing. The 14 s case
  // shows that staying longer does not pay twice.
  struct Case {
    float closeAfter;
    bool paid;
  } cases[] = {{0.5f, false}, {9.875f, false}, {10.0f, true}, {14.0f, true}};
  for (const Case& c : cases) {
    heard.clear();
    // Each round loads again because the show before it used the load up.
    ads.LoadRewardedAd(kUnit);
    Pass(2);
    ads.ShowRewardedAd(kUnit);
    Pass(c.closeAfter);
    EXPECT_TRUE(ads.CanClose()) << "a video may always be closed";
    ASSERT_TRUE(ads.Close());
    ads.Update(0);
    const std::vector<std::string> expected =
        c.paid ? std::vector<std::string>{"r.loaded", "r.displayed", "reward 1", "r.hidden"}
               : std::vector<std::string>{"r.loaded", "r.displayed", "r.hidden"};
    EXPECT_EQ(heard, expected) << "closed after " << c.closeAfter << " s";
  }
}

TEST_F(AdServiceTest, AnAdEndsWithTheLastViewThatCouldShowIt) {
  ads.settings.loadDelay = 0;
  ads.LoadRewardedAd(kUnit);
  ads.Update(0);
  ads.ShowRewardedAd(kUnit);
  Pass(2);
  // Views are counted: two are attached now, so the first detach leaves the ad running and the
  // second ends it.
  ads.AttachView();  // a second view (a scene being built while the old one goes)
  ads.DetachView();
  EXPECT_NE(ads.onScreen(), nullptr) << "one view is left";
  ads.DetachView();
  EXPECT_EQ(ads.onScreen(), nullptr);
  // With the 2 s already played this makes 12 s, past the 10 s run, so a video still running
  // unseen would pay its reward here.
  Pass(10);
  EXPECT_EQ(heard, (std::vector<std::string>{"r.loaded", "r.displayed", "r.hidden"}))
      << "hidden, and no reward";
  ads.AttachView();  // for TearDown
}

TEST_F(AdServiceTest, BadInputIsRefusedWithTheFailureCallback) {
  ads.LoadInterstitial("0123456789ABCDEZ");  // not hexadecimal
  ads.LoadRewardedAd("abc");                 // too short
  // A refused unit does not wait out the load delay: an update of zero seconds is enough for its
  // failure.
  ads.Update(0);
  EXPECT_EQ(heard,
            (std::vector<std::string>{"loadFailed (0123456789ABCDEZ)", "r.loadFailed (abc)"}));
  EXPECT_TRUE(ads.loads().empty());
  EXPECT_FALSE(AdService::ValidSdkKey(std::string(85, 'k')));
  // The length is right and only the last character is wrong, so the check has to look at every
  // character.
  std::string punctuated(AdService::kSdkKeyLength - 1, 'k');
  punctuated.push_back('!');
  EXPECT_FALSE(AdService::ValidSdkKey(punctuated));
  EXPECT_TRUE(AdService::ValidSdkKey(kKey));

  // Without a key the service never initialises, and every load fails.
  ads.ResetForTests();
  heard.clear();
  ads.SetSdkKey("short");
  ads.Initialize();
  EXPECT_FALSE(ads.initialized());
  InterstitialCallbacks i;
  i.loadFailed = Note("loadFailed");
  ads.SetInterstitialCallbacks(i);
  // The unit is a good one, so the failure can come only from the service not being initialised.
  ads.LoadInterstitial(kUnit);
  ads.Update(0);
  EXPECT_EQ(heard, std::vector<std::string>{"loadFailed"});
}

}  // namespace
}  // namespace qs
