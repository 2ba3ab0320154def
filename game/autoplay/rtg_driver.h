// The RTG crane's driver, for the levels where the crane loads or unloads the automatic truck:
// it takes each box off the truck's trailer and sets it on a destination in the block
// (unloading), or takes a marked box from the block and sets it on the trailer (loading), until
// the level ends.
//
// What it reads is what a player sees: the crane's pose and the speedometer, where the winch bed
// and the spreader stand, the arrows over the marked boxes and the destinations, the truck
// standing under the crane and what is on its trailer, the bell of a spreader that can grip and
// the attach lamp. It works closed-loop, one phase after the other: up to the top of the hoist,
// across and along to the goal (winch bed with Q/E, the gantry with W/S), down until the bell
// rings (taking a box) or the approach stops the spreader (setting one down), T, and up again.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/autoplay/machine_driver.h"

namespace qs {

class RtgController;

class RtgDriver : public MachineDriver {
 public:
  explicit RtgDriver(const AutoplayStep& step);

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;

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
  bool TravelTo(GameController& gc, const Vec3& goal, KeyWriter& keys, float dt);
  void StopAll(KeyWriter& keys);
  // Where the spreader is to be brought over now; false when the goal is gone.
  bool GoalPoint(GameController& gc, Vec3& out) const;
  void PickGoal(GameController& gc);

  AutoplayStep step_;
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
  float releaseWait_ = 0.0f;
  int deliveries_ = 0;
  float logTime_ = 0.0f;
};

std::unique_ptr<MachineDriver> MakeRtgDriver(const AutoplayLevel& level, const AutoplayStep& step);

}  // namespace qs
