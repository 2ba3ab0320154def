#include "game/autoplay/portal_crane_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_image.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_destination.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// Tuning of the driver's hands, in metres, degrees, seconds and km/h.
struct Tuning {
  float overTolerance = 0.04f;   // the spreader hangs over its goal within this, both ways
  float slewTop = 16.0f;         // degrees a second at full strength
  float luffTop = 5.0f;          // metres of radius a second at full strength (the most it gets)
  float rampFall = 1.6f;         // a key's strength falls this much a second once let go
  float brakeMargin = 0.8f;      // of the strength that would just stop on the goal
  float weakest = 0.03f;         // the least strength asked for
  float topMargin = 0.02f;       // the hoist counts as at the top within this
  float stallSeconds = 0.2f;     // the spreader has stopped coming down
  float lampWait = 1.0f;         // T again if the lamp has not changed by then
  float truckStands = 0.3f;      // km/h: the automatic truck has stopped
  float truckAtCrane = 10.0f;    // its trailer's pivot this near the place it halts at (a
                                 // loaded truck rolls on a few metres past it)
  int maxTries = 4;              // downs with nothing to grip before the goal is dropped
  float hoverAbovePivot = 8.0f;  // waiting for the truck, the spawn pivot this high over where
                                 // the trailer's pivot will be: well clear of the arriving truck
                                 // (3.5 m up, a hanging box stopped it on its way in)
};
constexpr Tuning kT;

bool LampGreen(const GameController& gc) {
  return gc.attachButton && gc.attachButton->lightImage &&
         gc.attachButton->lightImage->color.y > 0.5f;
}

Vec2 Xz(const Vec3& v) {
  return {v.x, v.z};
}

// One motion's pair of keys, steered toward an error `e` (in the motion's units) on a braking
// curve; true once within `tolerance` with both keys' strengths down to nothing.
bool Servo(KeyWriter& keys, DriveKey plus, float plusScale, DriveKey minus, float minusScale,
           float e, float top, float tolerance) {
  if (std::fabs(e) <= tolerance) {
    keys.Hold(plus, false);
    keys.Hold(minus, false);
    return plusScale <= 0.0f && minusScale <= 0.0f;
  }
  // Let go at strength s, the motion runs on by top x s^2 / (2 x fall).
  const float s = std::clamp(kT.brakeMargin * std::sqrt(2.0f * kT.rampFall * std::fabs(e) / top),
                             kT.weakest, 1.0f);
  if (e > 0.0f) {
    keys.Hold(minus, false);
    if (minusScale <= 0.0f) keys.Feather(plus, s, plusScale);
  } else {
    keys.Hold(plus, false);
    if (plusScale <= 0.0f) keys.Feather(minus, s, minusScale);
  }
  return false;
}

}  // namespace

PortalCraneDriver::PortalCraneDriver(const AutoplayStep& step) : step_(step) {}

std::string PortalCraneDriver::status() const {
  static const char* const kNames[] = {"wait for control", "plan",          "raise",
                                       "travel",           "lower to grip", "grip",
                                       "lower to set",     "release",       "wait for truck"};
  return std::string("portal crane: ") + kNames[int(phase_)] + " (" + std::to_string(deliveries_) +
         " delivered)";
}

void PortalCraneDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0.0f;
  stillTime_ = 0.0f;
  releaseWait_ = 0.0f;
}

void PortalCraneDriver::StopAll(KeyWriter& keys) {
  for (DriveKey k : {DriveKey::kW, DriveKey::kS, DriveKey::kA, DriveKey::kD, DriveKey::kZ,
                     DriveKey::kX, DriveKey::kT})
    keys.Hold(k, false);
}

// What to do next, from what the level shows: the box on the standing truck or a marked box
// (to take), a destination or the trailer (to set down on). The nearest arrow of the right kind
// to the spreader wins.
void PortalCraneDriver::PickGoal(GameController& gc) {
  goal_ = nullptr;
  goalIsTrailer_ = false;
  if ((!carrying_ && step_.from == PickUpFrom::kAutoTruck) ||
      (carrying_ && step_.to == SetDownAt::kAutoTruck)) {
    goalIsTrailer_ = true;
    return;
  }
  const Vec3 at = gc.portalCraneScript->spawnPivot->transform().position();
  float best = std::numeric_limits<float>::max();
  for (MoveAndRotateArrow* a : gc.scene().FindObjectsOfType<MoveAndRotateArrow>(false)) {
    if (!a->gameObject().activeInHierarchy()) continue;
    Transform* parent = a->transform().parent();
    if (!parent) continue;
    SceneObject& o = parent->gameObject();
    auto* dest = o.GetComponent<ContainerAtDestination>();
    if (carrying_ != (dest != nullptr)) continue;
    if (dest && !dest->targetActive) continue;
    if (!carrying_ && gc.trailerAutoController &&
        gc.trailerAutoController->containerObject.get() == &o)
      continue;
    const float d = glm::length(Xz(o.transform().position()) - Xz(at));
    if (d < best) {
      best = d;
      goal_ = &o;
    }
  }
}

bool PortalCraneDriver::TravelTo(GameController& gc, const Vec3& goal, KeyWriter& keys) {
  PortalCraneController* pc = gc.portalCraneScript.get();
  const Transform& body = pc->PCUpperBodyTrans->transform();
  const Vec2 axis = Xz(body.position());
  const Vec2 spreader = Xz(pc->spawnPivot->transform().position()) - axis;
  const Vec2 to = Xz(goal) - axis;
  const float radius = glm::length(spreader), want = glm::length(to);
  // Clockwise from above is a positive turn: D.
  const float heading = Yaw(body.rotation());
  const float bearing = Wrap360(std::atan2(to.x, to.y) / kDeg2Rad);
  const float turnErr = DeltaAngle(heading, bearing);
  const float turnTol = kT.overTolerance / std::max(want, 1.0f) / kDeg2Rad;
  const bool slewed = Servo(keys, DriveKey::kD, UniInput::dScale, DriveKey::kA, UniInput::aScale,
                            turnErr, kT.slewTop, turnTol);
  // Farther out is a lower jib: S.
  const bool luffed = Servo(keys, DriveKey::kS, UniInput::sScale, DriveKey::kW, UniInput::wScale,
                            want - radius, kT.luffTop, kT.overTolerance);
  logTime_ += 1.0f / 60.0f;
  if (logTime_ >= 1.0f) {
    logTime_ = 0.0f;
    char line[200];
    std::snprintf(line, sizeof line,
                  "autoplay: portal crane to go: turn %.3f deg, out %.3f m; keys A%.2f D%.2f "
                  "W%.2f S%.2f",
                  turnErr, want - radius, UniInput::aScale, UniInput::dScale, UniInput::wScale,
                  UniInput::sScale);
    Log::Debug(line);
  }
  return slewed && luffed;
}

void PortalCraneDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  PortalCraneController* pc = gc.portalCraneScript.get();
  if (!pc || !pc->spawnPivot || !pc->PCUpperBodyTrans) return;
  phaseTime_ += dt;
  const float travel = pc->PCSpreaderPivotMoveAmount;
  const bool atTop = travel >= pc->hoistUp - kT.topMargin;
  TrailerController* trailer = gc.trailerAutoController.get();
  const SimpleCarController* truck = gc.truckAutoController.get();
  // The truck stands at the crane: its trailer's pivot on the mark it halts at.
  auto truckHere = [&] {
    // Stopping without brakes, a loaded truck creeps on for a long while before its drive
    // lets go: slow enough is standing (the spreader follows the creep as it comes down).
    if (!truck || std::fabs(truck->speedInKmH) >= kT.truckStands) return false;
    if (!trailer || !trailer->containerPivot || !gc.AutodriveTruckPortalCraneLookAt) return false;
    return glm::length(Xz(trailer->containerPivot->transform().position()) -
                       Xz(gc.AutodriveTruckPortalCraneLookAt->transform().position())) <
           kT.truckAtCrane;
  };

  switch (phase_) {
    case Phase::kWaitForControl:
      StopAll(keys);
      if (pc->controlEnabled && phaseTime_ > 0.3f) Enter(Phase::kPlan);
      break;

    case Phase::kPlan:
      StopAll(keys);
      carrying_ = LampGreen(gc);
      PickGoal(gc);
      if (goalIsTrailer_ || goal_) {
        tries_ = 0;
        Enter(Phase::kRaise);
      } else if (phaseTime_ > 1.0f) {
        phaseTime_ = 0.0f;  // nothing to do that can be seen: the level is about to end
      }
      break;

    case Phase::kRaise:
      keys.Hold(DriveKey::kX, false);
      if (!atTop) {
        keys.Hold(DriveKey::kZ, true);
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      if (UniInput::zScale > 0.0f) break;
      Enter(goalIsTrailer_ ? Phase::kWaitForTruck : Phase::kTravel);
      break;

    case Phase::kWaitForTruck: {
      const bool boxOnTrailer = trailer && trailer->containerObject;
      if (phaseTime_ - std::floor(phaseTime_) < dt && truck && trailer && trailer->containerPivot) {
        char line[200];
        std::snprintf(
            line, sizeof line,
            "autoplay: portal crane waits: truck %.2f km/h%s, trailer %.1f m from its "
            "mark, %s",
            truck->speedInKmH, truck->startAutoDrive ? " (driving)" : "",
            gc.AutodriveTruckPortalCraneLookAt
                ? glm::length(Xz(trailer->containerPivot->transform().position()) -
                              Xz(gc.AutodriveTruckPortalCraneLookAt->transform().position()))
                : -1.0f,
            boxOnTrailer ? "a box on it" : "empty");
        Log::Debug(line);
      }
      if (truckHere() && boxOnTrailer != carrying_) {
        Enter(Phase::kTravel);
        break;
      }
      if (gc.AutodriveTruckPortalCraneLookAt) {
        const Vec3 mark = gc.AutodriveTruckPortalCraneLookAt->transform().position();
        TravelTo(gc, mark, keys);
        // Most of the way down already, so that only the last few metres remain once it stands.
        keys.Hold(DriveKey::kZ, false);
        keys.Hold(DriveKey::kX,
                  pc->spawnPivot->transform().position().y > mark.y + kT.hoverAbovePivot);
      }
      break;
    }

    case Phase::kTravel: {
      Vec3 goal;
      if (goalIsTrailer_) {
        if (!trailer || !trailer->containerPivot || !truckHere()) {
          Enter(Phase::kWaitForTruck);
          break;
        }
        goal = trailer->containerObject && !carrying_
                   ? trailer->containerObject->transform().position()
                   : trailer->containerPivot->transform().position();
      } else {
        if (!goal_ || !goal_->activeInHierarchy()) {
          Enter(Phase::kPlan);
          break;
        }
        goal = goal_->transform().position();
      }
      if (TravelTo(gc, goal, keys)) {
        StopAll(keys);
        lastTravel_ = travel;
        Enter(carrying_ ? Phase::kLowerToSet : Phase::kLowerToGrip);
      }
      break;
    }

    case Phase::kLowerToGrip:
    case Phase::kLowerToSet: {
      // Down at full press; the approach slows and stops the spreader over its target. A truck
      // standing with its brakes off creeps on: the spreader keeps following its trailer.
      keys.Hold(DriveKey::kX, true);
      if (goalIsTrailer_ && trailer && trailer->containerPivot)
        TravelTo(gc,
                 trailer->containerObject && !carrying_
                     ? trailer->containerObject->transform().position()
                     : trailer->containerPivot->transform().position(),
                 keys);
      if (std::fabs(travel - lastTravel_) < 1e-4f && UniInput::xScale > 0.5f)
        stillTime_ += dt;
      else
        stillTime_ = 0.0f;
      lastTravel_ = travel;
      const bool bottom = travel <= pc->LowerLimit() + kT.topMargin;
      if (stillTime_ < kT.stallSeconds && !bottom) break;
      keys.Hold(DriveKey::kX, false);
      if (phase_ == Phase::kLowerToSet) {
        Enter(Phase::kRelease);
      } else if (gc.bellRinged) {
        Enter(Phase::kGrip);
      } else {
        Log::Debug("autoplay: portal crane: no grip where it came down; again");
        if (++tries_ >= kT.maxTries) goal_ = nullptr;
        Enter(Phase::kRaise);
        if (!goal_ && !goalIsTrailer_) Enter(Phase::kPlan);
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
      // At once: a creeping truck would carry the box out of the grip while the key's strength
      // ramps down (the attach blocks the lowering anyway, and the approach has stopped it).
      if (releaseWait_ <= 0.0f) {
        keys.Tap(DriveKey::kT);
        releaseWait_ = kT.lampWait;
      }
      break;
    }
  }
}

std::unique_ptr<MachineDriver> MakePortalCraneDriver(const AutoplayLevel&,
                                                     const AutoplayStep& step) {
  const bool unload =
      step.from == PickUpFrom::kAutoTruck && step.to == SetDownAt::kDestinationInArea;
  const bool load = step.from == PickUpFrom::kMarkedInArea && step.to == SetDownAt::kAutoTruck;
  if (!unload && !load) return nullptr;
  return std::make_unique<PortalCraneDriver>(step);
}

}  // namespace qs
