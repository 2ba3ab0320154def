// The portal crane's driver, for the levels where the player works the crane by hand beside the
// automatic truck: it takes each box off the truck's trailer and sets it on a destination in
// the crane's area (unloading), or takes a marked box from the area and sets it on the trailer
// (loading), until the level ends.
//
// What it reads is what a player sees: where the jib points and how far out the spreader hangs,
// the arrows over the marked boxes and the destinations, the truck standing at the crane and
// what is on its trailer, the bell of a spreader that can grip and the attach lamp. It works
// closed-loop, one phase after the other: up to the top of the hoist, slew (A/D) and luff (W/S)
// until the spreader hangs over the goal, down until the bell rings (taking a box) or the
// approach stops the spreader (setting one down), T, and up again. Each of the two motions is
// steered on a braking curve: a key let go keeps moving while its strength ramps down, so the
// strength asked for is the one that would just stop the motion on the goal.
#pragma once

#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/autoplay/machine_driver.h"

namespace qs {

class PortalCraneDriver : public MachineDriver {
 public:
  explicit PortalCraneDriver(const AutoplayStep& step);

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;

  enum class Phase {
    kWaitForControl,
    kPlan,          // choose what to take or where to set down
    kRaise,         // up to the top of the hoist before swinging over the stacks
    kTravel,        // slew and luff until the spreader hangs over the goal
    kLowerToGrip,   // down until the bell rings
    kGrip,          // T, and wait for the lamp
    kLowerToSet,    // down until the approach stops the spreader
    kRelease,       // T, and wait for the lamp
    kWaitForTruck,  // over where the truck stands, until it stands there
  };

 private:
  void Enter(Phase p);
  // Slew and luff toward the goal; true once over it and at rest.
  bool TravelTo(GameController& gc, const Vec3& goal, KeyWriter& keys);
  void StopAll(KeyWriter& keys);
  void PickGoal(GameController& gc);

  AutoplayStep step_;
  Phase phase_ = Phase::kWaitForControl;
  float phaseTime_ = 0.0f;
  bool carrying_ = false;
  Ref<SceneObject> goal_;  // the box to take or the place to set it on
  bool goalIsTrailer_ = false;
  float lastTravel_ = 0.0f;
  float stillTime_ = 0.0f;
  float releaseWait_ = 0.0f;
  int deliveries_ = 0;
  int tries_ = 0;
  float logTime_ = 0.0f;
};

std::unique_ptr<MachineDriver> MakePortalCraneDriver(const AutoplayLevel& level,
                                                     const AutoplayStep& step);

}  // namespace qs
