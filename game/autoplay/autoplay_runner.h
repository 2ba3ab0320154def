// The autoplay run: an engine module that, after every frame, looks at the level scene as a
// player would, judges whether the level has ended, and otherwise lets the level's driver choose
// the keys for the next frame, which it queues on the scripted input backend. The game itself
// does everything else: the level end scores and stores the result on its own path.
//
// The run skips the fly-over with the space bar, as a keyboard player may, and plays in the
// keyboard control scheme (the level's control-scheme button, pressed once if the touch scheme
// is on): in the touch scheme the ramps follow the on-screen thumbs, not the keys.
//
// A test drive (row level -1) has no level end: the run ends once its one step's driver is done,
// and succeeds only if a container then stands more than kMovedMetres from every place where one
// stood when the machine was handed over; the run judges that itself, not the driver. A test drive
// the game ends (back to the menu) is unfinished.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "game/autoplay/autoplay_result.h"
#include "game/autoplay/key_writer.h"
#include "game/autoplay/machine_driver.h"

namespace qs {

class GameController;
class ScriptedInput;

// The row the autoplay plays a test drive of `machine` (a vehicle index) with, or nothing while
// it has no driver that can do it: take one of the test yard's marked containers and set it down
// elsewhere.
std::optional<AutoplayLevel> TestDriveRow(int machine);

class AutoplayRunner : public EngineModule {
 public:
  // `input` is the backend in use; it receives each frame's key events.
  AutoplayRunner(const AutoplayLevel& row, ScriptedInput* input);
  ~AutoplayRunner() override;

  void OnEndFrame() override;

  bool done() const { return result_.has_value(); }
  // The result once done; before that, the level as it stands, judged unfinished.
  AutoplayResult result() const;

  // Real seconds the run may last beyond the level clock's own limit (a level that never starts
  // its clock, or a game stuck behind a panel, still ends).
  static constexpr float kSlackSeconds = 300.0f;
  // A test drive's container counts as moved this far (metres, across the ground) from its start.
  static constexpr float kMovedMetres = 2.0f;

 private:
  GameController* FindController() const;
  void Finish(GameController& gc, AutoplayOutcome outcome);
  bool testDrive() const { return row_.level == -1; }
  // Where the containers stand once a test drive's fly-over is over, and how far the container
  // farthest from all of those places stands from them now.
  void NoteContainers(GameController& gc);
  float FarthestMoved(GameController& gc) const;
  // The current step's driver, once its machine is the one in use (boarding it with the switch
  // key if needed); nullptr while boarding.
  MachineDriver* StepDriver(GameController& gc);

  AutoplayLevel row_;
  ScriptedInput* input_;
  int step_ = 0;
  std::unique_ptr<MachineDriver> driver_;
  float boardWait_ = 0.0f;
  KeyWriter keys_;
  std::optional<AutoplayResult> result_;
  GameController* lastController_ = nullptr;
  mutable Ref<GameController> controller_;  // FindController's last find
  float lastTime_ = 0.0f, lastLimit_ = 0.0f;
  double unscaledSeconds_ = 0.0;
  std::string lastStatus_;
  std::vector<Vec3> containersAtStart_;
};

}  // namespace qs
