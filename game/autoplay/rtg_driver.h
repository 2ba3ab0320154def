// The RTG crane's driver, for the levels where the crane loads or unloads the automatic truck:
// it takes each box off the truck's trailer and sets it on a destination in the block
// (unloading), or takes a marked box from the block and sets it on the trailer (loading), until
// the level ends. The same for the port truck's trailer, parked in the crane's truck lane by its
// driver: one box, and the crane's step is done once it stands on the trailer.
//
// What it reads is what a player sees: the crane's pose and the speedometer, where the winch bed
// and the spreader stand, the arrows over the marked boxes and the destinations, the truck
// standing under the crane and what is on its trailer, the bell of a spreader that can grip and
// the attach lamp. It works closed-loop, one phase after the other: up to the top of the hoist,
// across and along to the goal (winch bed with Q/E, the gantry with W/S), down until the bell
// rings (taking a box) or the approach stops the spreader (setting one down), T, and up again.
// Waiting for the truck, the spreader hangs low over the lane where the truck halts: its slot
// there (its route's stop under the crane), then where it stood last; without either it goes
// along with the truck once it has passed. Loading, the marked box taken next is the one with
// the shortest way there and on to that slot. A trailer that still rolls as the spreader comes
// down is followed across and along all the way down and while T is pressed.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/autoplay/machine_driver.h"

namespace qs {

class RtgController;
class SimpleCarController;
class TrailerController;

class RtgDriver : public MachineDriver {
 public:
  explicit RtgDriver(const AutoplayStep& step);

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;
  bool done() const override { return done_; }

  enum class Phase {
    kWaitForControl,
    kPlan,         // choose what to take or where to set down
    kRaise,        // up to the top of the hoist before crossing the block
    kTravel,       // across and along until the spreader is over the goal
    kLowerToGrip,  // down until the bell rings
    kGrip,         // T, and wait for the lamp
    kLowerToSet,   // down until the approach stops the spreader
    kRelease,      // T, and wait for the lamp
    kWaitForTruck  // over the truck lane, until the truck stands there
  };

 private:
  void Enter(Phase p);
  // Across (Q/E) and along (W/S) toward the goal; true once over it and at rest.
  // Following the trailer, the winch bed may be a little farther off and the gantry need not
  // stand (a creeping trailer is followed on the way down).
  bool TravelTo(GameController& gc, const Vec3& goal, KeyWriter& keys, float dt,
                bool followTrailer = false);
  void StopAll(KeyWriter& keys);
  void StopTravel(KeyWriter& keys);
  // Where the spreader is to be brought over now; false when the goal is gone.
  bool GoalPoint(GameController& gc, Vec3& out) const;
  void PickGoal(GameController& gc);
  // The trailer the crane works with and its tractor: the automatic truck's, or the port
  // truck's in the levels where the player's truck brings or takes the box.
  TrailerController* Trailer(GameController& gc) const;
  const SimpleCarController* Truck(GameController& gc) const;

  AutoplayStep step_;
  bool portTruck_ = false;
  bool done_ = false;
  Phase phase_ = Phase::kWaitForControl;
  float phaseTime_ = 0.0f;
  bool carrying_ = false;
  Ref<SceneObject> goal_;  // the box to take or the place to set it on
  bool goalIsTrailer_ = false;
  // Where the truck stood under the crane last (the stop of its route), for waiting there.
  Vec3 truckStop_{0.0f};
  bool truckStopKnown_ = false;
  float lastSpreaderY_ = 0.0f;
  float stillTime_ = 0.0f;
  float lastCraneZ_ = 0.0f;
  float movingAlong_ = 0.0f;  // m/s along the crane's forward, smoothed
  float releaseWait_ = 0.0f;
  int deliveries_ = 0;
  float logTime_ = 0.0f;
  float clock_ = 0.0f;  // since the driver started, for the log
};

std::unique_ptr<MachineDriver> MakeRtgDriver(const AutoplayLevel& level, const AutoplayStep& step);

}  // namespace qs
