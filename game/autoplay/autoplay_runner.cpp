#include "game/autoplay/autoplay_runner.h"

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/scripted_input.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/scenes/scenes.h"

namespace qs {

namespace {
bool Showing(const Ref<SceneObject>& o) {
  return o && o->activeSelf();
}
// Between presses of the switch key while a step's machine is not yet the one in use.
constexpr float kBoardRetrySeconds = 1.0f;
}  // namespace

AutoplayRunner::AutoplayRunner(const AutoplayLevel& row, ScriptedInput* input)
    : row_(row), input_(input) {}

AutoplayRunner::~AutoplayRunner() = default;

GameController* AutoplayRunner::FindController() const {
  Scene* s = SceneManager::active();
  if (!s || s->name() != kLevelSceneName) return nullptr;
  auto all = s->FindObjectsOfType<GameController>(true);
  return all.empty() ? nullptr : all.front();
}

AutoplayResult AutoplayRunner::result() const {
  if (result_) return *result_;
  AutoplayResult r;
  r.level = row_.level;
  r.outcome = AutoplayOutcome::kUnfinished;
  r.time = lastTime_;
  return r;
}

void AutoplayRunner::Finish(GameController& gc, AutoplayOutcome outcome) {
  AutoplayResult r;
  r.level = row_.level;
  r.outcome = outcome;
  r.time = gc.timeElapsed;
  r.distance = gc.distance;
  r.angle = gc.angle;
  r.points = outcome == AutoplayOutcome::kFinished ? gc.totalXP : 0;
  result_ = r;
  keys_.ReleaseAll();
  if (input_) input_->AddFrame(keys_.TakeFrame());
  Log::Debug("autoplay: " + FormatResultLine(r));
  Application::Quit();
}

MachineDriver* AutoplayRunner::StepDriver(GameController& gc) {
  const int last = row_.stepCount() - 1;
  if (driver_ && driver_->done() && step_ < last) {
    Log::Debug("autoplay: level " + std::to_string(row_.level) + " step " +
               std::to_string(step_ + 1) + " done");
    driver_.reset();
    ++step_;
    boardWait_ = 0.0f;
  }
  if (driver_) return driver_.get();
  const AutoplayStep& step = row_.steps[size_t(step_)];
  if (gc.activeVehicle != step.machine) {
    // The switch key boards the nearest allowed machine; the step before left this one near.
    // Meanwhile the machine in use stands on its holding brake (S at a standstill reverses).
    keys_.ReleaseAll();
    boardWait_ -= Time::deltaTime();
    if (boardWait_ <= 0.0f) {
      keys_.Tap(DriveKey::kC);
      boardWait_ = kBoardRetrySeconds;
    }
    return nullptr;
  }
  keys_.ReleaseAll();
  driver_ = MakeDriver(row_, step);
  return driver_.get();
}

void AutoplayRunner::OnEndFrame() {
  if (result_) return;
  GameController* gc = FindController();
  if (!gc) return;
  lastController_ = gc;
  unscaledSeconds_ += Time::unscaledDeltaTime();
  lastTime_ = gc->timeElapsed;
  lastLimit_ = gc->levelTimeLimit;

  LevelView view;
  view.levelEndPanel = Showing(gc->levelEndPanel);
  view.successHeading = Showing(gc->levelCompletedObj);
  view.timeoutHeading = Showing(gc->timeoutObj);
  view.gameOverPanel = Showing(gc->gameOverPanelObj);
  view.timeScale = Time::timeScale();
  view.timeElapsed = gc->timeElapsed;
  view.levelTimeLimit = gc->levelTimeLimit;
  std::optional<AutoplayOutcome> outcome = JudgeLevel(view);
  if (!outcome &&
      unscaledSeconds_ > double(gc->levelTimeLimit + kUnfinishedGraceSeconds + kSlackSeconds))
    outcome = AutoplayOutcome::kUnfinished;
  if (outcome) {
    Finish(*gc, *outcome);
    return;
  }

  // The keyboard scheme, chosen with the level's own button.
  if (UniInput::targeting) gc->TargetingClick();

  if (gc->cameraFollowerRunning) {
    keys_.ReleaseAll();
    // Space every other frame until the fly-over gives way.
    keys_.Tap(DriveKey::kSkip);
  } else if (Time::timeScale() != 1.0f) {
    keys_.ReleaseAll();
  } else if (MachineDriver* driver = StepDriver(*gc)) {
    driver->Drive(*gc, Time::deltaTime(), keys_);
    const std::string status = driver->status();
    if (status != lastStatus_) {
      Log::Debug("autoplay: level " + std::to_string(row_.level) + " at " +
                 std::to_string(gc->timeElapsed) + " s: " + status);
      lastStatus_ = status;
    }
  }
  if (input_) input_->AddFrame(keys_.TakeFrame());
}

}  // namespace qs
