#include "game/autoplay/ship_crane_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// Tuning of the driver, in metres and seconds.
struct Tuning {
  float boxHalfHeight = 1.295f;
  float boxHeight = 2.59f;
  float clearMargin = 1.5f;  // over the highest roof on the way
  // A box or spreader (12.2 m by 2.44 m, along Z) passing over a point meets what stands
  // within these of it.
  float sweepAcross = 2.7f, sweepAlong = 12.8f;
  float cabHeight = 4.0f;
  // Close to its place the spreader may start down while it still closes in: no box of
  // another stack is then under it.
  float lowerWithin = 0.5f;
  float placeTolerance = 0.04f;  // the spreader's middle over its place
  // Distances over which each motion's key eases from full press to its least: a little more
  // than a full-speed motion runs on while its key's ramp falls (rate x 160 / 1.6 per second).
  float railSlow = 3.5f, trolleySlow = 2.2f, hoistSlow = 5.0f;
  float leastPress = 0.1f;  // below this a feathered key hardly moves
  float lowerLeastPress = 0.15f;
  float descendAbove = 1.0f;  // travelling, it goes down when this far over what lies ahead
  // It runs across once it clears this much of the way ahead: the hoist climbs 3.75 m/s, the
  // trolley runs 1.5 m/s, so the spreader is over the next stack's roof before it gets there.
  float travelSight = 6.0f;
  float truckStillKmh = 0.5f;
  float settleSeconds = 0.25f;
  float stallSeconds = 1.2f;  // the hoist stood still with X held: it met something
  float checkSeconds = 0.3f;
  float setDownReach = 0.2f;  // the box stopped this close over its place has arrived
  // Having set a box on the port truck's trailer, the spreader goes this far over the box's
  // roof before the truck is handed back: clear of the box as the truck drives off.
  float leaveClearance = 2.0f;
  float onTrailerRadius = 1.5f;  // a box this close to the trailer's pivot rides on it
  int maxTries = 4;
};
constexpr Tuning kT;

const char* PhaseName(ShipCraneDriver::Phase p) {
  switch (p) {
    case ShipCraneDriver::Phase::kWaitForControl:
      return "wait for control";
    case ShipCraneDriver::Phase::kChooseJob:
      return "choose";
    case ShipCraneDriver::Phase::kRaise:
      return "raise";
    case ShipCraneDriver::Phase::kTravel:
      return "travel";
    case ShipCraneDriver::Phase::kLower:
      return "lower";
    case ShipCraneDriver::Phase::kSettle:
      return "settle";
    case ShipCraneDriver::Phase::kPress:
      return "press";
    case ShipCraneDriver::Phase::kCheck:
      return "check";
    case ShipCraneDriver::Phase::kWaitForTruck:
      return "wait for the truck";
    case ShipCraneDriver::Phase::kLeave:
      return "leave the trailer";
  }
  return "?";
}

// The box that rides on the trailer: the one the trailer holds, or (set there by another
// machine, which leaves it standing on the trailer's seat) the box that stands on its pivot.
SceneObject* BoxOnTrailer(GameController& gc, const TrailerController* trailer) {
  if (!trailer) return nullptr;
  if (trailer->containerObject) return trailer->containerObject.get();
  if (!trailer->containerPivot) return nullptr;
  const Vec3 pivot = trailer->containerPivot->transform().position();
  SceneObject* best = nullptr;
  float bestD = kT.onTrailerRadius;
  for (RigidBody* b : gc.scene().FindObjectsOfType<RigidBody>()) {
    SceneObject& o = b->gameObject();
    if (o.tag != "Container") continue;
    const float d = glm::length(o.transform().position() - pivot);
    if (d < bestD) bestD = d, best = &o;
  }
  return best;
}

bool Marked(const SceneObject& box) {
  auto* arrow = box.GetComponentInChildren<MoveAndRotateArrow>(true);
  return arrow && arrow->gameObject().activeSelf();
}

}  // namespace

void ShipCraneDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0.0f;
  stillTime_ = 0.0f;
}

std::string ShipCraneDriver::status() const {
  return PhaseName(phase_);
}

void ShipCraneDriver::StopAll(KeyWriter& keys) {
  for (DriveKey k : {DriveKey::kA, DriveKey::kD, DriveKey::kW, DriveKey::kS, DriveKey::kZ,
                     DriveKey::kX, DriveKey::kT})
    keys.Hold(k, false);
}

bool ShipCraneDriver::Axis(DriveKey plus, DriveKey minus, float error, float slowDistance,
                           float plusScale, float minusScale, KeyWriter& keys) {
  if (std::fabs(error) < kT.placeTolerance) {
    keys.Hold(plus, false);
    keys.Hold(minus, false);
    return plusScale <= 0.0f && minusScale <= 0.0f;
  }
  const float strength = std::clamp(std::fabs(error) / slowDistance, kT.leastPress, 1.0f);
  if (error > 0.0f) {
    keys.Hold(minus, false);
    keys.Feather(plus, strength, plusScale);
  } else {
    keys.Hold(plus, false);
    keys.Feather(minus, strength, minusScale);
  }
  return false;
}

float ShipCraneDriver::ClearHeight(GameController& gc, bool carrying, Vec3 from, Vec3 to) const {
  // The highest box roof the spreader (and what it carries) would pass over on its way, as a
  // player sees the stacks: every box whose footprint meets the band swept from `from` to `to`.
  const ShipCraneController* sc = gc.shipCraneScript.get();
  const float x0 = std::min(from.x, to.x) - kT.sweepAcross,
              x1 = std::max(from.x, to.x) + kT.sweepAcross;
  const float z0 = std::min(from.z, to.z) - kT.sweepAlong,
              z1 = std::max(from.z, to.z) + kT.sweepAlong;
  float roof = gc.yard ? gc.yard->groundY : -1e9f;
  const SceneObject* own = sc->coupling.CarriedContainer();
  const Transform* crane = &sc->transform();
  auto craneOwn = [&](const SceneObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
      if (t == crane) return true;
    return false;
  };
  for (RigidBody* b : gc.scene().FindObjectsOfType<RigidBody>()) {
    const SceneObject& o = b->gameObject();
    // The crane's own moving parts (its spreader's body hangs with it) are not in its way.
    if (&o == own || craneOwn(o)) continue;
    if (o.tag != "Container" && o.tag != "Untagged" && o.tag != "ContainerDisabled") continue;
    const Vec3 p = o.transform().position();
    if (p.x < x0 || p.x > x1 || p.z < z0 || p.z > z1) continue;
    roof = std::max(roof, p.y + kT.boxHalfHeight);
  }
  // The truck's cab, when it is on the way.
  if (const SimpleCarController* t = StepTruck(gc)) {
    const Vec3 p = t->transform().position();
    if (p.x > x0 && p.x < x1 && p.z > z0 && p.z < z1) roof = std::max(roof, p.y + kT.cabHeight);
  }
  const float top = sc->SCSpreaderTrans->transform().position().y +
                    (sc->spreaderUpLimit - sc->HoistTravel()) - 0.1f;
  return std::min(top, roof + (carrying ? kT.boxHeight : 0.0f) + kT.clearMargin);
}

bool ShipCraneDriver::FromTrailer() const {
  return step_.from == PickUpFrom::kAutoTruck || step_.from == PickUpFrom::kTrailer;
}

bool ShipCraneDriver::ToTrailer() const {
  return step_.to == SetDownAt::kAutoTruck || step_.to == SetDownAt::kTrailer;
}

const TrailerController* ShipCraneDriver::StepTrailer(const GameController& gc) const {
  const bool port = step_.from == PickUpFrom::kTrailer || step_.to == SetDownAt::kTrailer;
  return port ? gc.trailerController.get() : gc.trailerAutoController.get();
}

const SimpleCarController* ShipCraneDriver::StepTruck(const GameController& gc) const {
  const bool port = step_.from == PickUpFrom::kTrailer || step_.to == SetDownAt::kTrailer;
  return port ? gc.vehicles[size_t(kPortTruck)].driving.get() : gc.truckAutoController.get();
}

bool ShipCraneDriver::TruckWaiting(GameController& gc, Vec3* pivot) const {
  const SimpleCarController* truck = StepTruck(gc);
  const TrailerController* trailer = StepTrailer(gc);
  const ShipCraneController* sc = gc.shipCraneScript.get();
  if (!truck || !trailer || !trailer->containerPivot || !sc) return false;
  // Standing, or all but: a laden truck may go on creeping at a walking child's pace after
  // its stop, with its auto-drive never ending.
  if (std::fabs(truck->speedInKmH) > kT.truckStillKmh) return false;
  const Vec3 p = trailer->containerPivot->transform().position();
  const Vec3 start = sc->initialPosition;
  const float along = p.z - start.z, out = p.x - start.x;
  if (along < sc->railBackLimit || along > sc->railForwardLimit || out < sc->winchbedBackLimit ||
      out > sc->winchbedForwardLimit)
    return false;
  *pivot = p;
  return true;
}

void ShipCraneDriver::NoteTruck(GameController& gc) {
  Vec3 p;
  if (!TruckWaiting(gc, &p)) return;
  lastStand_ = p;
  standing_ = true;
}

bool ShipCraneDriver::ChooseJob(GameController& gc, ShipCraneController& sc) {
  const bool carrying = sc.coupling.containerConnected;
  const Vec3 spr = sc.SCSpreaderTrans->transform().position();
  Vec3 pivot;
  const bool truck = TruckWaiting(gc, &pivot);
  const bool unloading = FromTrailer();
  const TrailerController* trailer = StepTrailer(gc);
  place_ = nullptr;
  if (unloading && !carrying) {
    SceneObject* box = BoxOnTrailer(gc, trailer);
    if (!truck || !box) return false;
    place_ = box;
    placeAt_ = box->transform().position();
    pickUp_ = true;
    return true;
  }
  if (!unloading && carrying) {
    if (!truck || trailer->containerObject) return false;
    place_ = trailer->containerPivot;
    placeAt_ = pivot;
    stopHeight_ = pivot.y;
    pickUp_ = false;
    return true;
  }
  // In the ship: the lit destination or marked box nearest the truck's place (the crane comes
  // and goes between them), or nearest the spreader until the truck has been seen there.
  const Vec3 from = standing_ ? lastStand_ : spr;
  float best = std::numeric_limits<float>::max();
  if (unloading) {
    for (ContainerAtDestination* d : gc.scene().FindObjectsOfType<ContainerAtDestination>()) {
      if (!d->targetActive) continue;
      const Vec3 p = d->transform().position();
      const float dist = glm::length(Vec2(p.x - from.x, p.z - from.z));
      if (dist < best) {
        best = dist;
        place_ = &d->gameObject();
        placeAt_ = p;
        stopHeight_ = p.y;
      }
    }
  } else {
    for (RigidBody* b : gc.scene().FindObjectsOfType<RigidBody>()) {
      SceneObject& o = b->gameObject();
      if (o.tag != "Container" || !Marked(o)) continue;
      const Vec3 p = o.transform().position();
      const float dist = glm::length(Vec2(p.x - from.x, p.z - from.z));
      if (dist < best) {
        best = dist;
        place_ = &o;
        placeAt_ = p;
      }
    }
  }
  pickUp_ = !unloading;
  return place_ != nullptr;
}

void ShipCraneDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  ShipCraneController* sc = gc.shipCraneScript.get();
  if (!sc || !sc->SCSpreaderTrans) return;
  phaseTime_ += dt;
  logTime_ += dt;
  const Vec3 spr = sc->SCSpreaderTrans->transform().position();
  const bool carrying = sc->coupling.containerConnected;
  if (logTime_ >= 1.0f) {
    logTime_ = 0.0f;
    Vec3 truck(0.0f);
    float kmh = 0.0f;
    if (const SimpleCarController* t = StepTruck(gc)) {
      truck = t->transform().position();
      kmh = t->speedInKmH;
    }
    char line[260];
    std::snprintf(line, sizeof line,
                  "autoplay: ship crane %s, spreader (%.2f, %.2f, %.2f), place (%.2f, %.2f, "
                  "%.2f)%s; truck at (%.1f, %.1f) %.1f km/h",
                  PhaseName(phase_), spr.x, spr.y, spr.z, placeAt_.x, placeAt_.y, placeAt_.z,
                  carrying ? ", carrying" : "", truck.x, truck.z, kmh);
    Log::Debug(line);
  }
  NoteTruck(gc);
  // The hoist's progress: how long the spreader has hung at one height.
  if (std::fabs(spr.y - lastUnderside_) < 1e-4f)
    stillTime_ += dt;
  else
    stillTime_ = 0.0f;
  lastUnderside_ = spr.y;

  auto across = [&](KeyWriter& k) {
    // The place is read again each frame: a truck may still creep or settle on its springs.
    if (place_) {
      placeAt_ = place_->transform().position();
      if (!pickUp_) stopHeight_ = placeAt_.y;
    }
    const bool x = Axis(DriveKey::kW, DriveKey::kS, placeAt_.x - spr.x, kT.trolleySlow,
                        UniInput::wScale, UniInput::sScale, k);
    const bool z = Axis(DriveKey::kA, DriveKey::kD, placeAt_.z - spr.z, kT.railSlow,
                        UniInput::aScale, UniInput::dScale, k);
    return x && z;
  };
  // The height that clears the next few metres of the way to the place.
  auto clearAhead = [&] {
    const Vec3 to = place_ ? place_->transform().position() : placeAt_;
    const Vec2 d(to.x - spr.x, to.z - spr.z);
    const float l = glm::length(d);
    const Vec2 step = l > kT.travelSight ? d * (kT.travelSight / l) : d;
    return ClearHeight(gc, carrying, spr, spr + Vec3(step.x, 0.0f, step.y));
  };
  auto retry = [&](const char* why) {
    Log::Debug(std::string("autoplay: ship crane retries: ") + why);
    StopAll(keys);
    if (++tries_ > kT.maxTries) tries_ = 0;  // start over with a fresh choice
    Enter(Phase::kChooseJob);
  };

  switch (phase_) {
    case Phase::kWaitForControl:
      StopAll(keys);
      if (sc->controlEnabled && phaseTime_ > 0.3f) Enter(Phase::kChooseJob);
      break;
    case Phase::kChooseJob:
      StopAll(keys);
      if (ChooseJob(gc, *sc)) {
        clearHeight_ = ClearHeight(gc, carrying, spr, placeAt_);
        Enter(Phase::kRaise);
      } else {
        // Over where the truck stood last, up out of its way, until there is work.
        placeAt_ = standing_ ? lastStand_ : spr;
        clearHeight_ = ClearHeight(gc, carrying, spr, placeAt_);
        Enter(Phase::kWaitForTruck);
      }
      break;
    case Phase::kWaitForTruck: {
      keys.Hold(DriveKey::kX, false);
      keys.Hold(DriveKey::kZ, spr.y < clearHeight_);
      if (spr.y >= clearHeight_ - 0.3f)
        across(keys);
      else
        for (DriveKey k : {DriveKey::kA, DriveKey::kD, DriveKey::kW, DriveKey::kS})
          keys.Hold(k, false);
      if (phaseTime_ > 0.5f) {
        Vec3 p;
        if (TruckWaiting(gc, &p) || !FromTrailer() || carrying)
          Enter(Phase::kChooseJob);
        else
          phaseTime_ = 0.0f;
      }
      break;
    }
    case Phase::kRaise:
      keys.Hold(DriveKey::kX, false);
      keys.Hold(DriveKey::kZ, spr.y < clearHeight_);
      // It sets off once it clears what lies just ahead, and goes on rising as it runs.
      if (spr.y >= clearAhead() || sc->HoistTravel() >= sc->spreaderUpLimit) {
        keys.Hold(DriveKey::kZ, false);
        Enter(Phase::kTravel);
      }
      break;
    case Phase::kTravel: {
      if (!place_) {
        Enter(Phase::kChooseJob);
        break;
      }
      // What still lies ahead is all it must clear: past the ship's stacks toward the quay it
      // goes down as it runs (the hoist is quicker than the trolley). Still rising while it runs
      // on: a ramp falling from the raise may lower nothing.
      const float need = ClearHeight(gc, carrying, spr, placeAt_);
      if (spr.y < need - 0.3f) {
        keys.Hold(DriveKey::kX, false);
        keys.Hold(DriveKey::kZ, true);
      } else if (spr.y > need + kT.descendAbove) {
        keys.Hold(DriveKey::kZ, false);
        keys.Feather(DriveKey::kX,
                     std::clamp((spr.y - need) / kT.hoistSlow, kT.lowerLeastPress, 1.0f),
                     UniInput::xScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
        keys.Hold(DriveKey::kX, false);
      }
      if (spr.y < clearAhead() - 0.3f && sc->HoistTravel() < sc->spreaderUpLimit) {
        for (DriveKey k : {DriveKey::kA, DriveKey::kD, DriveKey::kW, DriveKey::kS})
          keys.Hold(k, false);
      } else if (across(keys) ||
                 glm::length(Vec2(placeAt_.x - spr.x, placeAt_.z - spr.z)) < kT.lowerWithin) {
        Enter(Phase::kLower);
      }
      if (!pickUp_ && ToTrailer()) {
        Vec3 p;
        if (!TruckWaiting(gc, &p)) retry("the truck moved off");
      }
      break;
    }
    case Phase::kLower: {
      if (!place_) {
        retry("the place went away");
        break;
      }
      across(keys);
      keys.Hold(DriveKey::kZ, false);
      float remaining;
      if (pickUp_) {
        remaining = spr.y - (place_->transform().position().y + kT.boxHalfHeight);
        if (sc->coupling.colliderEntered) {
          keys.Hold(DriveKey::kX, false);
          Enter(Phase::kSettle);
          break;
        }
      } else {
        const SceneObject* pivot = sc->coupling.spawnPivot.get();
        remaining = (pivot ? pivot->transform().position().y : spr.y) - stopHeight_;
        // The approach limiter holds the box just over its place (or on it).
        if (remaining < kT.setDownReach && stillTime_ > kT.settleSeconds) {
          keys.Hold(DriveKey::kX, false);
          Enter(Phase::kSettle);
          break;
        }
      }
      keys.Feather(DriveKey::kX, std::clamp(remaining / kT.hoistSlow, kT.lowerLeastPress, 1.0f),
                   UniInput::xScale);
      if (stillTime_ > kT.stallSeconds && phaseTime_ > 2.0f) retry("the spreader stopped short");
      break;
    }
    case Phase::kSettle:
      keys.Hold(DriveKey::kX, false);
      across(keys);
      if (stillTime_ > kT.settleSeconds && UniInput::xScale <= 0.0f) Enter(Phase::kPress);
      if (phaseTime_ > 3.0f) Enter(Phase::kPress);
      break;
    case Phase::kPress:
      StopAll(keys);
      keys.Tap(DriveKey::kT);
      Enter(Phase::kCheck);
      break;
    case Phase::kCheck:
      StopAll(keys);
      if (phaseTime_ < kT.checkSeconds) break;
      // Set on the trailer, the trailer must now hold it.
      if (!pickUp_ && ToTrailer() && !carrying) {
        const TrailerController* trailer = StepTrailer(gc);
        if (trailer && !trailer->containerObject)
          Log::Warning("autoplay: the ship crane let a box go beside the trailer");
        else if (step_.to == SetDownAt::kTrailer) {
          // The port truck's box is on: up out of the way, then the truck's turn.
          tries_ = 0;
          clearHeight_ = spr.y + kT.boxHeight + kT.leaveClearance;
          Enter(Phase::kLeave);
          break;
        }
      }
      if (pickUp_ == carrying) {
        tries_ = 0;
        Enter(Phase::kChooseJob);
      } else {
        retry(pickUp_ ? "the box was not taken" : "the box was not let go");
      }
      break;
    case Phase::kLeave:
      for (DriveKey k :
           {DriveKey::kA, DriveKey::kD, DriveKey::kW, DriveKey::kS, DriveKey::kX, DriveKey::kT})
        keys.Hold(k, false);
      keys.Hold(DriveKey::kZ, !done_);
      if (spr.y >= clearHeight_ || sc->HoistTravel() >= sc->spreaderUpLimit) {
        keys.Hold(DriveKey::kZ, false);
        done_ = true;
      }
      break;
  }
}

std::unique_ptr<MachineDriver> MakeShipCraneDriver(const AutoplayLevel&, const AutoplayStep& step) {
  const bool unloading =
      (step.from == PickUpFrom::kAutoTruck || step.from == PickUpFrom::kTrailer) &&
      step.to == SetDownAt::kDestinationInArea;
  const bool loading = step.from == PickUpFrom::kMarkedInArea &&
                       (step.to == SetDownAt::kAutoTruck || step.to == SetDownAt::kTrailer);
  if (!unloading && !loading) return nullptr;
  return std::make_unique<ShipCraneDriver>(step);
}

}  // namespace qs
