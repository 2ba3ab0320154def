// The straddle carrier's driver: drives over a line of stacks (or over the port truck's trailer)
// until the spreader hangs over the container to take, lowers onto it, grips, lifts it right up,
// leaves the line (backing out the way it came, or on through the far end when that is sooner;
// off a trailer backwards, or on over the tractor standing in line ahead, or, come in over the
// tractor of a truck standing head-on, on off the trailer's tail) and carries it to the set-down
// place (the trailer, or a destination on a line), which it also enters along its length, and
// sets it down there. Set down, it stays where it stands: over a trailer, the truck drives out
// from between its legs.
//
// The machine can only come onto a line, or over a trailer, along its length: its side frames
// run in the lanes either side. So every approach is a yard route (yard_routes.h) to the start
// of a straight lead-in on the place's long axis, then the lead-in itself, held by a
// line-keeping steering law (offset and heading) so that the spreader arrives square and on the
// line's middle. Where the grid route would have the machine turn round (it sets off behind it,
// or comes to the lead-in against its way), the route is asked of the pose search instead: arcs
// the machine can drive onto the lead-in's line, the wide ones preferred, since the lock falls
// to half by 10 km/h and a tight arc is a walking-pace one. Curves are driven no faster than
// the lock left at that speed still turns them. The parked truck and trailer are kept out of
// the routes with room to spare for the follower cutting a corner. The last metre is crept; a stop
// that is off by more than the grip allows backs up along the line and comes in again. The hoist is
// worked by feel: lowered until it stops (the approach limiter stops it just above its target),
// then the bell and the "Press" hint say whether the spreader can grip. The plans (the goal and
// its lead-in, the way out, the route) are in straddle_route.cpp, the tuning in straddle_tuning.h.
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

class StraddleDriver : public MachineDriver {
 public:
  explicit StraddleDriver(const AutoplayStep& step);
  ~StraddleDriver() override;

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;
  bool done() const override { return phase_ == Phase::kDone; }

  enum class Phase {
    kWaitForControl,
    kPlanPickUp,
    kDriveToPickUp,
    kStopPickUp,
    kLower,
    kGrip,
    kLift,
    kLeavePickUp,
    kPlanSetDown,
    kDriveToSetDown,
    kStopSetDown,
    kLowerLoaded,
    kRelease,
    kLiftEmpty,
    kBackUp,
    kDone,
    kFailed
  };

 private:
  struct View {
    Vec2 pos{0.0f}, fwd{0, 1}, right{1, 0};
    float speed = 0.0f;  // km/h, signed
    Vec3 spreader{0.0f};
  };
  // A place the spreader must stand over, and the line along which the machine comes in.
  struct Goal {
    Vec2 spot{0.0f};      // the spreader's middle there (world XZ)
    Vec2 axis{0, 1};      // the heading the machine arrives with
    float leadIn = 0.0f;  // straight run before the spot
    float roof = 0.0f;    // height the spreader's underside (or the carried box's) goes down to
  };

  bool Look(GameController& gc, float dt);
  bool PlanGoal(GameController& gc, bool setDown);
  void Route();
  // Whether the grid route would have the machine turn round: setting off behind it, or coming
  // to the lead-in's start against the lead-in's way.
  bool TurnsRound(const std::vector<Vec2>& route, Vec2 start) const;
  void ChooseExit(GameController& gc);
  enum class Progress { kGoing, kArrived, kStuck };
  Progress Follow(float dt, KeyWriter& keys);
  // Along the goal's line, forward or back, to where the spreader is `along` metres past the
  // spot (negative: short of it); true once standing there.
  bool Creep(float along, KeyWriter& keys, float tolerance);
  // Straight back along the goal's line until the spreader is `back` metres short of the spot.
  bool Reverse(float back, KeyWriter& keys);
  // Points of the half circle turning round to that side that the machine cannot pass.
  int BlockedOnTurn(bool right) const;
  void Steer(float curvature, KeyWriter& keys, bool reverse = false);
  void Speed(float target, KeyWriter& keys);
  // The speed (km/h) at which the lock that falls with speed still gives `curvature`.
  float LockSpeed(float curvature) const;
  // The steering law that holds the goal's line: curvature for the machine facing `fwd`.
  float LineCurvature(Vec2 fwd) const;
  float AlongError() const;   // the spreader past the spot, along the axis
  float AcrossError() const;  // the spreader right of the line
  void Enter(Phase p);
  void Retry(Phase back);

  AutoplayStep step_;
  Phase phase_ = Phase::kWaitForControl;
  float phaseTime_ = 0.0f, logTime_ = 0.0f, lastDt_ = 0.0f;
  int attempts_ = 0;
  View v_;
  bool seen_ = false, backwards_ = false, wantMove_ = false;
  Vec2 lastPos_{0.0f}, lastFwd_{0, 1};
  float turnGain_ = 1.0f, pedalTrim_ = 0.0f, stuckTime_ = 0.0f;
  Ref<SceneObject> root_, spreader_, box_;
  std::unique_ptr<YardRoutes> routes_;
  Goal goal_;
  std::vector<Vec2> route_;
  size_t progress_ = 0;
  float watchValue_ = 0.0f, stallTime_ = 0.0f;
  Phase afterBackUp_ = Phase::kDriveToPickUp;
  bool raised_ = false;        // the spreader (or the box) is at the top
  float gripHeight_ = 0.0f;    // the spreader's height where it gripped
  bool exitForward_ = false;   // leaving the line on through its far end
  bool overCab_ = false;       // coming onto a trailer over its tractor (the truck faces it)
  float exitAlong_ = 0.0f;     // ... to where the spreader is this far past the spot
  bool reverseFirst_ = false;  // backing straight up to the lead-in's start first
  Vec2 reverseTo_{0.0f};
  bool turning_ = false, turnRight_ = false;  // turning round toward an aim behind
};

}  // namespace qs
