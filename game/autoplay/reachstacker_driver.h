// The reachstacker driver: takes a box from the side of a stack (or off open ground) and sets it
// down on the level's place, all through the keys.
//
// A reachstacker lifts over its nose, with the box lying across it, so it comes up square to the
// box, facing it: down the lane beside the stack, a quarter turn onto a short straight that ends
// where the spreader reaches the box's middle. Near the end the boom rises to clear the stack;
// standing, the telescope carries the spreader the last metres over the box (it runs along the
// boom, so it is the fine adjustment the wheels are not), and while the boom comes down the
// telescope keeps the spreader over its mark against the boom's arc. Gripped, it backs out the
// way it came and turns into the lane, then the same again to the set-down place.
//
// The turns are checked for the counterweight too, which swings out wider than the middle; the
// exit turn is the one whose way on does not start back past the machine. The final turn and
// straight are tracked on the route's own curvature with feedback on the distance and heading
// off it, so the machine ends on the place's line: a box set down counts only within a metre of
// its place and the spreader cannot shift sideways (a machine that still stopped off the line
// backs off and comes up along it again).
//
// A place on open ground (a trailer, a drop place) is faced from the side the machine comes
// from, and where the way there comes onto the place's line (down a lane toward a trailer at its
// mouth) it drives straight in along it instead of running past to turn back; a trailer the truck
// has brought up square across its nose is driven straight up to. A trailer's bed meets a box
// above the seat it is set on, and a box pressed on sinks the trailer on its springs: it is let
// go as it touches (the seat dips). Off a box it set on a trailer the machine lifts the spreader
// and backs off before the truck may drive on.
//
// In a test drive the box is the quickest marked one on an outer reach line; the machine backs
// straight out until the box is over open ground and sets it down there.
//
// Every phase watches its own progress (a stalled motion, a pedal that moves nothing) and falls
// back to raising the boom and trying again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/autoplay/machine_driver.h"

namespace qs {

class YardRoutes;

class ReachstackerDriver : public MachineDriver {
 public:
  // `testDrive`: the test yard, where the box to take is the nearest marked one.
  ReachstackerDriver(const AutoplayStep& step, bool testDrive = false);
  ~ReachstackerDriver() override;

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;
  // Set down (and, on a trailer, clear of it); or, in a test drive (which has no level end to
  // wait for), given up.
  bool done() const override {
    return (released_ && (step_.to != SetDownAt::kTrailer || clear_)) ||
           (testDrive_ && phase_ == Phase::kDone);
  }

  enum class Phase {
    kWait,
    kPlan,
    kDrive,
    kReach,
    kLower,
    kGrip,
    kLift,
    kBackOut,
    kRelease,
    kClear,
    kRetry,
    kUnstick,
    kReorient,
    kRealign,
    kStandOff,
    kDone
  };

 private:
  struct View {
    Vec2 pos{0.0f}, fwd{0, 1};
    float y = 0.0f;
    float speed = 0.0f;     // km/h, negative backwards
    Vec3 pivot{0.0f};       // the spawn pivot, world
    Vec3 pivotLocal{0.0f};  // in the root's frame
    float drift = 0.5f;     // metres out per metre down on the boom's arc
  };
  bool Look(GameController& gc, float dt);
  SceneObject* FindPickUp(GameController& gc) const;
  SceneObject* FindSetDown(GameController& gc) const;
  SceneObject* QuickestMarked(GameController& gc);  // plans a route to each
  bool OnOuterReachLine(GameController& gc, Vec3 p) const;
  // The route to stand square to `mark`'s long side at the reach, facing it.
  void Plan(GameController& gc, SceneObject* mark);
  bool Follow(float dt, KeyWriter& keys);
  bool BackAlong(KeyWriter& keys);
  // The curvature to steer on the final turn and straight, the fixed axle at `ref`.
  float TrackCurvature(Vec2 ref, float kmh) const;
  // How many of the arc's points put the machine's middle or its counterweight on a blocked
  // cell (0: the turn is free).
  int ArcBlocked(const std::vector<Vec2>& arc, Vec2 f) const;
  float TurnSpeedFor(float r) const;
  void Steer(float curvature, bool reverse, KeyWriter& keys);
  void Speed(float target, KeyWriter& keys);
  // Boom and telescope toward the spawn pivot at `height` (above the root) and `reach` (ahead of
  // it); true once both are within tolerance and the keys are let go.
  bool Pose(float height, float reach, KeyWriter& keys);
  void Enter(Phase p);
  bool Loaded() const;

  AutoplayStep step_;
  bool testDrive_ = false;
  Phase phase_ = Phase::kWait;
  bool loaded_ = false;      // the pick-up is done: the set-down's turn
  bool released_ = false;    // set down on its place
  bool clear_ = false;       // ... and stood off the trailer it was set on
  float releasedAt_ = 0.0f;  // the spawn pivot's height when it let go
  float seatStart_ = 0.0f;   // the set-down mark's height as the lowering began
  bool reoriented_ = false;
  bool truckBlocked_ = false;  // the truck that came up to it is in the routes
  Vec2 reorientTo_{0, 1};
  float phaseTime_ = 0.0f;
  float logTime_ = 0.0f;
  int attempts_ = 0;
  int realigns_ = 0;
  View v_;
  bool seen_ = false;
  bool backwards_ = false;
  Vec2 lastPos_{0.0f}, unstickFrom_{0.0f};
  float pedalTrim_ = 0.0f, lastDt_ = 0.0f;
  float watchValue_ = 0.0f, stallTime_ = 0.0f, stuckTime_ = 0.0f;

  Ref<SceneObject> root_, pivot_, boom_, head_;
  Ref<SceneObject> box_, target_, mark_;
  Vec3 dropAt_{0.0f};  // the set-down point when no place object names it (a test drive)
  std::unique_ptr<YardRoutes> routes_, turnRoom_;
  std::vector<Vec2> route_;  // for the front axle
  size_t progress_ = 0;
  size_t arcStart_ = 0;  // where the final turn begins on route_
  float turnSpeed_ = 3.0f, exitSpeed_ = 3.0f;
  float turnRadius_ = 0.0f;               // of the final turn, for the log
  Vec2 standPos_{0.0f}, standFwd_{1, 0};  // where the root stops, facing the mark
  std::vector<Vec2> exitArc_;             // the entry turn, backed out along in reverse
  float frontAxle_ = 2.4f;                // the fixed axle ahead of the root
};

}  // namespace qs
