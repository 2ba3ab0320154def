// What an autoplay run reports: how the level ended, the one line it prints last, and the exit
// code. Kept apart from the runner as plain functions so that every mapping is checked without a
// scene.
//
// A run ends at the first of: the level-end panel (success or time-out heading), the game-over
// panel, or the level clock passing the level's limit plus kUnfinishedGraceSeconds with neither.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qs {

// kTestDrive: a test drive (which has no level end) in which a marked container was moved.
enum class AutoplayOutcome { kFinished, kTimeout, kGameOver, kUnfinished, kTestDrive };

// Exit codes of an autoplay run: only a finished level, or a test drive that moved a container,
// is a success.
inline constexpr int kAutoplayExitFinished = 0;
inline constexpr int kAutoplayExitFailed = 1;
// The level has no driver yet (a machine or sequence the autoplay cannot operate).
inline constexpr int kAutoplayExitNotPlayable = 3;
// Level-clock seconds past the limit after which a run with no level end is given up: as long as
// the ad bonus would have allowed, so a run given up could not have succeeded any more.
inline constexpr float kUnfinishedGraceSeconds = 120.0f;

std::string_view OutcomeName(AutoplayOutcome outcome);
int ExitCodeFor(AutoplayOutcome outcome);

// What the runner reads off the level after a frame, as a player sees it.
struct LevelView {
  bool levelEndPanel = false;   // the level-end panel is showing
  bool successHeading = false;  // ... with the "level completed" heading
  bool timeoutHeading = false;  // ... with the time-out heading
  bool gameOverPanel = false;
  float timeScale = 1.0f;
  float timeElapsed = 0.0f;  // the level clock
  float levelTimeLimit = 0.0f;
};

// The outcome this frame shows, or nothing while the level goes on. A level-end panel with
// neither heading is not judged yet (the panel is filled within the frame that shows it).
std::optional<AutoplayOutcome> JudgeLevel(const LevelView& view);

struct AutoplayResult {
  int level = 0;
  AutoplayOutcome outcome = AutoplayOutcome::kUnfinished;
  float time = 0.0f;      // level clock, seconds
  float distance = 0.0f;  // placement, metres (as the level end rounded it)
  float angle = 0.0f;     // placement, degrees
  int points = 0;         // the level's points (0 unless finished)
  // A test drive (level -1): the machine driven and how far the container it moved came from
  // where it stood.
  std::string machine;
  float moved = 0.0f;
};

// "level 1 finished time 61.27 distance 0.12 angle 0.3 points 1234"; a test drive's:
// "test drive reachstacker testdrive time 58.10 moved 9.42"
std::string FormatResultLine(const AutoplayResult& r);

}  // namespace qs
