#include "game/autoplay/rtg_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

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
#include "game/vehicles/truck/path_following.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// Tuning of the driver's hands, in metres, seconds and km/h.
struct Tuning {
  // The winch bed is over its goal within this. Over the block it must be close: a corner
  // trigger's outer edge comes within 3 cm of the next row's box (rows 2.53 m apart, boxes
  // 2.44 wide), and the first corner found in a box picks the box that is lifted.
  float acrossTolerance = 0.01f;
  float alongTolerance = 0.06f;  // and the gantry
  // Over the trailer (no box beside the one on it) the winch bed may be this far off; and
  // the gantry need not stand, as the trailer may still creep on: it is followed down.
  float trailerAcrossTolerance = 0.08f;
  float restSpeed = 0.03f;    // m/s: the gantry stands
  float gantryTop = 2.45f;    // m/s: just under its top speed (9 km/h)
  float gantryGain = 0.9f;    // wanted speed = gain x sqrt(distance), a braking curve
  float pedalBand = 0.04f;    // m/s either side of the wanted speed with no pedal
  float topMargin = 0.02f;    // the hoist counts as at the top within this
  float stallSeconds = 0.2f;  // the spreader has stopped coming down
  float lampWait = 1.0f;      // T again if the lamp has not changed by then
  float laneAcross = 8.3f;    // the truck lane, across from the crane's middle
  // km/h: the automatic truck has as good as stopped (the last of its roll, on the holding brake,
  // is over before the spreader is down; the spreader follows it meanwhile).
  float truckStands = 2.0f;
  float truckUnderCrane = 3.0f;  // its trailer's pivot this near the lane, across
  // The automatic truck meets its stop point at 10 km/h and halts about this far past it (the
  // drive ends below 5 km/h, and the rig rolls out on the holding brake).
  float haltPastStop = 4.5f;
  float overLane = 0.3f;  // the winch bed this near the lane: nothing below but the lane
  // Waiting over the lane, the spreader's underside this high over the ground: clear of the
  // tractor's cab (about 4 m) and the box on an arriving trailer (4.1 m), and, carrying a box
  // (2.59 m under it), clear of the cab with the box's underside.
  float hoverEmpty = 6.0f;
  float hoverCarrying = 8.0f;
  float hoverBand = 0.3f;       // within this of the hover height no hoist key is needed
  float speedSmoothing = 0.3f;  // seconds over which the direction of travel is judged
};
constexpr Tuning kT;

bool LampGreen(const GameController& gc) {
  return gc.attachButton && gc.attachButton->lightImage &&
         gc.attachButton->lightImage->color.y > 0.5f;
}

// Where the trailer's box will stand when the truck halts in the crane's lane: the truck's slot
// there (its route's stop point), less the length from the tractor's path trigger back to the
// box, against the way the route runs on from the stop, plus the roll-out past the stop.
bool TruckSlot(const GameController& gc, Vec3& out, float haltPastStop) {
  const SimpleCarController* truck = gc.truckAutoController.get();
  const TrailerController* trailer = gc.trailerAutoController.get();
  if (!gc.RtgCranePathGroup || !truck || !truck->autoSteerPivotTransform || !trailer ||
      !trailer->containerPivot)
    return false;
  const Vec3 d = trailer->containerPivot->transform().position() -
                 truck->autoSteerPivotTransform->transform().position();
  const float rig = glm::length(Vec3(d.x, 0.0f, d.z));
  for (Transform* c : gc.RtgCranePathGroup->transform().children()) {
    const auto* point = c->gameObject().GetComponent<PathPointScript>();
    if (!point || point->targetSpeed != 0 || !point->nextTransform) continue;
    const Vec3 at = c->position();
    Vec3 on = point->nextTransform->transform().position() - at;
    on.y = 0.0f;
    if (glm::length(on) < 1e-3f) continue;
    out = at - glm::normalize(on) * (rig - haltPastStop);
    out.y = trailer->containerPivot->transform().position().y;
    return true;
  }
  return false;
}

// A key's strength for a distance still to go: full far off, gentle at the end.
float StrengthFor(float distance) {
  return std::clamp(0.05f + 0.55f * std::fabs(distance), 0.05f, 1.0f);
}

}  // namespace

RtgDriver::RtgDriver(const AutoplayStep& step)
    : step_(step),
      portTruck_(step.from == PickUpFrom::kTrailer || step.to == SetDownAt::kTrailer) {}

TrailerController* RtgDriver::Trailer(GameController& gc) const {
  return portTruck_ ? gc.trailerController.get() : gc.trailerAutoController.get();
}

const SimpleCarController* RtgDriver::Truck(GameController& gc) const {
  if (!portTruck_) return gc.truckAutoController.get();
  const TrailerController* trailer = gc.trailerController.get();
  return trailer ? trailer->truckScript.get() : nullptr;
}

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

void RtgDriver::StopTravel(KeyWriter& keys) {
  for (DriveKey k :
       {DriveKey::kW, DriveKey::kS, DriveKey::kA, DriveKey::kD, DriveKey::kQ, DriveKey::kE})
    keys.Hold(k, false);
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
  const bool takeFromTruck =
      step_.from == PickUpFrom::kAutoTruck || step_.from == PickUpFrom::kTrailer;
  const bool setOnTruck = step_.to == SetDownAt::kAutoTruck || step_.to == SetDownAt::kTrailer;
  if ((!carrying_ && takeFromTruck) || (carrying_ && setOnTruck)) {
    goalIsTrailer_ = true;
    return;
  }
  // The nearest arrow of the right kind: over a destination (setting down) or over a marked
  // box (taking one).
  const Vec3 at = gc.rtgScript->RtgSpreaderTrans->transform().position();
  std::vector<SceneObject*> choices;
  for (MoveAndRotateArrow* a : gc.scene().FindObjectsOfType<MoveAndRotateArrow>(false)) {
    if (!a->gameObject().activeInHierarchy()) continue;
    Transform* parent = a->transform().parent();
    if (!parent) continue;
    SceneObject& o = parent->gameObject();
    auto* dest = o.GetComponent<ContainerAtDestination>();
    if (carrying_ != (dest != nullptr)) continue;
    if (dest && !dest->targetActive) continue;
    // A marked box already set on the truck is not in the block any more.
    if (!carrying_ && Trailer(gc) && Trailer(gc)->containerObject.get() == &o) continue;
    choices.push_back(&o);
  }
  auto flat = [](const Vec3& a, const Vec3& b) {
    return glm::length(Vec3(a.x - b.x, 0.0f, a.z - b.z));
  };
  // Unloading the truck, the destination nearest its stop is kept for the last box: the other
  // round trips are made while the truck is away, but the last one ends the level.
  SceneObject* keepForLast = nullptr;
  if (carrying_ && takeFromTruck && truckStopKnown_ && choices.size() > 1) {
    float nearest = std::numeric_limits<float>::max();
    for (SceneObject* o : choices)
      if (float d = flat(o->transform().position(), truckStop_); d < nearest) {
        nearest = d;
        keepForLast = o;
      }
  }
  float best = std::numeric_limits<float>::max();
  for (SceneObject* c : choices) {
    if (c == keepForLast) continue;
    SceneObject& o = *c;
    const Vec3 p = o.transform().position();
    float d = flat(p, at);
    // A box to take goes on to the truck: the shortest way there and on to the truck.
    if (!carrying_ && setOnTruck && truckStopKnown_)
      d += glm::length(Vec3(truckStop_.x - p.x, 0, truckStop_.z - p.z));
    if (d < best) {
      best = d;
      goal_ = &o;
    }
  }
}

bool RtgDriver::GoalPoint(GameController& gc, Vec3& out) const {
  if (goalIsTrailer_) {
    TrailerController* trailer = Trailer(gc);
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

bool RtgDriver::TravelTo(GameController& gc, const Vec3& goal, KeyWriter& keys, float dt,
                         bool followTrailer) {
  RtgController* rtg = gc.rtgScript.get();
  const Transform& crane = rtg->transform();
  const Vec3 spreader = rtg->RtgSpreaderTrans->transform().position();
  const Vec3 e = glm::inverse(crane.rotation()) * (goal - spreader);

  // Across: the winch bed, feathered down as it closes in.
  bool acrossDone = false;
  const float acrossTol = followTrailer ? kT.trailerAcrossTolerance : kT.acrossTolerance;
  if (e.x > acrossTol) {
    keys.Hold(DriveKey::kE, false);
    if (UniInput::eScale <= 0.0f) keys.Feather(DriveKey::kQ, StrengthFor(e.x), UniInput::qScale);
  } else if (e.x < -acrossTol) {
    keys.Hold(DriveKey::kQ, false);
    if (UniInput::qScale <= 0.0f) keys.Feather(DriveKey::kE, StrengthFor(e.x), UniInput::eScale);
  } else {
    keys.Hold(DriveKey::kQ, false);
    keys.Hold(DriveKey::kE, false);
    acrossDone = followTrailer || (UniInput::qScale <= 0.0f && UniInput::eScale <= 0.0f);
  }

  // Along: the gantry, on a braking curve toward the goal. The speedometer gives the speed;
  // which way the crane moves is judged from where it goes over a few frames (the body shakes
  // on its tyres from one physics step to the next).
  const float z = glm::dot(crane.position(), crane.forward());
  if (dt > 0.0f) {
    const float raw = (z - lastCraneZ_) / dt;
    movingAlong_ += (raw - movingAlong_) * std::min(1.0f, dt / kT.speedSmoothing);
  }
  lastCraneZ_ = z;
  const float speed =
      rtg->vehicleScript ? rtg->vehicleScript->speedInKmH / 3.6f : std::fabs(movingAlong_);
  const float v = std::copysign(speed, movingAlong_);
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
  const bool alongDone =
      std::fabs(e.z) <= kT.alongTolerance && (followTrailer || std::fabs(v) < kT.restSpeed);
  return acrossDone && alongDone;
}

void RtgDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  RtgController* rtg = gc.rtgScript.get();
  if (!rtg || !rtg->RtgSpreaderTrans || !rtg->RtgWinchbedTrans) return;
  phaseTime_ += dt;
  const float height = rtg->RtgSpreaderTrans->transform().localPosition().y;
  const bool atTop = height >= rtg->SpreaderMax() - kT.topMargin;
  TrailerController* trailer = Trailer(gc);
  const SimpleCarController* truck = Truck(gc);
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
  clock_ += dt;
  if (logTime_ >= 1.0f && truck) {
    logTime_ = 0.0f;
    const Vec3 c = rtg->transform().position();
    const Vec3 t = truck->transform().position();
    const Vec3 sp = rtg->RtgSpreaderTrans->transform().position();
    Vec3 g(0.0f);
    GoalPoint(gc, g);
    char line[400];
    std::snprintf(
        line, sizeof line,
        "autoplay: rtg %.1f s %s at (%.2f, %.2f), winch bed %.2f, spreader %.2f (%.2f %.2f %.2f) "
        "goal "
        "(%.2f %.2f %.2f), keys W%.2f "
        "S%.2f Q%.2f E%.2f Z%.2f X%.2f; truck at (%.2f, %.2f) %.1f km/h for %d; crane %.2f km/h",
        clock_, status().c_str(), c.x, c.z, rtg->WinchbedOffset(), height, sp.x, sp.y, sp.z, g.x,
        g.y, g.z, UniInput::wScale, UniInput::sScale, UniInput::qScale, UniInput::eScale,
        UniInput::zScale, UniInput::xScale, t.x, t.z, truck->speedInKmH, truck->targetSpeed,
        rtg->vehicleScript ? rtg->vehicleScript->speedInKmH : -1.0f);
    Log::Debug(line);
  }

  switch (phase_) {
    case Phase::kWaitForControl:
      StopAll(keys);
      if (rtg->controlEnabled && phaseTime_ > 0.3f) {
        lastCraneZ_ = glm::dot(rtg->transform().position(), rtg->transform().forward());
        // The port truck stands wherever its driver brought it: no slot to wait over.
        truckStopKnown_ = !portTruck_ && TruckSlot(gc, truckStop_, kT.haltPastStop);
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
        const Vec3 g = goal_->transform().position();
        char line[200];
        std::snprintf(line, sizeof line, "autoplay: rtg goal %s at (%.2f, %.2f, %.2f)",
                      goal_->name.c_str(), g.x, g.y, g.z);
        Log::Debug(line);
        Enter(Phase::kRaise);
      } else if (phaseTime_ > 1.0f) {
        // Nothing to do that can be seen: wait (the level is about to end).
        phaseTime_ = 0.0f;
      }
      break;

    case Phase::kRaise:
      StopTravel(keys);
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
      // Before its first stop the crane goes along with the trailer once it is in the lane and
      // near; afterwards it waits where the truck stood last.
      const Transform& crane = rtg->transform();
      float alongWait =
          crane.inverseTransformPoint(rtg->RtgSpreaderTrans->transform().position()).z;
      if (truckStopKnown_) {
        alongWait = crane.inverseTransformPoint(truckStop_).z;
      } else if (trailer && trailer->containerPivot) {
        const Vec3 local =
            crane.inverseTransformPoint(trailer->containerPivot->transform().position());
        // The truck comes up the lane the way it drives: go along with it once it has passed
        // the spreader (it stops somewhere ahead), never back to meet it.
        const float heading = glm::dot(trailer->transform().forward(), crane.forward());
        if (std::fabs(local.x - kT.laneAcross) < kT.truckUnderCrane &&
            (local.z - alongWait) * heading > 0.0f)
          alongWait = local.z;
      }
      const Vec3 wait = crane.transformPoint(Vec3(kT.laneAcross, 0.0f, alongWait));
      // Over the lane, down to the hover height: only the last few metres remain to lower once
      // the truck stands.
      const float laneOff =
          std::fabs(crane.inverseTransformPoint(rtg->RtgSpreaderTrans->transform().position()).x -
                    kT.laneAcross);
      const float overGround = rtg->RtgSpreaderTrans->transform().position().y - crane.position().y;
      // Not yet over the lane: up to the top, clear of the stacks it crosses.
      const float hover = laneOff < kT.overLane ? (carrying_ ? kT.hoverCarrying : kT.hoverEmpty)
                                                : std::numeric_limits<float>::max();
      if (overGround > hover + kT.hoverBand) {
        keys.Hold(DriveKey::kZ, false);
        keys.Feather(DriveKey::kX, StrengthFor(overGround - hover), UniInput::xScale);
      } else if (overGround < hover - kT.hoverBand && !atTop) {
        keys.Hold(DriveKey::kX, false);
        keys.Feather(DriveKey::kZ, StrengthFor(hover - overGround), UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kX, false);
        keys.Hold(DriveKey::kZ, false);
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
      keys.Hold(DriveKey::kX, false);
      keys.Hold(DriveKey::kZ, false);
      Vec3 goal;
      if (!GoalPoint(gc, goal)) {
        Enter(goalIsTrailer_ ? Phase::kWaitForTruck : Phase::kPlan);
        break;
      }
      if (TravelTo(gc, goal, keys, dt, goalIsTrailer_)) {
        if (!goalIsTrailer_) StopAll(keys);
        Enter(carrying_ ? Phase::kLowerToSet : Phase::kLowerToGrip);
      }
      break;
    }

    case Phase::kLowerToGrip:
    case Phase::kLowerToSet: {
      // Down at full press; the approach slows and stops the spreader over its target. The
      // goal is followed on the way down: a truck that has come to its stop may still creep.
      keys.Hold(DriveKey::kX, true);
      if (Vec3 goal; GoalPoint(gc, goal)) TravelTo(gc, goal, keys, dt, goalIsTrailer_);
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
      // Over the block, hands off the travel keys: the box is gripped or let go where the
      // spreader stands. Over the trailer, keep following it: it may still creep.
      keys.Hold(DriveKey::kX, false);
      Vec3 goal;
      if (goalIsTrailer_ && GoalPoint(gc, goal))
        TravelTo(gc, goal, keys, dt, true);
      else
        StopTravel(keys);
      const bool want = phase_ == Phase::kGrip;
      if (LampGreen(gc) == want) {
        carrying_ = want;
        if (!want) ++deliveries_;
        // On the port truck's trailer the box goes on with the truck: the crane's part is done.
        if (!want && goalIsTrailer_ && portTruck_) done_ = true;
        Enter(Phase::kPlan);
        break;
      }
      releaseWait_ -= dt;
      // At once over a trailer, before it creeps out of the grip; over the block once the
      // lowering key has let go.
      if (releaseWait_ <= 0.0f && (goalIsTrailer_ || UniInput::xScale <= 0.0f)) {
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
  // The port truck's trailer in the crane's lane, as the truck's driver has parked it.
  const bool offTrailer =
      step.from == PickUpFrom::kTrailer && step.to == SetDownAt::kDestinationInArea;
  const bool onTrailer = step.from == PickUpFrom::kMarkedInArea && step.to == SetDownAt::kTrailer;
  if (!unload && !load && !offTrailer && !onTrailer) return nullptr;
  return std::make_unique<RtgDriver>(step);
}

}  // namespace qs
