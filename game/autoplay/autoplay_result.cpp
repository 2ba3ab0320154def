/*
 * Judges from one frame's LevelView whether a run is over and turns the outcome into its name,
 * exit code and report line. The functions keep no state, so JudgeLevel can be asked each frame
 * until it returns a value.
 */
#include "game/autoplay/autoplay_result.h"

#include <cstdio>

#include "game/flow/level_points.h"

namespace qs {

std::string_view OutcomeName(AutoplayOutcome outcome) {
  switch (outcome) {
    case AutoplayOutcome::kFinished:
      return "finished";
    case AutoplayOutcome::kTimeout:
      return "timeout";
    case AutoplayOutcome::kGameOver:
      return "gameover";
    case AutoplayOutcome::kUnfinished:
      return "unfinished";
    case AutoplayOutcome::kTestDrive:
      return "testdrive";
  }
  return "unfinished";
}

int ExitCodeFor(AutoplayOutcome outcome) {
  return outcome == AutoplayOutcome::kFinished || outcome == AutoplayOutcome::kTestDrive
             ? kAutoplayExitFinished
             : kAutoplayExitFailed;
}

std::optional<AutoplayOutcome> JudgeLevel(const LevelView& v) {
  // Game over freezes the game at time scale 0; its panel says so to the player.
  if (v.gameOverPanel) return AutoplayOutcome::kGameOver;
  // A shown panel settles the matter before the clock is looked at, so a panel without a heading
  // never becomes kUnfinished here.
  if (v.levelEndPanel) {
    if (v.successHeading) return AutoplayOutcome::kFinished;
    if (v.timeoutHeading) return AutoplayOutcome::kTimeout;
    return std::nullopt;
  }
  // With a limit of 300 s, a run is given up once the clock is past 420 s; exactly 420 still goes
  // on.
  if (v.timeElapsed > v.levelTimeLimit + kUnfinishedGraceSeconds)
    return AutoplayOutcome::kUnfinished;
  return std::nullopt;
}

std::string FormatResultLine(const AutoplayResult& r) {
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", double(r.time));
  if (r.level == -1)
    return "test drive " + r.machine + " " + std::string(OutcomeName(r.outcome)) + " time " + time +
           " moved " + DecimalText(TwoDecimals(r.moved));
  return "level " + std::to_string(r.level) + " " + std::string(OutcomeName(r.outcome)) + " time " +
         time + " distance " + DecimalText(TwoDecimals(r.distance)) + " angle " +
         DecimalText(TwoDecimals(r.angle)) + " points " + std::to_string(r.points);
}

}  // namespace qs
