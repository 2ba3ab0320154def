#include "game/autoplay/autoplay_runner.h"

#include <algorithm>
#include <cmath>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

namespace {
bool Showing(const Ref<SceneObject>& o) {
  return o && o->activeSelf();
}
// Between presses of the switch key while a step's machine is not yet the one in use.
constexpr float kBoardRetrySeconds = 1.0f;
}  // namespace

std::optional<AutoplayLevel> TestDriveRow(int machine) {
  // The reachstacker takes the nearest marked box off an outer reach line and, backed out, sets
  // it down in the lane: a test drive without an ad loaded lasts 35 s, no time for a drive.
  if (machine == kReachstacker)
    return AutoplayLevel{-1, {{{kReachstacker, PickUpFrom::kMarkedInArea, SetDownAt::kNone}}}};
  return std::nullopt;
}

AutoplayRunner::AutoplayRunner(const AutoplayLevel& row, ScriptedInput* input)
    : row_(row), input_(input) {}

AutoplayRunner::~AutoplayRunner() = default;

GameController* AutoplayRunner::FindController() const {
  Scene* s = SceneManager::active();
  if (!s || s->name() != kLevelSceneName) return nullptr;
  // Looked up once per level scene: a search through every object each frame cost as much as
  // the physics.
  if (GameController* c = controller_.get(); c && !c->destroyPending() && &c->scene() == s)
    return c;
  auto all = s->FindObjectsOfType<GameController>(true);
  controller_ = all.empty() ? nullptr : all.front();
  return controller_.get();
}

AutoplayResult AutoplayRunner::result() const {
  if (result_) return *result_;
  AutoplayResult r;
  r.level = row_.level;
  r.outcome = AutoplayOutcome::kUnfinished;
  r.time = lastTime_;
  if (testDrive() && !row_.steps.empty()) {
    const MachineInfo* m = MachineByIndex(row_.steps[0].machine);
    r.machine = m ? std::string(m->key) : "?";
  }
  return r;
}

void AutoplayRunner::NoteContainers(GameController& gc) {
  // Every container in the yard is a body held by its joint (to the ground or to a spreader).
  for (ConfigurableJoint* j : gc.scene().FindObjectsOfType<ConfigurableJoint>())
    containersAtStart_.push_back(j->transform().position());
}

float AutoplayRunner::FarthestMoved(GameController& gc) const {
  // A spreader may re-seat what it grips as a new object, so a box is not followed by identity:
  // what counts is a container standing away from every place where one stood at the start.
  float most = 0.0f;
  for (ConfigurableJoint* j : gc.scene().FindObjectsOfType<ConfigurableJoint>()) {
    const Vec3 at = j->transform().position();
    float nearest = 1e30f;
    for (const Vec3& p : containersAtStart_) nearest = std::min(nearest, glm::length(at - p));
    if (!containersAtStart_.empty()) most = std::max(most, nearest);
  }
  return most;
}

void AutoplayRunner::Finish(GameController& gc, AutoplayOutcome outcome) {
  AutoplayResult r = result();
  r.outcome = outcome;
  r.time = gc.timeElapsed;
  r.distance = gc.distance;
  r.angle = gc.angle;
  r.points = outcome == AutoplayOutcome::kFinished ? gc.totalXP : 0;
  if (testDrive()) r.moved = FarthestMoved(gc);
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
  if (!gc) {
    // The game left the level scene by itself (a test drive's time ran out): nothing more comes.
    if (lastController_) {
      result_ = result();
      Log::Debug("autoplay: the level scene was left: " + FormatResultLine(*result_));
      Application::Quit();
    }
    return;
  }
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
  // A test drive ends with its one step: a success if a container has been moved.
  if (!outcome && testDrive() && driver_ && driver_->done())
    outcome = FarthestMoved(*gc) > kMovedMetres ? AutoplayOutcome::kTestDrive
                                                : AutoplayOutcome::kUnfinished;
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
  } else if (testDrive() && containersAtStart_.empty()) {
    // The yard as it stands once the fly-over has handed over, before the first key.
    NoteContainers(*gc);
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
