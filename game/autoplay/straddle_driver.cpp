#include "game/autoplay/straddle_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_image.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/straddle_tuning.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

using straddle::AngleRight;
using straddle::kMsToKmh;
using straddle::kT;
using straddle::Unit;
using straddle::Xz;

SceneObject* FindDescendant(SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (SceneObject* f = FindDescendant(&c->gameObject(), name)) return f;
  }
  return nullptr;
}
const char* PhaseName(StraddleDriver::Phase p) {
  using P = StraddleDriver::Phase;
  switch (p) {
    case P::kWaitForControl:
      return "wait for control";
    case P::kPlanPickUp:
      return "plan to the container";
    case P::kDriveToPickUp:
      return "drive to the container";
    case P::kStopPickUp:
      return "stop over the container";
    case P::kLower:
      return "lower onto the container";
    case P::kGrip:
      return "grip";
    case P::kLift:
      return "lift";
    case P::kLeavePickUp:
      return "back out with the container";
    case P::kPlanSetDown:
      return "plan to the set-down place";
    case P::kDriveToSetDown:
      return "drive to the set-down place";
    case P::kStopSetDown:
      return "stop over the set-down place";
    case P::kLowerLoaded:
      return "set the container down";
    case P::kRelease:
      return "release";
    case P::kLiftEmpty:
      return "lift the empty spreader";
    case P::kBackUp:
      return "back up to approach again";
    case P::kDone:
      return "done";
    case P::kFailed:
      return "given up";
  }
  return "?";
}

}  // namespace

StraddleDriver::StraddleDriver(const AutoplayStep& step) : step_(step) {}
StraddleDriver::~StraddleDriver() = default;

std::string StraddleDriver::status() const {
  std::string s = PhaseName(phase_);
  if (attempts_ > 0) s += " (attempt " + std::to_string(attempts_ + 1) + ")";
  return s;
}

void StraddleDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0;
  stallTime_ = 0;
  stuckTime_ = 0;
  watchValue_ = 1e9f;
}

void StraddleDriver::Retry(Phase back) {
  if (++attempts_ >= kT.maxAttempts) {
    Log::Warning("autoplay: the straddle carrier gives up after " + std::to_string(attempts_) +
                 " attempts");
    Enter(Phase::kFailed);
    return;
  }
  afterBackUp_ = back;
  raised_ = false;
  Enter(Phase::kBackUp);
}

bool StraddleDriver::Look(GameController& gc, float dt) {
  root_ = gc.vehicles[kStraddle].obj;
  if (!root_) return false;
  if (!spreader_) spreader_ = FindDescendant(root_.get(), "Spreader");
  if (!spreader_) return false;
  const Transform& t = root_->transform();
  v_.pos = Xz(t.position());
  v_.fwd = Unit(Xz(t.forward()));
  v_.right = RightOf(v_.fwd);
  v_.spreader = spreader_->transform().position();
  const float along = seen_ && dt > 0 ? glm::dot(v_.pos - lastPos_, v_.fwd) / dt : 0.0f;
  // The speedometer gives the figure; the way the machine moves gives its sign (a frame
  // without a physics step shows no motion and keeps the sign it had).
  const float shown = std::fabs(GameController::vehicleSpeed);
  if (along < -0.05f) backwards_ = true;
  if (along > 0.05f) backwards_ = false;
  v_.speed = backwards_ ? -shown : shown;
  // How much the machine really turns for the lock it has, against the geometry's estimate.
  // Only in an easy turn: at full lock the middle axles scrub, and against an obstacle the
  // machine does not turn at all, which says nothing of its steering.
  const bool easy = std::fabs(UniInput::dScale - UniInput::aScale) < 0.9f && !turning_;
  if (seen_ && dt > 0 && v_.speed > 2.0f && easy) {
    const float moved = glm::length(v_.pos - lastPos_);
    const float yaw = AngleRight(lastFwd_, v_.fwd) * kDeg2Rad;
    float maxSteer = kT.maxSteerFallback, half = kT.steerHalfAt;
    if (auto* car = root_->GetComponent<SimpleCarController>()) {
      if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
      if (car->speedLimitForSteering > 1.0f) half = car->speedLimitForSteering;
    }
    const float v = std::fabs(v_.speed);
    const float f = v < half ? half / (half + v) : 0.5f;
    const float lock = (UniInput::dScale - UniInput::aScale) * maxSteer * f * kDeg2Rad;
    const float geometric = std::tan(lock) / kT.effectiveWheelbase;
    if (moved > 0.02f && std::fabs(geometric) > 0.02f) {
      const float seenGain = yaw / moved / geometric;
      if (seenGain > 0.1f && seenGain < 3.0f) turnGain_ += (seenGain - turnGain_) * kT.turnGainRate;
      turnGain_ = std::clamp(turnGain_, 0.7f, 1.5f);
    }
  }
  lastPos_ = v_.pos;
  lastFwd_ = v_.fwd;
  seen_ = true;
  return true;
}

float StraddleDriver::AlongError() const {
  return glm::dot(Xz(v_.spreader) - goal_.spot, goal_.axis);
}
float StraddleDriver::AcrossError() const {
  return glm::dot(Xz(v_.spreader) - goal_.spot, RightOf(goal_.axis));
}

float StraddleDriver::LineCurvature(Vec2 fwd) const {
  // For a machine facing along the line either way: the line's side offset and the heading.
  const bool along = glm::dot(fwd, goal_.axis) >= 0;
  const Vec2 dir = along ? goal_.axis : -goal_.axis;
  // The line's distance out to the machine's right, measured square to the line.
  const float off = along ? -AcrossError() : AcrossError();
  const float headingErr = AngleRight(fwd, dir) * kDeg2Rad;
  return kT.lineOffsetGain * off + kT.lineHeadingGain * headingErr;
}

void StraddleDriver::Steer(float curvature, KeyWriter& keys, bool reverse) {
  float maxSteer = kT.maxSteerFallback, half = kT.steerHalfAt;
  if (root_)
    if (auto* car = root_->GetComponent<SimpleCarController>()) {
      if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
      if (car->speedLimitForSteering > 1.0f) half = car->speedLimitForSteering;
    }
  const float v = std::fabs(v_.speed);
  const float f = v < half ? half / (half + v) : 0.5f;
  // Backing up, a lock to the right swings the tail, which now leads, to the left.
  if (reverse) curvature = -curvature;
  const float delta = std::atan(curvature * kT.effectiveWheelbase / turnGain_) / kDeg2Rad;
  const float want = std::clamp(delta / (maxSteer * f), -1.0f, 1.0f);
  // One key at a time: a change of side waits until the other key's ramp has run out.
  if (want > 0.02f) {
    keys.Hold(DriveKey::kA, false);
    if (UniInput::aScale <= 0.0f) keys.Feather(DriveKey::kD, want, UniInput::dScale);
  } else if (want < -0.02f) {
    keys.Hold(DriveKey::kD, false);
    if (UniInput::dScale <= 0.0f) keys.Feather(DriveKey::kA, -want, UniInput::aScale);
  } else {
    keys.Hold(DriveKey::kA, false);
    keys.Hold(DriveKey::kD, false);
  }
}

void StraddleDriver::Speed(float target, KeyWriter& keys) {
  const float v = v_.speed;
  keys.Hold(DriveKey::kW, false);
  keys.Hold(DriveKey::kS, false);
  wantMove_ = std::fabs(target) > 0.3f;
  const float lag = std::fabs(target) - std::fabs(v);
  if (std::fabs(target) > 0.05f && lag > 0)
    pedalTrim_ = std::min(0.6f, pedalTrim_ + lag * 0.15f * lastDt_);
  else
    pedalTrim_ = std::max(0.0f, pedalTrim_ - 0.15f * lastDt_);
  if (target > 0.05f) {
    if (v < -0.3f) {
      keys.Hold(DriveKey::kW, true);  // rolling back: W brakes
    } else if (v < target) {
      keys.Feather(DriveKey::kW, std::clamp(0.25f + 0.15f * (target - v) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::wScale);
    } else if (v > target + 1.0f && v > 1.0f) {
      keys.Feather(DriveKey::kS, std::clamp(0.12f * (v - target), 0.0f, 1.0f), UniInput::sScale);
    }
  } else if (target < -0.05f) {
    if (v > 0.3f) {
      keys.Feather(DriveKey::kS, 0.5f, UniInput::sScale);  // still rolling on: brake first
    } else if (v > target) {
      keys.Feather(DriveKey::kS, std::clamp(0.25f + 0.15f * (v - target) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::sScale);
    } else if (v < target - 1.0f && v < -1.0f) {
      keys.Hold(DriveKey::kW, true);
    }
  } else {
    // Standing: brake against the way it still rolls, and let go before it would latch the
    // other way.
    if (v > 0.4f) keys.Feather(DriveKey::kS, std::min(1.0f, 0.3f + 0.15f * v), UniInput::sScale);
    if (v < -0.4f) keys.Feather(DriveKey::kW, std::min(1.0f, 0.3f - 0.15f * v), UniInput::wScale);
  }
}

StraddleDriver::Progress StraddleDriver::Follow(float dt, KeyWriter& keys) {
  if (route_.size() < 2) return Progress::kArrived;
  if (reverseFirst_) {
    Steer(0.0f, keys, true);
    const float left = glm::dot(v_.pos - reverseTo_, v_.fwd);
    if (left <= 0.0f) {
      Speed(0.0f, keys);
      if (std::fabs(v_.speed) < kT.settleSpeed) reverseFirst_ = false;
    } else {
      Speed(-kT.reverseSpeed, keys);
    }
    return Progress::kGoing;
  }
  if (std::fabs(v_.speed) < 0.3f && wantMove_)
    stuckTime_ += dt;
  else
    stuckTime_ = 0;
  if (stuckTime_ > kT.stuckSeconds) {
    stuckTime_ = 0;
    return Progress::kStuck;
  }
  float bestD = 1e30f;
  size_t bestI = progress_;
  for (size_t i = progress_; i < route_.size() && i < progress_ + 12; ++i) {
    const float d = glm::length(route_[i] - v_.pos);
    if (d < bestD) bestD = d, bestI = i;
  }
  progress_ = bestI;
  const float v = std::fabs(v_.speed);
  const float look = kT.lookAheadMin + kT.lookAheadPerKmh * v;
  Vec2 aim = route_.back();
  for (size_t i = progress_; i < route_.size(); ++i)
    if (glm::length(route_[i] - v_.pos) >= look) {
      aim = route_[i];
      break;
    }
  if (glm::length(aim - v_.pos) < look) aim = route_.back() + goal_.axis * look;
  const Vec2 d = aim - v_.pos;
  float curvature = 2.0f * glm::dot(d, v_.right) / std::max(1.0f, glm::dot(d, d));
  // An aim well behind: turn round at full lock, toward the side with more room (pure pursuit
  // would pick the side by a hair's breadth of the aim's offset).
  const float aimAngle = AngleRight(v_.fwd, d);
  bool straightOn = false;
  if (std::fabs(aimAngle) > 100.0f && !turning_) {
    // The side whose turning circle is free; neither: straight on until one is.
    const int right = BlockedOnTurn(true), left = BlockedOnTurn(false);
    if (right == 0 || left == 0 || !routes_ || routes_->Blocked(v_.pos + v_.fwd * 6.0f)) {
      turning_ = true;
      turnRight_ = right == left ? aimAngle > 0 : right < left;
    } else {
      straightOn = true;
    }
  }
  if (turning_ && std::fabs(aimAngle) < 60.0f) {
    // Turned round: the route from where the turn has brought it.
    turning_ = false;
    Route();
    return Progress::kGoing;
  }
  if (turning_) curvature = turnRight_ ? 1.0f : -1.0f;
  if (straightOn) curvature = 0.0f;
  const float toSpot = -AlongError();
  const bool onLine = toSpot < goal_.leadIn + kT.reverseRunOn + 2.0f &&
                      glm::dot(v_.fwd, goal_.axis) > 0.9f &&
                      std::fabs(AcrossError()) < kT.sideShift;
  if (onLine) curvature = LineCurvature(v_.fwd);
  Steer(curvature, keys);

  float remaining = toSpot;
  if (!onLine) {
    remaining = goal_.leadIn;
    for (size_t i = progress_; i + 1 < route_.size(); ++i)
      remaining += glm::length(route_[i + 1] - route_[i]);
    remaining -= goal_.leadIn;  // the route's own lead-in points, counted once
  }
  float target = onLine ? (toSpot > kT.lineSlowFrom ? kT.lineSpeed : kT.leadInSpeed) : kT.cruise;
  const float curveLimit = std::sqrt(kT.lateralAccel / std::max(1e-3f, std::fabs(curvature)));
  // The curve's speed: what the lock left at that speed still turns, and the sideways pull.
  const float bend = std::max(kT.turnSpeed, std::min(curveLimit * kMsToKmh, LockSpeed(curvature)));
  if (turning_)
    target = kT.turnSpeed;
  else
    target = std::min(target, bend);
  if (std::fabs(aimAngle) > 30.0f)
    target = std::min(target, straightOn ? kT.approach * 2.0f : std::min(bend, kT.sharpTurnSpeed));
  target =
      std::min(target, std::sqrt(2.0f * kT.decel * std::max(0.0f, remaining - 1.5f)) * kMsToKmh +
                           kT.approach);
  Speed(target, keys);
  return onLine && toSpot < 1.5f ? Progress::kArrived : Progress::kGoing;
}

float StraddleDriver::LockSpeed(float curvature) const {
  float maxSteer = kT.maxSteerFallback, half = kT.steerHalfAt;
  if (root_)
    if (auto* car = root_->GetComponent<SimpleCarController>()) {
      if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
      if (car->speedLimitForSteering > 1.0f) half = car->speedLimitForSteering;
    }
  // The lock falls as half / (half + v) of the full one, to half at `half` km/h and beyond.
  const float need = std::atan(std::fabs(curvature) * kT.effectiveWheelbase / turnGain_) / kDeg2Rad;
  const float have = maxSteer * kT.lockMargin;
  if (need <= 0.5f * have) return 1e9f;
  return std::max(0.0f, half * (have / need - 1.0f));
}

int StraddleDriver::BlockedOnTurn(bool right) const {
  if (!routes_) return 0;
  // The root's path round a half circle, and its nose swinging out beyond it.
  const float side = right ? 1.0f : -1.0f;
  const Vec2 centre = v_.pos + v_.right * side * kT.turnRadius;
  int blocked = 0;
  for (float a = 0.0f; a <= 180.0f; a += 15.0f) {
    const float r = a * kDeg2Rad;
    const Vec2 out = -v_.right * side * std::cos(r) + v_.fwd * std::sin(r);
    for (float radius : {kT.turnRadius, kT.turnRadius + kT.noseSwing})
      if (routes_->Blocked(centre + out * radius)) ++blocked;
  }
  return blocked;
}

bool StraddleDriver::Creep(float along, KeyWriter& keys, float tolerance) {
  const float e = along - AlongError();  // + : still to go forward
  const bool forward = e >= 0;
  Steer(forward ? LineCurvature(v_.fwd) : LineCurvature(-v_.fwd), keys, !forward);
  if (std::fabs(e) < tolerance) {
    Speed(0, keys);
    return std::fabs(v_.speed) < kT.settleSpeed;
  }
  // What a gentle, constant deceleration brings down to a standstill on the spot.
  const float target =
      std::clamp(std::sqrt(2.0f * kT.creepDecel * std::fabs(e)) * kMsToKmh, 0.5f, kT.creepMax);
  Speed(forward ? target : -target, keys);
  return false;
}

bool StraddleDriver::Reverse(float back, KeyWriter& keys) {
  const float e = AlongError() + back;  // how far still to go back
  Steer(LineCurvature(-v_.fwd), keys, true);
  if (e < 0.3f) {
    Speed(0, keys);
    return std::fabs(v_.speed) < kT.settleSpeed;
  }
  Speed(-std::min(kT.reverseSpeed, std::sqrt(2.0f * kT.decel * e) * kMsToKmh + 0.5f), keys);
  return false;
}

void StraddleDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  if (!Look(gc, dt)) return;
  lastDt_ = dt;
  phaseTime_ += dt;
  logTime_ += dt;
  if (logTime_ >= 1.0f) {
    logTime_ = 0;
    char line[320];
    const SceneObject* trailer = gc.trailerObj.get();
    const Vec3 tp = trailer ? trailer->transform().position() : Vec3(0.0f);
    std::snprintf(line, sizeof line,
                  "autoplay: %s at (%.2f, %.2f) facing (%.3f, %.3f), %.1f km/h, spreader %.2f "
                  "along %.2f across, %.2f up, turning %.2f of the geometry's, A%.2f D%.2f, "
                  "trailer at (%.2f, %.2f)",
                  PhaseName(phase_), v_.pos.x, v_.pos.y, v_.fwd.x, v_.fwd.y, v_.speed, AlongError(),
                  AcrossError(), v_.spreader.y, turnGain_, UniInput::aScale, UniInput::dScale, tp.x,
                  tp.z);
    Log::Debug(line);
  }
  const bool bell = gc.bellRinged;
  const bool attached =
      gc.attachButton && gc.attachButton->lightImage && gc.attachButton->lightImage->color.y > 0.5f;
  // The spreader has stood still for stallSeconds (at the top, or at the limiter's stop).
  auto stalled = [&] {
    if (std::fabs(v_.spreader.y - watchValue_) > 0.001f) {
      watchValue_ = v_.spreader.y;
      stallTime_ = 0;
    } else {
      stallTime_ += dt;
    }
    return stallTime_ > kT.stallSeconds;
  };
  auto hoist = [&](DriveKey key) {
    keys.Hold(DriveKey::kZ, key == DriveKey::kZ);
    keys.Hold(DriveKey::kX, key == DriveKey::kX);
  };
  // Over a trailer the release itself seats the box on the trailer's pivot: the spreader need
  // only be over the trailer, its box clear of the trailer's ends.
  const bool ontoTrailer = phase_ == Phase::kStopSetDown && step_.to == SetDownAt::kTrailer;
  auto squareOn = [&] {
    const float k = ontoTrailer ? kT.trailerSlack : 1.0f;
    return std::fabs(AcrossError()) < k * kT.acrossTolerance &&
           std::fabs(AngleRight(v_.fwd, goal_.axis)) < k * kT.headingTolerance &&
           std::fabs(AlongError()) < k * 2.0f * kT.alongTolerance;
  };

  switch (phase_) {
    case Phase::kWaitForControl: {
      hoist(DriveKey::kCount);
      Speed(0, keys);
      const SimpleCarController* car = gc.vehicles[kStraddle].driving.get();
      if ((!car || car->controlled) && phaseTime_ > 0.5f) Enter(Phase::kPlanPickUp);
      break;
    }
    case Phase::kPlanPickUp:
      if (!PlanGoal(gc, false)) {
        Enter(Phase::kFailed);
        break;
      }
      Route();
      Enter(Phase::kDriveToPickUp);
      break;
    case Phase::kDriveToPickUp:
    case Phase::kDriveToSetDown: {
      const bool loaded = phase_ == Phase::kDriveToSetDown;
      // Empty, the spreader rides at the top; loaded, the box does. Coming in over a trailer,
      // it goes down most of the way while the machine is still on its way in.
      const bool preLower =
          !loaded && step_.from == PickUpFrom::kTrailer && -AlongError() < kT.preLowerFrom &&
          std::fabs(AcrossError()) < kT.sideShift && glm::dot(v_.fwd, goal_.axis) > 0.9f;
      if (preLower)
        hoist(v_.spreader.y > goal_.roof + kT.preLowerOver ? DriveKey::kX : DriveKey::kCount);
      else
        hoist(phaseTime_ < 6.0f ? DriveKey::kZ : DriveKey::kCount);
      switch (Follow(dt, keys)) {
        case Progress::kArrived:
          Enter(loaded ? Phase::kStopSetDown : Phase::kStopPickUp);
          break;
        case Progress::kStuck:
          Log::Debug("autoplay: the straddle carrier is stuck; backing off to plan again");
          Retry(loaded ? Phase::kPlanSetDown : Phase::kPlanPickUp);
          break;
        case Progress::kGoing:
          break;
      }
      break;
    }
    case Phase::kStopPickUp:
    case Phase::kStopSetDown: {
      hoist(DriveKey::kCount);
      const bool loaded = phase_ == Phase::kStopSetDown;
      if (Creep(0.0f, keys, kT.alongTolerance) && phaseTime_ > 0.5f) {
        if (!squareOn()) {
          Log::Debug("autoplay: the straddle carrier stopped off its spot (" +
                     std::to_string(AlongError()) + " along, " + std::to_string(AcrossError()) +
                     " across); once more");
          Retry(loaded ? Phase::kDriveToSetDown : Phase::kDriveToPickUp);
        } else {
          Enter(loaded ? Phase::kLowerLoaded : Phase::kLower);
        }
      } else if (phaseTime_ > 20.0f) {
        Retry(loaded ? Phase::kDriveToSetDown : Phase::kDriveToPickUp);
      }
      break;
    }
    case Phase::kLower:
      Speed(0, keys);
      hoist(DriveKey::kX);
      if (phaseTime_ > 1.0f && stalled()) {
        hoist(DriveKey::kCount);
        if (bell) {
          Enter(Phase::kGrip);
        } else {
          Log::Debug("autoplay: the spreader stopped without a grip; lifting to try again");
          Retry(Phase::kDriveToPickUp);
        }
      }
      break;
    case Phase::kGrip:
      Speed(0, keys);
      hoist(DriveKey::kCount);
      if (phaseTime_ < dt * 1.5f) keys.Tap(DriveKey::kT);
      if (attached) {
        gripHeight_ = v_.spreader.y;
        Enter(Phase::kLift);
      } else if (phaseTime_ > 1.0f) {
        Retry(Phase::kDriveToPickUp);
      }
      break;
    case Phase::kLift:
    case Phase::kLiftEmpty:
      Speed(0, keys);
      hoist(DriveKey::kZ);
      // Off a trailer the machine moves on as soon as the box clears the tractor's cab (or,
      // leaving off the tail, the trailer's bed); it goes on up to the top on the way.
      if (phase_ == Phase::kLift && step_.from == PickUpFrom::kTrailer &&
          v_.spreader.y - gripHeight_ > (overCab_ ? kT.clearOfBed : kT.clearOfCab)) {
        raised_ = false;
        Enter(Phase::kLeavePickUp);
      } else if (phaseTime_ > 1.0f && stalled()) {
        hoist(DriveKey::kCount);
        raised_ = true;
        // Set down, the machine stays where it is: over a trailer, the truck drives out from
        // between its legs (and the switch key finds it within reach).
        Enter(phase_ == Phase::kLift ? Phase::kLeavePickUp : Phase::kDone);
      }
      break;
    case Phase::kLeavePickUp:
      if (!raised_ && phaseTime_ > 0.5f && stalled()) raised_ = true;
      hoist(raised_ ? DriveKey::kCount : DriveKey::kZ);
      if (phaseTime_ <= dt * 1.5f) ChooseExit(gc);
      if (exitForward_) {
        // On through the line (or over the tractor): out beyond its far end before the route
        // begins; off a trailer without stopping there, since the route goes on the same way.
        Steer(LineCurvature(v_.fwd), keys);
        const float left = exitAlong_ - AlongError();
        Speed(step_.from == PickUpFrom::kTrailer
                  ? (overCab_ ? kT.offTailSpeed : kT.overTractorSpeed)
                  : std::min(
                        kT.leadInSpeed,
                        std::sqrt(2.0f * kT.decel * std::max(0.0f, left)) * kMsToKmh + kT.approach),
              keys);
        if (left < 1.0f) Enter(Phase::kPlanSetDown);
      } else if (Reverse(-exitAlong_, keys)) {
        Enter(Phase::kPlanSetDown);
      }
      break;
    case Phase::kPlanSetDown:
      if (!PlanGoal(gc, true)) {
        Enter(Phase::kFailed);
        break;
      }
      Route();
      Enter(Phase::kDriveToSetDown);
      break;
    case Phase::kLowerLoaded:
      Speed(0, keys);
      hoist(DriveKey::kX);
      if (phaseTime_ > 1.0f && stalled()) {
        hoist(DriveKey::kCount);
        Enter(Phase::kRelease);
      }
      break;
    case Phase::kRelease:
      Speed(0, keys);
      hoist(DriveKey::kCount);
      if (phaseTime_ < dt * 1.5f) keys.Tap(DriveKey::kT);
      if (!attached && phaseTime_ > 0.3f) Enter(Phase::kLiftEmpty);
      if (phaseTime_ > 2.0f && attached) Enter(Phase::kRelease);
      break;
    case Phase::kBackUp: {
      // Off the spot with the spreader lifted right up first, then back along the line (or,
      // stuck on the way, straight back for a new route).
      Speed(0, keys);
      const bool replan = afterBackUp_ == Phase::kPlanPickUp || afterBackUp_ == Phase::kPlanSetDown;
      if (!raised_) {
        hoist(DriveKey::kZ);
        if (phaseTime_ > 1.0f && stalled()) raised_ = true;
        break;
      }
      hoist(DriveKey::kCount);
      if (replan) {
        Steer(0, keys, true);
        Speed(-kT.reverseSpeed, keys);
        if (phaseTime_ > 8.0f) Enter(afterBackUp_);
      } else if (Reverse(kT.backUpFor, keys)) {
        // Back onto the route's lead-in, from its nearest point.
        float bestD = 1e30f;
        for (size_t i = 0; i < route_.size(); ++i)
          if (const float d = glm::length(route_[i] - v_.pos); d < bestD) bestD = d, progress_ = i;
        Enter(afterBackUp_);
      }
      break;
    }
    case Phase::kDone:
    case Phase::kFailed:
      hoist(DriveKey::kCount);
      Speed(0, keys);
      break;
  }
}

std::unique_ptr<MachineDriver> MakeStraddleDriver(const AutoplayLevel&, const AutoplayStep& step) {
  const bool pickUp = step.from == PickUpFrom::kMarkedOnLine || step.from == PickUpFrom::kTrailer;
  const bool setDown = step.to == SetDownAt::kTrailer || step.to == SetDownAt::kDestinationOnLine;
  if (!pickUp || !setDown) return nullptr;
  return std::make_unique<StraddleDriver>(step);
}

}  // namespace qs
