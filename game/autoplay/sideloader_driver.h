// The sideloader driver: drives the truck beside the container the guidance pointer aims at,
// lifts it from its right (+X of the root), carries it on the deck to the level's set-down place
// and sets it down there square and on the mark, all through the keys.
//
// It works closed-loop on what it sees every frame: the truck's pose and speed, the spreader's
// and the container's poses, the bell and "Press" hint of a spreader that can grip and the
// pointer turning to the set-down place once gripped. The sequence is a chain of phases; each
// phase watches its own progress and falls back (lift again, back off and approach again) when
// it stalls, so nothing waits on a fixed time.
//
// Positioning: the route (yard_routes.h) ends on a straight lead-in along the container, on the
// line where the truck's root stands with the container beside it at the parking offset. Pure
// pursuit follows it; speed comes from the speedometer and the pose change. The last few
// centimetres along the line are crept with the pedals, and across it by the arms' slide (Q/E),
// which places the spreader to the centimetre whatever the truck's own lateral error.
//
// The port truck's trailer is a place like any other: set down onto, the mark is its container
// pivot (where a seated box's centre stands); taken from, the box is the one the trailer carries.
// Loading the truck, the step is done once the box sits on the pivot, the arms are back in and
// up, and the root stands within the switch key's reach of the tractor's root (it creeps along
// its line toward the tractor if it stopped further off).
//
// Unloading, the loaded truck is to stand beside the sideloader like this: the trailer parallel to
// it (within 3 degrees; the tractor may face either way), the box on the sideloader's right (+X
// of its root), the box's centre line 3.65 m from the root line (3.0 to 4.3 m is taken up by the
// arms' slide), and the box's centre level with the spreader, 1.7 m behind the root (within
// 1.5 m is best; up to 10 m either way is crept along the line). A trailer that rolls on a little
// is followed: with the arms out the spreader is crept back over the box before it is lowered.
// A box further off or out of line is approached by a planned route, as any box is.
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

class SideloaderDriver : public MachineDriver {
 public:
  explicit SideloaderDriver(const AutoplayStep& step);
  ~SideloaderDriver() override;

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;
  // Only the steps that hand the box on to another machine end: on the trailer, arms stowed.
  bool done() const override { return stepDone_; }

  enum class Phase {
    kWaitForControl,
    kPlanPickUp,
    kDriveToPickUp,
    kAlignPickUp,
    kSlideOut,
    kLower,
    kGrip,
    kLift,
    kSlideIn,
    kPlanSetDown,
    kDriveToSetDown,
    kAlignSetDown,
    kSlideOutLoaded,
    kLowerLoaded,
    kRelease,
    kClear,
    kStowArms,
    kCloseUp,
    kBackOff,
    kUnstick,
    kDone
  };

 private:
  // What the driver reads off the level this frame.
  struct View {
    Vec2 pos{0.0f}, fwd{0, 1}, right{1, 0};
    float y = 0.0f;
    float speed = 0.0f;        // km/h, signed: negative while rolling backwards
    Vec3 spreader{0.0f};       // world
    Vec3 spreaderLocal{0.0f};  // in the root's frame
  };

  bool Look(GameController& gc, float dt);
  void Plan(GameController& gc, SceneObject* target, bool loaded);
  // Pure pursuit along route_ and speed control.
  // kReplan: a leg backed up ended off the pose it was planned to end on; the way on forward
  // is planned again from where it stands.
  enum class Progress { kGoing, kArrived, kStuck, kReplan };
  Progress Follow(float dt, KeyWriter& keys);
  void DriveOn(float dt, KeyWriter& keys, Phase arrived, const char* stuckNote);
  // Backing up along route_[progress_..reverseUntil_], from the drive tandem's middle `ref`.
  Progress Reverse(KeyWriter& keys, Vec2 ref);
  // Where the drive tandem's middle is at route_[i] (the route's points are the root's).
  Vec2 AxlesAt(size_t i) const;
  // km/h up to which the steering lock (it falls with speed) still makes `curvature`.
  float LockSpeed(float curvature) const;
  // km/h from which the truck can still slow to each bend ahead on the route.
  float CornerLimit() const;
  void Steer(float curvature, KeyWriter& keys);
  // km/h at which the driving model's steering lock has fallen to half.
  float HalfLockSpeed() const;
  void Speed(float target, KeyWriter& keys);
  // Creeps the truck until the along-line error of the spreader (or the carried box) to `at` is
  // within tolerance; true once there and standing.
  bool Creep(Vec3 at, Vec3 from, KeyWriter& keys);
  // The spreader (or the carried box) is no longer over its mark along the truck.
  bool DriftedAlong(Vec3 at, Vec3 from) const;
  // Standing square to the final line (logs it when not).
  bool Square() const;
  void Enter(Phase p);
  // Standing against something the plan did not know: it goes into the routes' grid.
  void LearnObstacle(bool forward);
  // Standing beside `box` already (on the parking line within the arms' reach, square to it):
  // the plan is the creep along the line alone.
  bool BesideAlready(SceneObject* box);
  // The trailer's container pivot, its box and its tractor's root, for a step that uses it.
  SceneObject* TrailerPivot(GameController& gc) const;
  SceneObject* TrailerBox(GameController& gc) const;
  // Where the box goes off the trailer: the level's own set-down point where it has one, else
  // the destination the stacks were built with (levels without guidance pointers).
  SceneObject* SetDownPlace(GameController& gc) const;
  bool Carrying(GameController& gc) const;

  AutoplayStep step_;
  Phase phase_ = Phase::kWaitForControl;
  float phaseTime_ = 0.0f;
  float logTime_ = 0.0f;  // the pose goes to the debug log once a second
  int attempts_ = 0;
  View v_;
  bool seen_ = false;
  Vec2 lastPos_{0.0f}, lastFwd_{0, 1};
  // The truck's turning as seen, against its steering geometry's (1: as the geometry says).
  float turnGain_ = 1.0f;
  bool saturated_ = false;
  bool backwards_ = false;  // the truck last moved backwards
  bool wantMove_ = false;
  float pedalTrim_ = 0.0f, lastDt_ = 0.0f;

  Ref<SceneObject> root_, spreader_;
  Ref<SceneObject> box_;     // the container to carry
  Ref<SceneObject> target_;  // where it goes
  std::unique_ptr<YardRoutes> routes_;
  std::vector<Vec2> route_;
  // The truck's heading at route_'s points where the plan knows it (a pose route's), else empty.
  std::vector<Vec2> headings_;
  size_t progress_ = 0;
  size_t reverseUntil_ = 0;  // route_ up to this point is driven backwards
  int cuspReplans_ = 0;      // plans made again at the end of a reverse leg, since the last stop
  Vec2 parkPos_{0.0f}, parkFwd_{0, 1};
  // Watching progress of a motion: the last value and how long it has not changed.
  float watchValue_ = 0.0f, stallTime_ = 0.0f;
  float stuckTime_ = 0.0f;
  Vec2 unstickFrom_{0.0f};
  float restHeight_ = 0.0f;  // the spreader's local height at the start (lift at rest)
  float carriedYaw_ = 0.0f;  // the box's yaw against the truck's once gripped, degrees
  bool liftTopped_ = false;  // the lift has risen as far as it goes in this phase
  bool stepDone_ = false;
};

}  // namespace qs
