#include "game/autoplay/rtg_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/rtg/rtg_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// Tuning of the driver's hands, in metres, seconds and km/h.
struct Tuning {
  float acrossTolerance = 0.04f;  // the winch bed is over its goal within this
  float alongTolerance = 0.06f;   // and the gantry
  float restSpeed = 0.03f;        // m/s: the gantry stands
  float gantryTop = 2.3f;         // m/s: just under its top speed
  float gantryGain = 0.9f;        // wanted speed = gain x sqrt(distance), a braking curve
  float pedalBand = 0.04f;        // m/s either side of the wanted speed with no pedal
  float topMargin = 0.02f;        // the hoist counts as at the top within this
  float stallSeconds = 0.2f;      // the spreader has stopped coming down
  float lampWait = 1.0f;          // T again if the lamp has not changed by then
  float laneAcross = 8.3f;        // the truck lane, across from the crane's middle
  float truckStands = 0.3f;       // km/h: the automatic truck has stopped
  float truckUnderCrane = 3.0f;   // its trailer's pivot this near the lane, across
};
constexpr Tuning kT;

bool LampGreen(const GameController& gc) {
  return gc.attachButton && gc.attachButton->lightImage &&
         gc.attachButton->lightImage->color.y > 0.5f;
}

// A key's strength for a distance still to go: full far off, gentle at the end.
float StrengthFor(float distance) {
  return std::clamp(0.05f + 0.55f * std::fabs(distance), 0.05f, 1.0f);
}

}  // namespace

RtgDriver::RtgDriver(const AutoplayStep& step) : step_(step) {}

std::string RtgDriver::status() const {
  static const char* const kNames[] = {"wait for control", "plan",          "raise",
                                       "travel",           "lower to grip", "grip",
                                       "lower to set",     "release",       "wait for truck"};
  return std::string("rtg: ") + kNames[int(phase_)] + " (" + std::to_string(deliveries_) +
         " delivered)";
}

void RtgDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0.0f;
  stillTime_ = 0.0f;
  releaseWait_ = 0.0f;
}

void RtgDriver::StopAll(KeyWriter& keys) {
  for (DriveKey k : {DriveKey::kW, DriveKey::kS, DriveKey::kA, DriveKey::kD, DriveKey::kQ,
                     DriveKey::kE, DriveKey::kZ, DriveKey::kX, DriveKey::kT})
    keys.Hold(k, false);
}

// What to do next, from what the level shows: the box on the standing truck or a marked box
// (to take), a destination or the trailer (to set down on).
void RtgDriver::PickGoal(GameController& gc) {
  goal_ = nullptr;
  goalIsTrailer_ = false;
  const bool takeFromTruck = step_.from == PickUpFrom::kAutoTruck;
  const bool setOnTruck = step_.to == SetDownAt::kAutoTruck;
  if ((!carrying_ && takeFromTruck) || (carrying_ && setOnTruck)) {
    goalIsTrailer_ = true;
    return;
  }
  // The nearest arrow of the right kind: over a destination (setting down) or over a marked
  // box (taking one).
  const Vec3 at = gc.rtgScript->RtgSpreaderTrans->transform().position();
  float best = std::numeric_limits<float>::max();
  for (MoveAndRotateArrow* a : gc.scene().FindObjectsOfType<MoveAndRotateArrow>(false)) {
    if (!a->gameObject().activeInHierarchy()) continue;
    Transform* parent = a->transform().parent();
    if (!parent) continue;
    SceneObject& o = parent->gameObject();
    auto* dest = o.GetComponent<ContainerAtDestination>();
    if (carrying_ != (dest != nullptr)) continue;
    if (dest && !dest->targetActive) continue;
    // A marked box already set on the truck is not in the block any more.
    if (!carrying_ && gc.trailerAutoController &&
        gc.trailerAutoController->containerObject.get() == &o)
      continue;
    const Vec3 p = o.transform().position();
    const float d = glm::length(Vec3(p.x - at.x, 0, p.z - at.z));
    if (d < best) {
      best = d;
      goal_ = &o;
    }
  }
}

bool RtgDriver::GoalPoint(GameController& gc, Vec3& out) const {
  if (goalIsTrailer_) {
    TrailerController* trailer = gc.trailerAutoController.get();
    if (!trailer || !trailer->containerPivot) return false;
    // The box on it to take, or its pivot to set the carried one on.
    out = trailer->containerObject && !carrying_ ? trailer->containerObject->transform().position()
                                                 : trailer->containerPivot->transform().position();
    return true;
  }
  if (!goal_ || !goal_->activeInHierarchy()) return false;
  out = goal_->transform().position();
  return true;
}

bool RtgDriver::TravelTo(GameController& gc, const Vec3& goal, KeyWriter& keys, float dt) {
  RtgController* rtg = gc.rtgScript.get();
  const Transform& crane = rtg->transform();
  const Vec3 spreader = rtg->RtgSpreaderTrans->transform().position();
  const Vec3 e = glm::inverse(crane.rotation()) * (goal - spreader);

  // Across: the winch bed, feathered down as it closes in.
  bool acrossDone = false;
  if (e.x > kT.acrossTolerance) {
    keys.Hold(DriveKey::kE, false);
    if (UniInput::eScale <= 0.0f) keys.Feather(DriveKey::kQ, StrengthFor(e.x), UniInput::qScale);
  } else if (e.x < -kT.acrossTolerance) {
    keys.Hold(DriveKey::kQ, false);
    if (UniInput::qScale <= 0.0f) keys.Feather(DriveKey::kE, StrengthFor(e.x), UniInput::eScale);
  } else {
    keys.Hold(DriveKey::kQ, false);
    keys.Hold(DriveKey::kE, false);
    acrossDone = UniInput::qScale <= 0.0f && UniInput::eScale <= 0.0f;
  }

  // Along: the gantry, on a braking curve toward the goal.
  const float z = glm::dot(crane.position(), crane.forward());
  const float v = dt > 0.0f ? (z - lastCraneZ_) / dt : 0.0f;
  lastCraneZ_ = z;
  float want = 0.0f;
  if (std::fabs(e.z) > kT.alongTolerance)
    want = std::copysign(std::min(kT.gantryTop, kT.gantryGain * std::sqrt(std::fabs(e.z))), e.z);
  if (want > v + kT.pedalBand) {
    keys.Hold(DriveKey::kS, false);
    keys.Feather(DriveKey::kW, std::clamp(0.25f + 0.6f * (want - v), 0.0f, 1.0f), UniInput::wScale);
  } else if (want < v - kT.pedalBand) {
    keys.Hold(DriveKey::kW, false);
    keys.Feather(DriveKey::kS, std::clamp(0.25f + 0.6f * (v - want), 0.0f, 1.0f), UniInput::sScale);
  } else {
    keys.Hold(DriveKey::kW, false);
    keys.Hold(DriveKey::kS, false);
  }
  const bool alongDone = std::fabs(e.z) <= kT.alongTolerance && std::fabs(v) < kT.restSpeed;
  return acrossDone && alongDone;
}

void RtgDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  RtgController* rtg = gc.rtgScript.get();
  if (!rtg || !rtg->RtgSpreaderTrans || !rtg->RtgWinchbedTrans) return;
  phaseTime_ += dt;
  const float height = rtg->RtgSpreaderTrans->transform().localPosition().y;
  const bool atTop = height >= rtg->SpreaderMax() - kT.topMargin;
  TrailerController* trailer = gc.trailerAutoController.get();
  const SimpleCarController* truck = gc.truckAutoController.get();
  // What a player sees: the truck hardly moving (it may still creep on at a walking pace's
  // tenth once it has come to its stop).
  const bool truckStands = truck && std::fabs(truck->speedInKmH) < kT.truckStands;
  // The truck stands under the crane: its trailer's pivot on the truck lane.
  auto truckHere = [&] {
    if (!truckStands || !trailer || !trailer->containerPivot) return false;
    const Vec3 local =
        rtg->transform().inverseTransformPoint(trailer->containerPivot->transform().position());
    return std::fabs(local.x - kT.laneAcross) < kT.truckUnderCrane;
  };

  logTime_ += dt;
  if (logTime_ >= 2.0f && truck) {
    logTime_ = 0.0f;
    const Vec3 c = rtg->transform().position();
    const Vec3 t = truck->transform().position();
    char line[240];
    std::snprintf(line, sizeof line,
                  "autoplay: rtg %s at (%.2f, %.2f), winch bed %.2f, spreader %.2f, keys W%.2f "
                  "S%.2f Q%.2f E%.2f Z%.2f X%.2f; truck at (%.2f, %.2f) %.1f km/h for %d",
                  status().c_str(), c.x, c.z, rtg->WinchbedOffset(), height, UniInput::wScale,
                  UniInput::sScale, UniInput::qScale, UniInput::eScale, UniInput::zScale,
                  UniInput::xScale, t.x, t.z, truck->speedInKmH, truck->targetSpeed);
    Log::Debug(line);
  }

  switch (phase_) {
    case Phase::kWaitForControl:
      StopAll(keys);
      if (rtg->controlEnabled && phaseTime_ > 0.3f) {
        lastCraneZ_ = glm::dot(rtg->transform().position(), rtg->transform().forward());
        Enter(Phase::kPlan);
      }
      break;

    case Phase::kPlan:
      StopAll(keys);
      carrying_ = LampGreen(gc);
      PickGoal(gc);
      if (goalIsTrailer_) {
        Enter(Phase::kRaise);
      } else if (goal_) {
        Enter(Phase::kRaise);
      } else if (phaseTime_ > 1.0f) {
        // Nothing to do that can be seen: wait (the level is about to end).
        phaseTime_ = 0.0f;
      }
      break;

    case Phase::kRaise:
      keys.Hold(DriveKey::kX, false);
      if (!atTop) {
        keys.Feather(DriveKey::kZ, StrengthFor(rtg->SpreaderMax() - height), UniInput::zScale);
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      if (UniInput::zScale > 0.0f) break;
      Enter(goalIsTrailer_ ? Phase::kWaitForTruck : Phase::kTravel);
      break;

    case Phase::kWaitForTruck: {
      // Over the lane where the truck will stand (where it stood last, once seen), until it
      // stands there: with its box to take, or empty for the box carried.
      Vec3 wait = truckStopKnown_ ? truckStop_ : Vec3(0.0f);
      if (!truckStopKnown_) {
        const Transform& crane = rtg->transform();
        wait = crane.transformPoint(
            Vec3(kT.laneAcross, 0.0f,
                 crane.inverseTransformPoint(rtg->RtgSpreaderTrans->transform().position()).z));
      }
      const bool boxOnTrailer = trailer && trailer->containerObject;
      if (truckHere() && boxOnTrailer != carrying_) {
        truckStop_ = trailer->containerPivot->transform().position();
        truckStopKnown_ = true;
        Enter(Phase::kTravel);
        break;
      }
      TravelTo(gc, wait, keys, dt);
      break;
    }

    case Phase::kTravel: {
      Vec3 goal;
      if (!GoalPoint(gc, goal)) {
        Enter(goalIsTrailer_ ? Phase::kWaitForTruck : Phase::kPlan);
        break;
      }
      if (TravelTo(gc, goal, keys, dt)) {
        StopAll(keys);
        Enter(carrying_ ? Phase::kLowerToSet : Phase::kLowerToGrip);
      }
      break;
    }

    case Phase::kLowerToGrip:
    case Phase::kLowerToSet: {
      // Down at full press; the approach slows and stops the spreader over its target. The
      // goal is followed on the way down: a truck that has come to its stop may still creep.
      keys.Hold(DriveKey::kX, true);
      if (Vec3 goal; GoalPoint(gc, goal)) TravelTo(gc, goal, keys, dt);
      if (std::fabs(height - lastSpreaderY_) < 1e-4f && UniInput::xScale > 0.5f)
        stillTime_ += dt;
      else
        stillTime_ = 0.0f;
      lastSpreaderY_ = height;
      const bool bottom = height <= rtg->SpreaderMin() + kT.topMargin;
      if (stillTime_ < kT.stallSeconds && !bottom) break;
      keys.Hold(DriveKey::kX, false);
      if (phase_ == Phase::kLowerToGrip) {
        if (gc.bellRinged) {
          Enter(Phase::kGrip);
        } else {
          // Down with nothing to grip (off the mark): up and again.
          Log::Debug("autoplay: rtg: no grip where it came down; again");
          Enter(Phase::kPlan);
        }
      } else {
        Enter(Phase::kRelease);
      }
      break;
    }

    case Phase::kGrip:
    case Phase::kRelease: {
      keys.Hold(DriveKey::kX, false);
      const bool want = phase_ == Phase::kGrip;
      if (LampGreen(gc) == want) {
        carrying_ = want;
        if (!want) ++deliveries_;
        Enter(Phase::kPlan);
        break;
      }
      releaseWait_ -= dt;
      if (releaseWait_ <= 0.0f && UniInput::xScale <= 0.0f) {
        keys.Tap(DriveKey::kT);
        releaseWait_ = kT.lampWait;
      }
      break;
    }
  }
}

std::unique_ptr<MachineDriver> MakeRtgDriver(const AutoplayLevel&, const AutoplayStep& step) {
  const bool unload =
      step.from == PickUpFrom::kAutoTruck && step.to == SetDownAt::kDestinationInArea;
  const bool load = step.from == PickUpFrom::kMarkedInArea && step.to == SetDownAt::kAutoTruck;
  if (!unload && !load) return nullptr;
  return std::make_unique<RtgDriver>(step);
}

}  // namespace qs
