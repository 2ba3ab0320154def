// The ship crane driver: works the trailer that stands under the crane, the automatic truck's
// or the port truck's. Unloading, it takes the box off the trailer and sets it on one of the lit
// destinations in the ship; loading, it takes a marked box from the ship and sets it on the
// trailer once the truck stands under the crane. With the automatic truck it goes on until the
// level ends; with the port truck the step is done once the box rides on the trailer and the
// spreader has gone up out of the truck's way.
//
// The trailer is read where it actually stands, as a player sees it under the crane: its box
// place, each frame again (a parked truck may settle or creep), anywhere within the crane's
// reach; only the truck's standing still is waited for.
//
// Every move is the same three-axis job: raise (Z) until the spreader (with the carried box
// under it) clears what stands in the next metres of its way, run the crane along its rails
// (A/D) and the trolley along the boom (W/S) together until the spreader stands over the place,
// holding it as it goes just over the highest roof still between it and the place (up over the
// ship's stacks, down again past them toward the quay), lower (X) until the bell rings for a
// grip or the approach limiter stops the box on its place, press T and see that it took.
// Each axis is closed-loop: the key is feathered in proportion to the distance still to go, so
// the spreader slows into its place however the ramps lag.
#pragma once

#include <string>

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "game/autoplay/machine_driver.h"

namespace qs {

class ShipCraneController;
class SimpleCarController;
class TrailerController;

class ShipCraneDriver : public MachineDriver {
 public:
  explicit ShipCraneDriver(const AutoplayStep& step) : step_(step) {}

  void Drive(GameController& gc, float dt, KeyWriter& keys) override;
  std::string status() const override;

  enum class Phase {
    kWaitForControl,
    kChooseJob,
    kRaise,
    kTravel,
    kLower,
    kSettle,
    kPress,
    kCheck,
    kWaitForTruck,
    kLeave,
  };

  bool done() const override { return done_; }

 private:
  void Enter(Phase p);
  // The height the spreader's underside must reach before it may move across the ship.
  float ClearHeight(GameController& gc, bool carrying, Vec3 from, Vec3 to) const;
  // The step's trailer and its tractor: the automatic truck's, or the port truck's.
  bool FromTrailer() const;
  bool ToTrailer() const;
  const TrailerController* StepTrailer(const GameController& gc) const;
  const SimpleCarController* StepTruck(const GameController& gc) const;
  // Remembers where the trailer's box place stands while the truck waits there.
  void NoteTruck(GameController& gc);
  // Chooses the next pick-up or set-down; false when there is nothing to do yet.
  bool ChooseJob(GameController& gc, ShipCraneController& sc);
  // Whether the step's truck stands still within the crane's reach, and where its trailer's
  // box place is.
  bool TruckWaiting(GameController& gc, Vec3* pivot) const;
  // Feathers one motion's pair of keys toward zero error; true once there and still.
  bool Axis(DriveKey plus, DriveKey minus, float error, float slowDistance, float plusScale,
            float minusScale, KeyWriter& keys);
  void StopAll(KeyWriter& keys);

  AutoplayStep step_;
  Phase phase_ = Phase::kWaitForControl;
  float phaseTime_ = 0.0f;
  float logTime_ = 0.0f;
  bool pickUp_ = true;       // the job takes a box (else it sets the carried one down)
  Ref<SceneObject> place_;   // the box to take, or the destination / trailer pivot
  Vec3 placeAt_{0.0f};       // where the spreader's middle must stand (world)
  float stopHeight_ = 0.0f;  // set-down: the box centre's height at its place
  float clearHeight_ = 0.0f;
  float lastUnderside_ = 0.0f;  // progress of the hoist, to see it stopped
  float stillTime_ = 0.0f;
  int tries_ = 0;
  Vec3 lastStand_{0.0f};  // the trailer's box place, where the truck last stood
  bool standing_ = false;
  bool done_ = false;
};

}  // namespace qs
