// Level results: the points and texts as a table, the level end on the built level scene
// (success, replay, time-out, the skip for coins), and the local game-services provider.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/services/build_settings.h"
#include "engine/services/game_services.h"
#include "engine/services/secure_prefs.h"
#include "engine/ui/ui_button.h"
#include "game/flow/level_points.h"
#include "game/flow/stored_keys.h"
#include "game/hud/alert_visibility_changer.h"
#include "scenario/level_fixture.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

// --- The rules as a table ---------------------------------------------------------------------

struct PointsCase {
  // Goes into the scoped trace, so a failing check names its row.
  const char* what;
  int level;
  float time;
  int destinations;
  float distance, angle;  // already two-decimal
  // When set, the expected points below are the halved ones.
  bool replay;
  LevelPoints expect;
  // Written out by hand instead of summed from expect, so total() is checked against a figure of
  // its own.
  int total;
};

// The rows fit these rules: time points are 380 + 25 * level - seconds, not below 0; level points
// with one destination are 400 + 20 * level; distance points are 100 - 100 * metres; angle points
// are 150 - 150 * degrees, not below 0. Level 5 after 100 s gives 380 + 125 - 100 = 405 and 400 +
// 100 = 500, and 0.25 m with 0.5 degrees gives 75 and 75, together 1055.
TEST(LevelPoints, TableOfCases) {
  // clang-format off
  const std::vector<PointsCase> cases = {
      // what                                              L   seconds  n  dist   angle  replay   T     V     D    A    total
      {"level 5 worked example, first success",            5,  100.0f,  1, 0.25f, 0.5f,  false, {405,  500,  75,  75},  1055},
      {"the same on a replay: each kind halved",           5,  100.0f,  1, 0.25f, 0.5f,  true,  {202,  250,  37,  37},   526},
      {"angle 1.5 would give -75 and gives 0",             5,  100.0f,  1, 0.25f, 1.5f,  false, {405,  500,  75,   0},   980},
      {"level 32 after 30 s",                              32, 30.0f,   1, 0.0f,  0.0f,  false, {1150, 1040, 100, 150}, 2440},
      {"distance past 1 m costs points, not floored",      3,  60.0f,   1, 1.25f, 0.0f,  false, {395,  460, -25, 150},   980},
      {"negative distance points halve toward zero",       3,  60.0f,   1, 1.25f, 0.0f,  true,  {197,  230, -12,  75},   490},
      {"time points floor at 0 on a slow run",             1,  500.0f,  1, 0.0f,  0.0f,  false, {0,    420, 100, 150},   670},
      {"fractional seconds truncate the time points",      5,  100.7f,  1, 0.0f,  0.0f,  false, {404,  500, 100, 150},  1154},
      {"more destinations, more level points",             10, 0.0f,    5, 0.0f,  0.0f,  false, {630, 1000, 100, 150},  1880},
      {"a clock run for ever saturates, not overflows",    1,  1e12f,   1, 0.0f,  0.0f,  false, {0,    420, 100, 150},   670},
  };
  // clang-format on
  for (const PointsCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The replay halves each kind before the sum: 405, 500, 75 and 75 become 202, 250, 37 and 37,
    // which add up to 526, while half of 1055 would be 527. The fraction is cut from the points
    // and not from the seconds: 505 - 100.7 = 404.3 gives 404, where 100 whole seconds would give
    // 405.
    const LevelPoints p =
        ComputeLevelPoints(c.level, c.time, c.destinations, c.distance, c.angle, c.replay);
    EXPECT_EQ(p.time, c.expect.time);
    EXPECT_EQ(p.level, c.expect.level);
    // The one kind in the table that goes below zero: 1.25 m gives 100 - 125 = -25, and a replay
    // makes that -12, since whole-number division drops the fraction toward zero.
    EXPECT_EQ(p.distance, c.expect.distance);
    EXPECT_EQ(p.angle, c.expect.angle);
    EXPECT_EQ(p.total(), c.total);
  }
}

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4; the usual rounding away from
// zero would give 3 for the first. The values beside a tie, 2.49 and 2.51, go to the nearest whole
// number.
TEST(LevelPoints, RoundingHalvesGoToTheEvenNeighbour) {
  const struct {
    float in, out;
  } rounds[] = {{2.5f, 2},  {3.5f, 4},  {-2.5f, -2}, {-3.5f, -4},
                {2.49f, 2}, {2.51f, 3}, {0.0f, 0},   {7.0f, 7}};
  for (const auto& r : rounds) EXPECT_EQ(RoundHalfEven(r.in), r.out) << r.in;

  // The ties 0.125 and 0.375 are exact in binary, so they test the tie rule itself: 12.5
  // hundredths go to 12 and 37.5 hundredths go to 38.
  const struct {
    float in, out;
  } twos[] = {{0.125f, 0.12f}, {0.375f, 0.38f},  {0.25f, 0.25f},
              {0.126f, 0.13f}, {0.3333f, 0.33f}, {3.0f, 3.0f}};
  // 0.12 and its like have no exact float, so this compares within a few units in the last place,
  // unlike the whole numbers above.
  for (const auto& t : twos) EXPECT_FLOAT_EQ(TwoDecimals(t.in), t.out) << t.in;
}

TEST(LevelPoints, TextFormats) {
  // Seconds are cut, not rounded: 59.99 stays at 00:59. Minutes have at least two digits and never
  // turn into hours, so 6000 s reads 100:00.
  const struct {
    float seconds;
    const char* text;
  } times[] = {{0.0f, "Time: 00:00"},     {599.0f, "Time: 09:59"}, {605.0f, "Time: 10:05"},
               {100.7f, "Time: 01:40"},   {59.99f, "Time: 00:59"}, {600.0f, "Time: 10:00"},
               {6000.0f, "Time: 100:00"}, {9.0f, "Time: 00:09"}};
  for (const auto& t : times) EXPECT_EQ(LevelTimeText("Time", t.seconds), t.text) << t.seconds;
  // The label is the caller's, which lets a translated word stand before the same figures.
  EXPECT_EQ(LevelTimeText("Zeit", 605.0f), "Zeit: 10:05");

  // Figures carry no trailing zeros and no exponent: 3.0 reads "3" and 1e7 is written out in full.
  EXPECT_EQ(DistanceText("Distance", 0.25f), "Distance: 0.25 m");
  EXPECT_EQ(DistanceText("Distance", 3.0f), "Distance: 3 m");
  EXPECT_EQ(DistanceText("Distance", 0.1f), "Distance: 0.1 m");
  EXPECT_EQ(DistanceText("Distance", TwoDecimals(0.375f)), "Distance: 0.38 m");
  EXPECT_EQ(DistanceText("Distance", 1e7f), "Distance: 10000000 m");
  // The two escaped bytes are the degree sign in UTF-8.
  EXPECT_EQ(AngleText("Angle", 0.5f), "Angle: 0.5 \xC2\xB0");
  // -0.001 rounds to a negative zero, which would print with its sign; fabs removes it.
  EXPECT_EQ(AngleText("Angle", std::fabs(TwoDecimals(-0.001f))), "Angle: 0 \xC2\xB0");
  EXPECT_EQ(PointsText(405, "Points"), "405 Points");
  EXPECT_EQ(PointsText(-25, "Points"), "-25 Points");
  // Only the total has a plus sign in front; the single kinds of points are shown bare.
  EXPECT_EQ(TotalPointsText(1055, "Points"), "+1055 Points");
}

// The third argument says whether an ad is loaded, which moves the limit from 300 s to 420 s.
// Reaching the limit exactly is already a failure, both at 300 without the ad and at 420 with it.
TEST(LevelPoints, SuccessIsStrictlyBeforeTheLimitAndAdsAddTwoMinutes) {
  EXPECT_TRUE(LevelSucceeded(299.9f, 300.0f, false));
  EXPECT_FALSE(LevelSucceeded(300.0f, 300.0f, false));
  EXPECT_FALSE(LevelSucceeded(310.0f, 300.0f, false));
  EXPECT_TRUE(LevelSucceeded(310.0f, 300.0f, true));
  EXPECT_FALSE(LevelSucceeded(420.0f, 300.0f, true));
}

// Levels without an achievement, and a number that is no level, give an empty id. Callers test for
// that before they report.
TEST(LevelPoints, AchievementsByLevel) {
  const struct {
    int level;
    const char* id;
  } rows[] = {{2, "achievement_sideloader_truck_driver"},
              {4, "achievement_port_truck_driver"},
              {6, "achievement_straddle_carrier_driver"},
              {20, "achievement_rtg_crane_operator"},
              {22, "achievement_portal_crane_operator"},
              {24, "achievement_ship_to_shore_crane_operator"},
              {26, "achievement_reachstacker_driver"},
              {1, ""},
              {5, ""},
              {32, ""},
              {-1, ""}};
  for (const auto& r : rows) EXPECT_EQ(AchievementForLevel(r.level), r.id) << r.level;
}

// --- The local provider ------------------------------------------------------------------------

class LocalServicesTest : public ::testing::Test {
 protected:
  // SecurePrefs is shared by the whole process, so a store left open by an earlier test is closed
  // first. The storage is chosen before Init, so that the store opens on this test's own
  // directory.
  void SetUp() override {
    SecurePrefs::Close();
    SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
    SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  }
  // Runs before the members are destroyed, so the store is closed while its directory object still
  // exists.
  void TearDown() override { SecurePrefs::Close(); }
  // The ids the provider is told to accept; a report for an id outside this list is refused.
  static std::vector<std::string> Ids() {
    std::vector<std::string> ids;
    for (const LevelAchievement& a : kLevelAchievements) ids.emplace_back(a.id);
    return ids;
  }
  // Reports and what their completion said.
  static bool Score(GameServices& s, int value, int level) {
    // The completion writes to a local by reference, so the provider has to call it before
    // ReportScore returns. If it is not called at all, the result stays false and reads as a
    // refusal.
    bool ok = false;
    s.ReportScore(value, kLevelScoreLeaderboard, level, [&](bool r) { ok = r; });
    return ok;
  }
  static bool Progress(GameServices& s, const char* id, double progress) {
    bool ok = false;
    s.ReportAchievementProgress(id, progress, [&](bool r) { ok = r; });
    return ok;
  }
  test::TempDir dir;
};

// Covers both ways of not being signed in: never having asked, and having been refused.
TEST_F(LocalServicesTest, NothingIsKeptBeforeSignIn) {
  LocalGameServices s(Ids(), kLevelScoreLeaderboard);
  EXPECT_FALSE(Score(s, 500, 5));
  EXPECT_FALSE(Progress(s, "achievement_port_truck_driver", 100.0));
  EXPECT_TRUE(SecurePrefs::store()->values().empty());

  s.refuseSignIn = true;
  // Starts as true so that the false below proves the completion ran with a refusal.
  bool result = true;
  s.SignIn([&](bool ok) { result = ok; });
  EXPECT_FALSE(result);
  EXPECT_FALSE(Score(s, 500, 5));
  EXPECT_FALSE(s.BestScore(5).has_value());
}

TEST_F(LocalServicesTest, KeepsTheBestScoreOfEachLevel) {
  LocalGameServices s(Ids(), kLevelScoreLeaderboard);
  bool signedIn = false;
  s.SignIn([&](bool ok) { signedIn = ok; });
  ASSERT_TRUE(signedIn);
  // Level 5 gets a lower score after a higher one twice, 300 after 500 and 526 after 1055, so both
  // keeping the last score and adding them up would fail.
  const struct {
    int level, score;
  } reports[] = {{5, 500}, {5, 300}, {6, 700}, {5, 1055}, {5, 526}, {1, 0}};
  // A score below the best is still a successful report; it just does not replace the stored one.
  for (const auto& r : reports) EXPECT_TRUE(Score(s, r.score, r.level));
  EXPECT_EQ(s.BestScore(5), 1055);
  EXPECT_EQ(s.BestScore(6), 700);
  // A score of 0 is a real entry, unlike level 2 below, which has had no report and so has no
  // value.
  EXPECT_EQ(s.BestScore(1), 0);
  EXPECT_FALSE(s.BestScore(2).has_value());
  EXPECT_EQ(SecurePrefs::GetInt("qsBestScore.5"), 1055);

  // Bad reports are refused and change nothing.
  EXPECT_FALSE(Score(s, -3, 7));
  // Starts as true, so the refusal must come through the completion.
  bool ok = true;
  s.ReportScore(2000, "some_other_board", 5, [&](bool r) { ok = r; });
  EXPECT_FALSE(ok);
  EXPECT_EQ(s.BestScore(5), 1055);
  EXPECT_FALSE(s.BestScore(7).has_value());

  // The scores live in the store, not in the provider.
  LocalGameServices again(Ids(), kLevelScoreLeaderboard);
  // This provider has not signed in, so reading a best score does not need it.
  EXPECT_EQ(again.BestScore(5), 1055);
}

TEST_F(LocalServicesTest, AnAchievementIsEarnedOnceAndNeverLost) {
  LocalGameServices s(Ids(), kLevelScoreLeaderboard);
  // Signing in without a completion is allowed.
  s.SignIn(nullptr);
  const char* id = "achievement_port_truck_driver";
  EXPECT_FALSE(s.Earned(id));
  // Partial progress is stored but does not count as earned; that takes 100.
  EXPECT_TRUE(Progress(s, id, 40.0));
  EXPECT_EQ(s.AchievementPercent(id), 40);
  EXPECT_FALSE(s.Earned(id));
  EXPECT_TRUE(Progress(s, id, 100.0));
  EXPECT_TRUE(s.Earned(id));
  // Drops the line logged by the first earning, so the search below sees only what the repeated
  // reports write.
  Log::ClearRecent();
  EXPECT_TRUE(Progress(s, id, 100.0));
  // A lower figure is accepted as a report but leaves the stored 100 in place.
  EXPECT_TRUE(Progress(s, id, 10.0));
  EXPECT_EQ(s.AchievementPercent(id), 100);
  EXPECT_EQ(Log::Recent().find("achievement earned"), std::string::npos)
      << "a second report must not earn it again";
  EXPECT_EQ(SecurePrefs::GetInt("qsAchievement.achievement_port_truck_driver"), 100);

  EXPECT_FALSE(Progress(s, "achievement_typo", 100.0));
  EXPECT_FALSE(Progress(s, "achievement_rtg_crane_operator", 150.0));
  // Comparisons of NaN with a bound are false, so a check that only rejects values below 0 or
  // above 100 would let it through.
  EXPECT_FALSE(Progress(s, "achievement_rtg_crane_operator", std::nan("")));
  EXPECT_FALSE(s.Earned("achievement_rtg_crane_operator"));
  EXPECT_FALSE(SecurePrefs::HasKey("qsAchievement.achievement_typo"));
}

// Reports every level from 1 to 32 and then sorts the stored keys by prefix, so a key outside the
// two families fails by name.
TEST_F(LocalServicesTest, WritesOnlyKeysOfItsOwn) {
  LocalGameServices s(Ids(), kLevelScoreLeaderboard);
  s.SignIn(nullptr);
  for (int level = 1; level <= 32; ++level) {
    Score(s, 100 * level, level);
    const std::string_view a = AchievementForLevel(level);
    // The id comes as a view, which need not end in a zero byte, so it is copied to get a C
    // string. The copy lives until the call returns.
    if (!a.empty()) Progress(s, std::string(a).c_str(), 100.0);
  }
  size_t scores = 0, achievements = 0;
  for (const auto& [key, value] : SecurePrefs::store()->values()) {
    // rfind with start position 0 can match only at the front, which makes this a test for the
    // prefix.
    if (key.rfind(LocalGameServices::kBestScorePrefix, 0) == 0)
      ++scores;
    else if (key.rfind(LocalGameServices::kAchievementPrefix, 0) == 0)
      ++achievements;
    else
      ADD_FAILURE() << "the provider wrote a key not its own: " << key;
  }
  EXPECT_EQ(scores, 32u);
  // Equality with the table's size shows that each entry belongs to a level in the range and that
  // no two share an id.
  EXPECT_EQ(achievements, std::size(kLevelAchievements));
}

// --- The level end on the built level scene ----------------------------------------------------

class LevelEndTest : public ::testing::Test {
 protected:
  // The provider is global. Clearing it before and after each test keeps a provider installed by
  // one test, such as a refusing one, from serving the next.
  LevelEndTest() { GameServices::Use(nullptr); }
  ~LevelEndTest() override { GameServices::Use(nullptr); }

  // The result of the worked example: level 5, 100 s, 0.25 m, 0.5 degrees.
  static void Deliver(GameController* gc, float seconds) {
    // The figures are set directly and the level is ended by hand, so no driving is needed.
    // LevelEnded reads them and rewrites distance and angle in rounded form, which is why each
    // call sets them anew.
    gc->timeElapsed = seconds;
    gc->distance = 0.25f;
    gc->angle = 0.5f;
    gc->LevelEnded(nullptr);
  }
  // A missing object counts as hidden, so callers can ask without a null check.
  static bool Showing(const Ref<SceneObject>& o) { return o && o->activeSelf(); }
  static void ExpectSuccessPanel(GameController* gc) {
    EXPECT_TRUE(Showing(gc->levelEndPanel));
    EXPECT_TRUE(Showing(gc->levelCompletedObj));
    EXPECT_TRUE(Showing(gc->nextLevelButtonObj));
    EXPECT_TRUE(Showing(gc->coinsObj));
    EXPECT_FALSE(Showing(gc->timeoutObj));
    EXPECT_FALSE(Showing(gc->watchButtonEndObj));
    EXPECT_FALSE(Showing(gc->watchTextObj));
  }
  // The exact opposite of the success panel for everything but the panel itself, so a switch from
  // one to the other must both show and hide.
  static void ExpectTimeoutPanel(GameController* gc) {
    EXPECT_TRUE(Showing(gc->levelEndPanel));
    EXPECT_FALSE(Showing(gc->levelCompletedObj));
    EXPECT_FALSE(Showing(gc->nextLevelButtonObj));
    EXPECT_FALSE(Showing(gc->coinsObj));
    EXPECT_TRUE(Showing(gc->timeoutObj));
    EXPECT_TRUE(Showing(gc->watchButtonEndObj));
    EXPECT_TRUE(Showing(gc->watchTextObj));
  }
  static UiButton* SkipButton(GameController* gc) {
    return gc->watchButtonEndObj ? gc->watchButtonEndObj->GetComponent<UiButton>() : nullptr;
  }

  test::LevelFixture fx;
};

// Follows one level through its first success and a replay, because the second result depends on
// what the first one stored.
TEST_F(LevelEndTest, FirstSuccessPaysStoresUnlocksAndFreezes) {
  GameController* gc = fx.Load(5, 11);
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->destinationCount, 1);
  // A loaded ad would lengthen the time limit and change what is shown at the end, so the flag
  // must start out false.
  ASSERT_FALSE(GameSceneLoader::adsLoaded);
  // These are counters, so the test remembers where they stood and expects one more of each after
  // the level end.
  const int touch = gc->TouchCameraDisabled, touchInside = gc->TouchCameraInsideDisabled;
  Deliver(gc, 100.0f);

  EXPECT_EQ(gc->totalXP, 1055);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP), 1055);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 5);
  // The level end itself leaves the coins at 100; the retry click further down brings them to 120.
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), 100) << "the panel's buttons pay the coins";
  ExpectSuccessPanel(gc);
  EXPECT_EQ(gc->totalXpText->text, "+1055 Points");
  EXPECT_EQ(gc->levelTimeText->text, "Time: 01:40");
  EXPECT_EQ(gc->distanceText->text, "Distance: 0.25 m");
  EXPECT_EQ(gc->angleText->text, "Angle: 0.5 \xC2\xB0");
  EXPECT_EQ(gc->timePointText->text, "405 Points");
  EXPECT_EQ(gc->levelPointText->text, "500 Points");
  EXPECT_EQ(gc->distancePointText->text, "75 Points");
  EXPECT_EQ(gc->anglePointText->text, "75 Points");
  // Nearly stopped but not zero.
  EXPECT_EQ(Time::timeScale(), 0.0001f);
  EXPECT_EQ(gc->TouchCameraDisabled, touch + 1);
  EXPECT_EQ(gc->TouchCameraInsideDisabled, touchInside + 1);
  EXPECT_TRUE(gc->engineStartSound->mute);
  EXPECT_TRUE(gc->adShownOnLevelEnd) << "no interstitial has loaded in the few frames before the end";

  // The local provider was made and signed in; the score went to level 5's best.
  EXPECT_TRUE(GameSceneLoader::connectedToServices);
  EXPECT_EQ(SecurePrefs::GetInt("qsBestScore.5"), 1055);

  // A few frames behind the panel: the clock does not run at the frozen time scale.
  fx.Step(5);
  EXPECT_EQ(gc->timeElapsed, 100.0f);

  // The replay of the same level halves every kind of points and keeps the unlock.
  gc->OnRetryClick();
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), 120);
  // Level 5 is now stored as finished, and that is what makes this run a replay.
  Deliver(gc, 100.0f);
  EXPECT_EQ(gc->totalXP, 526);
  // Earned points add up over runs: 1055 + 526 = 1581.
  EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP), 1055 + 526);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 5);
  EXPECT_EQ(gc->timePointText->text, "202 Points");
  EXPECT_EQ(gc->levelPointText->text, "250 Points");
  EXPECT_EQ(gc->distancePointText->text, "37 Points");
  EXPECT_EQ(gc->anglePointText->text, "37 Points");
  EXPECT_EQ(SecurePrefs::GetInt("qsBestScore.5"), 1055) << "the best score stays";
}

TEST_F(LevelEndTest, AnEarlierLevelNeverLowersTheUnlockAndCountsAsReplay) {
  GameController* gc = fx.Load(5, 12);
  // A stored level 9 makes level 5 a replay although this store never saw it finished, hence 526
  // points and not 1055.
  SecurePrefs::SetInt(keys::kLevelFinished, 9);
  Deliver(gc, 100.0f);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 9);
  EXPECT_EQ(gc->totalXP, 526);
}

TEST_F(LevelEndTest, PlacementFiguresAreRoundedToTwoDecimals) {
  GameController* gc = fx.Load(5, 13);
  gc->timeElapsed = 100.0f;
  gc->distance = 0.125f;
  // Negative on purpose: the level end rounds it to two decimals and drops the sign, giving 0.38.
  gc->angle = -0.375f;
  gc->LevelEnded(nullptr);
  EXPECT_FLOAT_EQ(gc->distance, 0.12f);
  EXPECT_FLOAT_EQ(gc->angle, 0.38f);
  EXPECT_EQ(gc->distanceText->text, "Distance: 0.12 m");
  EXPECT_EQ(gc->angleText->text, "Angle: 0.38 \xC2\xB0");
  // Points follow from the rounded figures: 100 - 12 = 88 here and 150 - 150 * 0.38 = 93 for the
  // angle.
  EXPECT_EQ(gc->distancePointText->text, "88 Points");
  EXPECT_EQ(gc->anglePointText->text, "93 Points");
}

TEST_F(LevelEndTest, TimeOutShowsTheSkipAndStoresNothing) {
  GameController* gc = fx.Load(5, 14);
  ASSERT_EQ(gc->levelTimeLimit, 300.0f);
  UiButton* skip = SkipButton(gc);
  ASSERT_NE(skip, nullptr);
  EXPECT_EQ(skip->onClick.listenerCount(), 1u) << "the skip button is bound once";

  Deliver(gc, 310.0f);
  ExpectTimeoutPanel(gc);
  // The 100 coins at hand cover the price, so the label shows the price and not the video offer.
  EXPECT_EQ(gc->levelEndWatchText->text, "-100");
  EXPECT_EQ(gc->totalXpText->text, "");
  EXPECT_EQ(gc->levelTimeText->text, "Time: 05:10");
  EXPECT_EQ(gc->distanceText->text, "Distance: 0.25 m");
  for (const Ref<UiText>* t :
       {&gc->timePointText, &gc->levelPointText, &gc->distancePointText, &gc->anglePointText})
    EXPECT_EQ((*t)->text, "0 Points");
  EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP), 0);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 0);
  // A failed run is not reported as a score either.
  EXPECT_FALSE(SecurePrefs::HasKey("qsBestScore.5"));
  EXPECT_EQ(Time::timeScale(), 0.0001f);

  // The skip for coins, through the panel's button: the level counts as delivered 5 s inside
  // the limit, with the placement on record.
  skip->onClick.Invoke();
  // The skip costs 100, which uses up all the coins.
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), 0);
  // The limit of 300 s less 5 s, so the strict comparison with the limit now succeeds.
  EXPECT_EQ(gc->timeElapsed, 295.0f);
  ExpectSuccessPanel(gc);
  // 380 + 125 - 295 = 210. The points are not halved, because the time-out stored no finished
  // level and this still counts as the first success.
  EXPECT_EQ(gc->timePointText->text, "210 Points");
  EXPECT_EQ(gc->totalXP, 210 + 500 + 75 + 75);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP), 860);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 5);
  EXPECT_EQ(gc->TouchCameraDisabled, 2) << "the second level end runs the whole procedure";
}

TEST_F(LevelEndTest, WithoutTheCoinsTheSkipOffersTheVideoAndChangesNothing) {
  GameController* gc = fx.Load(5, 15);
  // One coin short of the price. It is set before the level ends, since the label is chosen at
  // that moment.
  SecurePrefs::SetInt(keys::kCoins, 99);
  Deliver(gc, 310.0f);
  ExpectTimeoutPanel(gc);
  EXPECT_EQ(gc->levelEndWatchText->text, GameSceneLoader::watchName);

  SkipButton(gc)->onClick.Invoke();
  EXPECT_EQ(SecurePrefs::GetInt(keys::kCoins), 99);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kEarnedXP), 0);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 0);
  // The time-out panel stays as it was; only the alert text tells the player that no video is
  // ready.
  ExpectTimeoutPanel(gc);
  ASSERT_TRUE(gc->alertTextScript);
  EXPECT_EQ(gc->alertTextScript->alertText->text, "Please wait Rewarded video not loaded");
}

TEST_F(LevelEndTest, ALoadedAdGivesTwoMoreMinutes) {
  GameController* gc = fx.Load(5, 16);
  // Moves the limit from 300 s to 420 s, so 310 s is a success.
  GameSceneLoader::adsLoaded = true;
  Deliver(gc, 310.0f);
  ExpectSuccessPanel(gc);
  EXPECT_EQ(SecurePrefs::GetInt(keys::kLevelFinished), 5);
  // The longer limit brings no extra points; they still fall with each second driven.
  EXPECT_EQ(gc->timePointText->text, "195 Points");  // 180 - 310 + 325
}

TEST_F(LevelEndTest, AchievementsAreReportedOnEverySuccessWhileSignedIn) {
  GameController* gc = fx.Load(6, 17);
  const char* key = "qsAchievement.achievement_straddle_carrier_driver";
  Deliver(gc, 100.0f);
  EXPECT_EQ(SecurePrefs::GetInt(key), 100);
  // Read before the replay, while totalXP still holds the first and higher result.
  EXPECT_EQ(SecurePrefs::GetInt("qsBestScore.6"), gc->totalXP);

  Log::ClearRecent();
  gc->OnRetryClick();
  Deliver(gc, 100.0f);
  EXPECT_EQ(SecurePrefs::GetInt(key), 100);
  EXPECT_EQ(Log::Recent().find("achievement earned"), std::string::npos);
  // Shows that the second level end did write to the cleared log, so the missing earning line
  // above is no accident of an empty log.
  EXPECT_NE(Log::Recent().find("level 6 finished"), std::string::npos);
}

TEST_F(LevelEndTest, NoReportsWhenTheSignInFailed) {
  auto local = std::make_unique<LocalGameServices>(
      std::vector<std::string>{"achievement_straddle_carrier_driver"}, kLevelScoreLeaderboard);
  local->refuseSignIn = true;
  // The sign-in is refused before the provider is handed over, so the level end finds a provider
  // in place and the connected flag false.
  local->SignIn([](bool ok) { GameSceneLoader::connectedToServices = ok; });
  GameServices::Use(std::move(local));

  GameController* gc = fx.Load(6, 18);
  Deliver(gc, 100.0f);
  EXPECT_FALSE(GameSceneLoader::connectedToServices);
  ExpectSuccessPanel(gc);
  // Points and progress of the game itself do not depend on the services.
  EXPECT_GT(SecurePrefs::GetInt(keys::kEarnedXP), 0);
  // Both key families of the provider begin with "qs", so one prefix check covers scores and
  // achievements.
  for (const auto& [k, v] : SecurePrefs::store()->values())
    EXPECT_NE(k.rfind("qs", 0), 0u) << "reported while not signed in: " << k;
}

}  // namespace
}  // namespace qs
