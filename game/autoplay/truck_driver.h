// The port truck's driver: drives the tractor and its trailer to the trailer place under the
// portal crane and stands there for the crane, or drives the truck up to the machine of the next
// step (beside it, or into an RTG crane's truck lane under it), all through the keys.
//
// Both jobs end with the trailer's box on a mark: the trailer place's centre, or the point
// beside the next machine from which it takes the box (truck_manoeuvre.h). The route is the
// yard route to a long straight lead-in (side_approach.h with the box on the root's own line),
// followed by pure pursuit from the tractor's rear axle; on the straight the trailer lines up
// behind the tractor, and the stop is judged by where the box stands along the line. A stop
// that the place does not accept is crept along the line onto the mark (a laden trailer that
// rocks out of square is waited for, then moved on a little), or, too far off, driven again; an
// obstacle run into is learned and driven round, and a machine that has moved up to the truck
// (to load it) is kept clear of where it stands now.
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
struct SideApproach;
class TrailerController;

class TruckDriver : public MachineDriver {
 public:
  // `next`: the machine of the step after this one (-1 when this is the last).
  TruckDriver(const AutoplayStep& step, int next);
  ~TruckDriver() override;

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;
  bool done() const override { return done_; }

  enum class Phase {
    kWaitForControl,
    kPlan,
    kDrive,
    kStop,
    kBackUp,
    kUnstick,
    kWaitForCrane,
    kCraneWorking,
    kHandOver,
    kGiveUp
  };

 private:
  struct View {
    Vec2 pos{0.0f}, fwd{0, 1}, right{1, 0};
    float speed = 0.0f;  // km/h, signed: negative while rolling backwards
    Vec2 box{0.0f};      // the trailer's box place (its container pivot), world XZ
    Vec2 trailerFwd{0, 1};
  };

  bool Look(GameController& gc, float dt);
  // Where the box goes, and the route there; false while there is nothing to go to.
  bool Plan(GameController& gc);
  void KeepClearOfMovedMachines(const GameController& gc, YardRoutes& routes);
  // Whether a route runs by the ship crane's legs where the crane stands now, off its start; and
  // those legs into the routes (false when they are there already).
  bool ShipCraneLegsNear(const GameController& gc, const std::vector<Vec2>& route) const;
  bool KeepClearOfTheShipCrane(const GameController& gc, YardRoutes& routes);
  // Where the planned way turns onto the lead-in tighter than the rig can, the pose search's.
  void DrivableArrival(SideApproach& a) const;
  enum class Progress { kGoing, kArrived, kStuck };
  Progress Follow(float dt, KeyWriter& keys);
  void Steer(float curvature, KeyWriter& keys);
  void Speed(float target, KeyWriter& keys);
  void Enter(Phase p);
  // The box's distance to go along the final line to where it stops (negative once past).
  float BoxRemaining() const;
  float BoxOffLine() const;
  float MaxSteer() const;
  float HalfLockSpeed() const;

  AutoplayStep step_;
  int next_ = -1;
  Phase phase_ = Phase::kWaitForControl;
  float phaseTime_ = 0.0f, logTime_ = 0.0f;
  int attempts_ = 0;
  bool done_ = false;
  View v_;
  bool seen_ = false, backwards_ = false, wantMove_ = false;
  Vec2 lastPos_{0.0f};
  float lastDt_ = 0.0f, pedalTrim_ = 0.0f, stuckTime_ = 0.0f;

  Ref<SceneObject> root_, pivot_;
  Ref<TrailerController> trailer_;
  Ref<SceneObject> box_;      // the box on the trailer, when it carries one
  Ref<SceneObject> goalObj_;  // the trailer place, or the next machine's root
  std::unique_ptr<YardRoutes> routes_;
  // ... and without the straddle carrier where it starts, for a stop in line ahead of it: the
  // truck's nose comes up to its frame, inside the margin the routes keep round it.
  std::unique_ptr<YardRoutes> headOnRoutes_;
  std::vector<Vec2> route_;
  size_t progress_ = 0;
  size_t leadInFrom_ = 0;  // route_ from here on is the final straight
  Vec2 parkPos_{0.0f}, parkFwd_{0, 1};
  Vec2 mark_{0.0f};         // where the box stops
  float stopShort_ = 0.0f;  // ... less this much along the line
  Vec2 unstickFrom_{0.0f};
  bool craneSeen_ = false;         // the crane has taken over since the truck stopped
  Vec2 shipCraneBlockedAt_{1e9f};  // where the ship crane's legs were last put into the routes
};

}  // namespace qs
