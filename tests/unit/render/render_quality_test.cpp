// The quality tiers' choices: what the player may type or has stored, and the governor's first
// choice and step-downs fed with scripted frame times.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/quality.h"

namespace qs {
namespace {

TEST(QualityChoiceTest, TextAndStoredValues) {
  struct Case {
    const char* text;
    bool valid, automatic;
    QualityTier tier;
    int stored;
  };
  const Case cases[] = {
      {"low", true, false, QualityTier::kLow, 1},
      {"medium", true, false, QualityTier::kMedium, 2},
      {"high", true, false, QualityTier::kHigh, 3},
      {"auto", true, true, QualityTier::kMedium, 0},
      {"High", false, false, QualityTier::kLow, -1},
      {"", false, false, QualityTier::kLow, -1},
      {"ultra", false, false, QualityTier::kLow, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto parsed = ParseQualityChoice(c.text);
    ASSERT_EQ(parsed.has_value(), c.valid);
    if (!c.valid) continue;
    EXPECT_EQ(parsed->automatic, c.automatic);
    EXPECT_EQ(parsed->tier, c.tier);
    EXPECT_EQ(StoredQualityValue(*parsed), c.stored);
    const auto back = QualityChoiceFromStored(c.stored);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->automatic, c.automatic);
    if (!c.automatic) {
      EXPECT_EQ(back->tier, c.tier);
    }
  }
  for (int bad : {-1, 4, 99}) EXPECT_FALSE(QualityChoiceFromStored(bad).has_value()) << bad;
}

// The tiers are ordered: each step down draws fewer pixels and shadows no farther.
TEST(QualityChoiceTest, EachTierCostsLessThanTheOneAbove) {
  for (int i = 1; i < kQualityTierCount; ++i) {
    const QualitySettings lo = QualitySettingsFor(QualityTier(i - 1));
    const QualitySettings hi = QualitySettingsFor(QualityTier(i));
    EXPECT_LT(lo.relativeCost, hi.relativeCost) << i;
    EXPECT_LE(lo.renderScale, hi.renderScale) << i;
    EXPECT_LE(lo.shadowDistance, hi.shadowDistance) << i;
  }
}

// Feeds `ms` a frame for `seconds`; returns how many times the tier changed.
int Feed(QualityGovernor& g, double ms, double seconds) {
  int changes = 0;
  for (double t = 0; t < seconds; t += ms / 1000.0) changes += g.AddFrame(ms) ? 1 : 0;
  return changes;
}

TEST(QualityGovernorTest, FirstChoiceFromTheMeasuredFrames) {
  // Started at medium; the settling frames are slow (loading) and must not count.
  struct Case {
    double ms;
    QualityTier expected;
  };
  const Case cases[] = {
      {4.0, QualityTier::kHigh},     // 4 x 1.7 = 6.8 ms predicted at high
      {9.0, QualityTier::kMedium},   // high would be 15.3 ms, over the headroom
      {16.7, QualityTier::kMedium},  // held to a 60 Hz display: keeps to the budget
      {19.0, QualityTier::kMedium},  // a little over, within the step-down margin
      {22.0, QualityTier::kLow},     // over the margin: low's 11 ms fits
      {40.0, QualityTier::kLow},     // nothing fits: the cheapest
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ms);
    QualityGovernor g({true, QualityTier::kMedium});
    Feed(g, 200.0, 0.4);
    EXPECT_FALSE(g.firstChoiceMade());
    Feed(g, c.ms, 2.5);
    EXPECT_TRUE(g.firstChoiceMade());
    EXPECT_EQ(g.tier(), c.expected);
    EXPECT_FALSE(g.reason().empty());
  }
}

// Frame times here are whole binary fractions of a second, so windows close on known frames.
int FeedFrames(QualityGovernor& g, double ms, int frames) {
  int changes = 0;
  for (int i = 0; i < frames; ++i) changes += g.AddFrame(ms) ? 1 : 0;
  return changes;
}

TEST(QualityGovernorTest, StepsDownOneTierAtATimeWhenFramesRunLongAndNeverUp) {
  QualityGovernor::Tuning t;
  t.settleSeconds = 0.5;
  t.measureSeconds = 2.0;
  t.windowSeconds = 1.0;
  QualityGovernor g({true, QualityTier::kMedium}, t);
  const double fast = 1000.0 / 256, quick = 1000.0 / 128, slow = 1000.0 / 32, hitch = 62.5;
  FeedFrames(g, fast, 640);  // 2.5 s: the first choice falls on the last frame
  ASSERT_TRUE(g.firstChoiceMade());
  ASSERT_EQ(g.tier(), QualityTier::kHigh);
  // A window with two long hitches in it: the median holds, nothing changes.
  int changes = FeedFrames(g, quick, 56) + FeedFrames(g, hitch, 2) + FeedFrames(g, quick, 56);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(g.tier(), QualityTier::kHigh);
  // Sustained slow frames: one step per window, down to low and no further.
  EXPECT_EQ(FeedFrames(g, slow, 31), 0) << "the window is not over yet";
  EXPECT_EQ(FeedFrames(g, slow, 1), 1);
  EXPECT_EQ(g.tier(), QualityTier::kMedium);
  EXPECT_NE(g.reason().find("stepped down from high to medium"), std::string::npos) << g.reason();
  EXPECT_EQ(FeedFrames(g, slow, 32), 1);
  EXPECT_EQ(g.tier(), QualityTier::kLow);
  EXPECT_EQ(FeedFrames(g, slow, 32 * 5), 0);
  EXPECT_EQ(g.tier(), QualityTier::kLow);
  // Fast frames later do not climb back.
  EXPECT_EQ(FeedFrames(g, fast, 256 * 5), 0);
  EXPECT_EQ(g.tier(), QualityTier::kLow);
}

TEST(QualityGovernorTest, AFixedChoiceIsLeftAlone) {
  for (int i = 0; i < kQualityTierCount; ++i) {
    QualityGovernor g({false, QualityTier(i)});
    EXPECT_TRUE(g.firstChoiceMade());
    EXPECT_EQ(Feed(g, 80.0, 10.0), 0);
    EXPECT_EQ(g.tier(), QualityTier(i));
  }
}

}  // namespace
}  // namespace qs
