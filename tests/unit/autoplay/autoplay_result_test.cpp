// How an autoplay run judges the level it watches, the line it prints and its exit code.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "game/autoplay/autoplay_levels.h"
#include "game/autoplay/autoplay_result.h"
#include "game/autoplay/machine_driver.h"
#include "game/levels/level_catalogue.h"

namespace qs {
namespace {

// JudgeLevel looks at one moment of a level and returns an outcome, or nothing while the run
// should go on watching.
TEST(AutoplayResult, JudgesWhatThePanelsShow) {
  struct Case {
    const char* what;
    LevelView view;
    std::optional<AutoplayOutcome> outcome;
  };
  // Sets just the fields these cases vary; the rest of the view keeps its defaults.
  auto view = [](bool end, bool success, bool timeout, bool over, float t, float limit) {
    LevelView v;
    v.levelEndPanel = end, v.successHeading = success, v.timeoutHeading = timeout;
    v.gameOverPanel = over, v.timeElapsed = t, v.levelTimeLimit = limit;
    return v;
  };
  // The rows fix an order of precedence. Game over comes first, then a level-end panel whose
  // heading is set, and last the clock. A panel without a heading decides nothing yet. The clock
  // gives up only beyond the limit plus 120 s: with a limit of 300, 420 plays on and 420.02 is
  // unfinished, and with 110, 231 is past 230. The success at 500 s counts because the panel is
  // judged before the clock.
  const Case cases[] = {
      {"playing", view(false, false, false, false, 100, 300), std::nullopt},
      {"success panel", view(true, true, false, false, 80, 300), AutoplayOutcome::kFinished},
      {"time-out panel", view(true, false, true, false, 320, 300), AutoplayOutcome::kTimeout},
      {"panel not yet filled", view(true, false, false, false, 80, 300), std::nullopt},
      {"game over", view(false, false, false, true, 50, 300), AutoplayOutcome::kGameOver},
      {"game over wins over a stale panel", view(true, true, false, true, 50, 300),
       AutoplayOutcome::kGameOver},
      // The limit itself and the grace after it are still playable: a delivery then is a
      // time-out, which the game judges, not the runner.
      {"past the limit", view(false, false, false, false, 350, 300), std::nullopt},
      {"at limit + 120", view(false, false, false, false, 420, 300), std::nullopt},
      {"beyond limit + 120", view(false, false, false, false, 420.02f, 300),
       AutoplayOutcome::kUnfinished},
      {"short level beyond its grace", view(false, false, false, false, 231, 110),
       AutoplayOutcome::kUnfinished},
      {"a late success still counts", view(true, true, false, false, 500, 300),
       AutoplayOutcome::kFinished},
  };
  for (const Case& c : cases) EXPECT_EQ(JudgeLevel(c.view), c.outcome) << c.what;
}

TEST(AutoplayResult, OnlyAFinishedLevelExitsZero) {
  EXPECT_EQ(ExitCodeFor(AutoplayOutcome::kFinished), 0);
  EXPECT_EQ(ExitCodeFor(AutoplayOutcome::kTimeout), 1);
  EXPECT_EQ(ExitCodeFor(AutoplayOutcome::kGameOver), 1);
  EXPECT_EQ(ExitCodeFor(AutoplayOutcome::kUnfinished), 1);
  // A code of its own lets a script tell a level that cannot be played from one that was played
  // and lost.
  EXPECT_EQ(kAutoplayExitNotPlayable, 3);
}

TEST(AutoplayResult, TheLineReadsAsScriptsExpect) {
  AutoplayResult r;
  r.level = 8;
  r.outcome = AutoplayOutcome::kFinished;
  r.time = 61.274f;
  r.distance = 0.125f;  // the level end rounds half to even: 0.12
  r.angle = 0.3f;
  r.points = 1234;
  // Time keeps two decimals, while distance and angle drop trailing zeros, so 0.3 stays 0.3 and
  // zero prints as 0.
  EXPECT_EQ(FormatResultLine(r), "level 8 finished time 61.27 distance 0.12 angle 0.3 points 1234");
  r.outcome = AutoplayOutcome::kUnfinished;
  r.time = 420.01f, r.distance = 0, r.angle = 0, r.points = 0;
  EXPECT_EQ(FormatResultLine(r), "level 8 unfinished time 420.01 distance 0 angle 0 points 0");
  // Every outcome keeps the shape a script matches on.
  const std::regex shape(
      "level [0-9]+ (finished|timeout|gameover|unfinished) time [0-9]+\\.[0-9]{2} distance "
      "[0-9.]+ angle [0-9.]+ points -?[0-9]+");
  for (AutoplayOutcome o : {AutoplayOutcome::kFinished, AutoplayOutcome::kTimeout,
                            AutoplayOutcome::kGameOver, AutoplayOutcome::kUnfinished}) {
    r.outcome = o;
    // The whole line has to match, so extra text or a trailing newline fails as well.
    EXPECT_TRUE(std::regex_match(FormatResultLine(r), shape)) << FormatResultLine(r);
  }
}

TEST(AutoplayLevels, TheTableNamesThePlayableLevels) {
  // Levels 1 and 2 must have a row. Any later level may lack one, but then it needs a message
  // saying so.
  for (int level = 1; level <= 32; ++level) {
    const AutoplayLevel* row = FindAutoplayLevel(level);
    if (level <= 2) {
      EXPECT_NE(row, nullptr) << level;
    }
    if (row) {
      EXPECT_EQ(row->level, level);
      // Every step has a machine with a driver; the first step's machine is the level's start.
      ASSERT_GE(row->stepCount(), 1) << level;
      // Checked first because the next line reads through the pointer.
      ASSERT_NE(FindLevelCase(level), nullptr);
      EXPECT_EQ(row->steps[0].machine, FindLevelCase(level)->start) << level;
      for (int i = 0; i < row->stepCount(); ++i)
        EXPECT_NE(MakeDriver(*row, row->steps[size_t(i)]), nullptr) << level << " step " << i;
    } else {
      // The message must be a single line that opens with the level's number, as in "level 12
      // cannot be played".
      const std::string m = NotPlayableMessage(level);
      EXPECT_EQ(m.find('\n'), std::string::npos);
      EXPECT_EQ(m.rfind("level " + std::to_string(level) + " cannot be played", 0), 0u) << m;
    }
  }
  // Numbers just outside 1 to 32 find no row.
  EXPECT_EQ(FindAutoplayLevel(0), nullptr);
  EXPECT_EQ(FindAutoplayLevel(33), nullptr);
}

}  // namespace
}  // namespace qs
