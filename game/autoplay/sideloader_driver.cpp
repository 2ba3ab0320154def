#include "game/autoplay/sideloader_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_image.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/sideloader/sideloader_truck_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// How the driver handles the truck. A 17 m rigid truck: it steers by its front axle and turns
// about the middle of its five fixed axles.
struct Tuning {
  float parkOffset = 3.65f;   // root line to the box's centre line, as the stop markers park it
  float leadIn = 30.0f;       // straight along the box before stopping beside it
  float startAhead = 12.0f;   // the yard route starts this far ahead of the root
  float openRunUp = 24.0f;    // the straight runs on this far back in open ground
  float reverseRunUp = 5.0f;  // ... and this far beyond the lead-in when backing up to it
  float turnCentreBehind = 2.66f;  // the fixed axles' middle behind the root
  // The pose search's cells, metres: a 2.5 m truck in a lane between two lines has about a
  // metre to spare on either side, and on coarser cells its way out hangs on where it stopped.
  float poseKeyCell = 1.0f;
  float wheelbase = 9.8f;          // front axle to that middle
  float maxSteerFallback = 30.0f;  // degrees, if the driving model has none set
  float steerHalfAt = 20.0f;       // km/h at which the lock has fallen to half (if not set)
  float cruise = 24.0f;            // km/h on the route
  float approach = 5.0f;           // km/h over the lead-in's last 10 m
  float besideStacks = 15.0f;      // km/h over the last slowPoints points of a route
  size_t slowPoints = 12;
  float creep = 1.2f;         // km/h for the last metre
  float lateralAccel = 1.2f;  // m/s^2 allowed in curves
  float cornerSight = 60.0f;  // metres of the route ahead whose bends are slowed for
  size_t cornerWindow = 2;    // a bend's curvature: the heading change over this many points
                              // either side
  float decel = 1.2f;         // m/s^2 planned when slowing for the end
  float lookAheadMin = 16.0f, lookAheadPerKmh = 0.3f;  // about twice the wheelbase: no weaving
  float stuckSeconds = 2.0f;   // pedal down and not moving: against something
  float turnGainRate = 0.02f;  // per frame, how fast the seen turning replaces the estimate
  float turnGainMin = 0.1f;
  float pedalTrimRate = 0.15f;   // pedal added per second and km/h of shortfall
  float lineOffsetGain = 0.03f;  // 1/m^2: curvature per metre off the final line
  float lineHeadingGain = 0.2f;  // 1/m: curvature per radian of heading off it
  float reverseSpeed = 8.0f;     // km/h backing up
  float reverseLookAhead = 10.0f;
  float fullLockSpeed = 7.0f;    // km/h while the steering is at full lock: the lock is larger slow
  float unstickBack = 8.0f;      // metres to back away before planning again
  float halfLength = 8.5f;       // root to nose (and to tail)
  float contactRadius = 1.0f;    // an obstacle run into is taken as this big
  float alongTolerance = 0.06f;  // metres, spreader (or box) to its mark along the truck
  // ... and beyond this, with the arms out, the mark has moved (a trailer that rolled): creep
  // to it again before lowering.
  float realignAlong = 0.2f;
  float acrossTolerance = 0.03f;  // metres, across (placed by the slide)
  float settleSpeed = 0.25f;      // km/h: standing
  float stallSeconds = 0.6f;      // a motion that has not moved for this long is at its end
  float gripWaitSeconds = 1.0f;   // after T, for the pointer to turn to the set-down place
  float endWaitSeconds = 6.0f;    // after release, for the level end
  float rampStopFactor = 0.125f;  // metres a motion runs on per (scale)^2 after its key is let go
  int maxAttempts = 4;
  float boxHalfHeight = 1.295f;  // a box's roof above its centre
  float roofClearance = 0.3f;    // the spreader slides out this far over a roof
  // ... and a carried box this far over the roof it is to stand on: the lift at its top holds
  // it 0.2 m over one box on a wagon.
  float loadedClearance = 0.12f;
  // A box already beside the truck is crept to, not planned to: this far off the parking line
  // across (the slide takes it up), this many degrees off square, this far along.
  float besideAcross = 0.65f, besideDegrees = 3.0f, besideAlong = 10.0f;
  // Degrees off the line at a stop beyond which the arms are not put out: the box would hang
  // askew over its place (the approach is made again).
  float squareDegrees = 5.0f;
  float seatedTolerance = 0.3f;  // metres, a box on the trailer's pivot
  float switchReach = 9.0f;      // root to the tractor's root, inside the switch key's 10 m
  float closeUpSpeed = 3.0f;     // km/h creeping toward the tractor
};
constexpr Tuning kT{};

constexpr float kMsToKmh = 3.6f;

SceneObject* FindDescendant(SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (SceneObject* f = FindDescendant(&c->gameObject(), name)) return f;
  }
  return nullptr;
}

Vec2 Xz(const Vec3& v) {
  return {v.x, v.z};
}
Vec2 Unit(Vec2 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0, 1);
}
// The signed angle from a to b in degrees, positive to the right.
float AngleRight(Vec2 a, Vec2 b) {
  return std::atan2(glm::dot(b, RightOf(a)), glm::dot(b, a)) / kDeg2Rad;
}
Vec2 Turn(Vec2 v, float degRight) {
  const float r = degRight * kDeg2Rad;
  const Vec2 right = RightOf(v);
  return v * std::cos(r) + right * std::sin(r);
}

// The strength to hold a motion key at so that it stops on its mark: the ramp keeps the motion
// going for rampStopFactor x scale^2 metres after the key is let go.
float StrengthFor(float remaining) {
  if (remaining <= 0) return 0;
  return std::min(1.0f, 0.8f * std::sqrt(remaining / kT.rampStopFactor));
}

const char* PhaseName(SideloaderDriver::Phase p) {
  using P = SideloaderDriver::Phase;
  switch (p) {
    case P::kWaitForControl:
      return "wait for control";
    case P::kPlanPickUp:
      return "plan to the container";
    case P::kDriveToPickUp:
      return "drive to the container";
    case P::kAlignPickUp:
      return "stop beside the container";
    case P::kSlideOut:
      return "slide the arms out";
    case P::kLower:
      return "lower onto the container";
    case P::kGrip:
      return "grip";
    case P::kLift:
      return "lift";
    case P::kSlideIn:
      return "bring the container over the deck";
    case P::kPlanSetDown:
      return "plan to the set-down place";
    case P::kDriveToSetDown:
      return "drive to the set-down place";
    case P::kAlignSetDown:
      return "stop beside the set-down place";
    case P::kSlideOutLoaded:
      return "slide the container out";
    case P::kLowerLoaded:
      return "set the container down";
    case P::kRelease:
      return "release";
    case P::kClear:
      return "wait for the level end";
    case P::kStowArms:
      return "bring the arms in";
    case P::kCloseUp:
      return "close up to the truck";
    case P::kBackOff:
      return "back off to approach again";
    case P::kUnstick:
      return "back away from an obstacle";
    case P::kDone:
      return "done";
  }
  return "?";
}

}  // namespace

SideloaderDriver::SideloaderDriver(const AutoplayStep& step) : step_(step) {}
SideloaderDriver::~SideloaderDriver() = default;

std::string SideloaderDriver::status() const {
  std::string s = PhaseName(phase_);
  if (attempts_ > 0) s += " (attempt " + std::to_string(attempts_ + 1) + ")";
  return s;
}

void SideloaderDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0;
  stallTime_ = 0;
  watchValue_ = 1e9f;
}

SceneObject* SideloaderDriver::TrailerPivot(GameController& gc) const {
  TrailerController* t = gc.trailerController.get();
  return t ? (t->containerPivot ? t->containerPivot.get() : &t->gameObject()) : nullptr;
}

SceneObject* SideloaderDriver::TrailerBox(GameController& gc) const {
  TrailerController* t = gc.trailerController.get();
  return t ? t->containerObject.get() : nullptr;
}

bool SideloaderDriver::Carrying(GameController& gc) const {
  const SideloaderTruckController* sl = gc.sideloaderTruckScript.get();
  return sl && sl->coupling.containerConnected;
}

bool SideloaderDriver::BesideAlready(SceneObject* box) {
  const Vec2 at = Xz(box->transform().position());
  Vec2 axis = Unit(Xz(box->transform().right()));
  if (glm::dot(axis, v_.fwd) < 0) axis = -axis;
  if (std::fabs(AngleRight(v_.fwd, axis)) > kT.besideDegrees) return false;
  const Vec2 d = at - v_.pos;
  const float across = glm::dot(d, RightOf(axis)) - kT.parkOffset;
  const float along = glm::dot(d, axis) - v_.spreaderLocal.z;
  if (std::fabs(across) > kT.besideAcross || std::fabs(along) > kT.besideAlong) return false;
  parkFwd_ = axis;
  parkPos_ = at - RightOf(axis) * kT.parkOffset - axis * v_.spreaderLocal.z;
  route_.clear();
  progress_ = 0;
  reverseUntil_ = 0;
  Log::Debug("autoplay: the container stands beside the sideloader, " + std::to_string(across) +
             " m across and " + std::to_string(along) + " m along its mark");
  return true;
}

bool SideloaderDriver::Look(GameController& gc, float dt) {
  root_ = gc.vehicles[kSideloader].obj;
  if (!root_) return false;
  if (!spreader_) spreader_ = FindDescendant(root_.get(), "Spreader");
  if (!spreader_) return false;
  const Transform& t = root_->transform();
  v_.pos = Xz(t.position());
  v_.y = t.position().y;
  v_.fwd = Unit(Xz(t.forward()));
  v_.right = RightOf(v_.fwd);
  v_.spreader = spreader_->transform().position();
  v_.spreaderLocal = t.inverseTransformPoint(v_.spreader);
  const float along = seen_ && dt > 0 ? glm::dot(v_.pos - lastPos_, v_.fwd) / dt : 0.0f;
  // The speedometer gives the figure; the way the truck moves gives its sign.
  const float shown = std::fabs(GameController::vehicleSpeed);
  // Physics steps at 50 Hz, frames come at 60: a frame without a step shows no motion, and
  // keeps the sign it had.
  if (along < -0.05f) backwards_ = true;
  if (along > 0.05f) backwards_ = false;
  v_.speed = backwards_ ? -shown : shown;
  // How much the truck really turns for the lock it has: yaw per metre against the geometry's.
  if (seen_ && dt > 0) {
    const float moved = glm::length(v_.pos - lastPos_);
    const float yaw = AngleRight(lastFwd_, v_.fwd) * kDeg2Rad;
    float maxSteer = kT.maxSteerFallback;
    if (auto* car = root_->GetComponent<SimpleCarController>())
      if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
    const float v = std::fabs(v_.speed);
    const float half = HalfLockSpeed();
    const float f = v < half ? half / (half + v) : 0.5f;
    const float lock = (UniInput::dScale - UniInput::aScale) * maxSteer * f * kDeg2Rad;
    const float geometric = std::tan(lock) / kT.wheelbase * (v_.speed < 0 ? -1.0f : 1.0f);
    if (moved > 0.02f && std::fabs(geometric) > 0.01f) {
      const float seen = yaw / moved / geometric;
      if (seen > 0.0f && seen < 2.0f) turnGain_ += (seen - turnGain_) * kT.turnGainRate;
      turnGain_ = std::clamp(turnGain_, kT.turnGainMin, 1.5f);
    }
  }
  lastPos_ = v_.pos;
  lastFwd_ = v_.fwd;
  seen_ = true;
  return true;
}

void SideloaderDriver::Plan(GameController& gc, SceneObject* target, bool loaded) {
  if (!routes_ && gc.yard) routes_ = std::make_unique<YardRoutes>(*gc.yard, kSideloader);
  const Vec3 at = target->transform().position();
  Vec2 axis = Unit(Xz(target->transform().right()));
  // Loaded, what must stand on the mark is the box, turned against the truck as it was gripped
  // and standing where it hangs (its centre in the root's frame).
  float along = v_.spreaderLocal.z;
  if (loaded && box_) {
    along = root_->transform().inverseTransformPoint(box_->transform().position()).z;
    axis = Turn(axis, -carriedYaw_);
  }
  SideApproachTuning t;
  t.parkOffset = kT.parkOffset;
  // Carrying, the truck is slower to turn onto its line and must arrive square for the set-down:
  // it takes twice the straight.
  t.leadIn = loaded ? 2.0f * kT.leadIn : kT.leadIn;
  t.startAhead = kT.startAhead;
  // Backing up (first gear only) costs most of a level's time: the run-up beyond the lead-in is
  // kept short there.
  t.openRunUp = kT.openRunUp;
  t.reverseRunUp = kT.reverseRunUp;
  // The pose search swings the body about the point the truck turns about: about its root, the
  // nose would be planned a metre inside where it really goes on a tight arc.
  t.turnCentreAhead = -kT.turnCentreBehind;
  t.poseKeyCell = kT.poseKeyCell;
  // Standing on the line it stopped on, the truck leaves along that line (its heading is a
  // little off it; over a hundred metres beside a train that is the difference).
  const Vec2 leave = route_.empty() || glm::dot(v_.fwd, parkFwd_) < 0.995f ? v_.fwd : parkFwd_;
  SideApproach a = PlanSideApproach(routes_.get(), v_.pos, leave, Xz(at), axis, along, t);
  if (!a.ok) {
    Log::Warning("autoplay: no route beside the container; taking the straight line");
    a = PlanSideApproach(nullptr, v_.pos, v_.fwd, Xz(at), axis, along, t);
  }
  route_ = a.route;
  reverseUntil_ = a.reversePoints;
  parkPos_ = a.parkPos;
  parkFwd_ = a.parkFwd;
  progress_ = 0;
  std::string line =
      "autoplay: route to (" + std::to_string(parkPos_.x) + ", " + std::to_string(parkPos_.y) +
      ") heading (" + std::to_string(parkFwd_.x) + ", " + std::to_string(parkFwd_.y) +
      "), the box turned " + std::to_string(carriedYaw_) + " degrees on the deck, from (" +
      std::to_string(v_.pos.x) + ", " + std::to_string(v_.pos.y) + ") leaving along (" +
      std::to_string(leave.x) + ", " + std::to_string(leave.y) + "), " +
      (a.poseHeadings.empty() ? "a grid route" : "a pose route") + ":";
  for (size_t i = 0; i < route_.size(); i += 4)
    line += " " + std::to_string(int(route_[i].x)) + "," + std::to_string(int(route_[i].y));
  Log::Debug(line);
}

float SideloaderDriver::HalfLockSpeed() const {
  if (root_)
    if (auto* car = root_->GetComponent<SimpleCarController>())
      if (car->speedLimitForSteering > 1.0f) return car->speedLimitForSteering;
  return kT.steerHalfAt;
}

void SideloaderDriver::Steer(float curvature, KeyWriter& keys) {
  float maxSteer = kT.maxSteerFallback;
  if (root_) {
    if (auto* car = root_->GetComponent<SimpleCarController>())
      if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
  }
  const float v = std::fabs(v_.speed);
  const float half = HalfLockSpeed();
  const float f = v < half ? half / (half + v) : 0.5f;
  // The truck turns less than its geometry says (its fixed axles scrub): ask for as much more
  // as it has been seen to fall short.
  const float delta = std::atan(curvature * kT.wheelbase / turnGain_) / kDeg2Rad;
  const float want = std::clamp(delta / (maxSteer * f), -1.0f, 1.0f);
  saturated_ = std::fabs(want) >= 0.99f;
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

void SideloaderDriver::Speed(float target, KeyWriter& keys) {
  const float v = v_.speed;
  keys.Hold(DriveKey::kW, false);
  keys.Hold(DriveKey::kS, false);
  wantMove_ = std::fabs(target) > 0.5f;
  // A heavy truck needs more pedal the longer it lags behind: the integral of the shortfall.
  const float lag = std::fabs(target) - std::fabs(v);
  if (std::fabs(target) > 0.05f && lag > 0)
    pedalTrim_ = std::min(0.6f, pedalTrim_ + lag * kT.pedalTrimRate * lastDt_);
  else
    pedalTrim_ = std::max(0.0f, pedalTrim_ - kT.pedalTrimRate * lastDt_);
  if (target > 0.05f) {
    if (v < -0.5f) {
      keys.Hold(DriveKey::kW, true);  // rolling back: W brakes
    } else if (v < target) {
      keys.Feather(DriveKey::kW, std::clamp(0.25f + 0.12f * (target - v) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::wScale);
    } else if (v > target + 2.0f && v > 1.5f) {
      keys.Feather(DriveKey::kS, std::clamp(0.08f * (v - target), 0.0f, 1.0f), UniInput::sScale);
    }
  } else if (target < -0.05f) {
    if (v > 0.5f) {
      keys.Feather(DriveKey::kS, 0.5f, UniInput::sScale);  // still rolling on: brake first
    } else if (v > target) {
      keys.Feather(DriveKey::kS, std::clamp(0.25f + 0.12f * (v - target) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::sScale);
    } else if (v < target - 2.0f && v < -1.5f) {
      keys.Hold(DriveKey::kW, true);
    }
  } else {
    // Standing: brake against the way the truck still rolls, and let go before it would latch
    // the other way (a pedal held at rest starts that way).
    if (v > 0.8f) keys.Feather(DriveKey::kS, std::min(1.0f, 0.2f + 0.1f * v), UniInput::sScale);
    if (v < -0.8f) keys.Feather(DriveKey::kW, std::min(1.0f, 0.2f - 0.1f * v), UniInput::wScale);
  }
}

// Along the planned route; arrived, on to `arrived`; stuck, what it ran into is remembered and it
// backs away to plan again.
void SideloaderDriver::DriveOn(float dt, KeyWriter& keys, Phase arrived, const char* stuckNote) {
  switch (Follow(dt, keys)) {
    case Progress::kArrived:
      Enter(arrived);
      break;
    case Progress::kStuck:
      Log::Debug(stuckNote);
      LearnObstacle(progress_ >= reverseUntil_);
      unstickFrom_ = v_.pos;
      Enter(Phase::kUnstick);
      break;
    case Progress::kGoing:
      break;
  }
}

SideloaderDriver::Progress SideloaderDriver::Follow(float dt, KeyWriter& keys) {
  if (route_.size() < 2) return Progress::kArrived;
  // Asked to move and standing still: the truck is against something.
  if (std::fabs(v_.speed) < 0.3f && wantMove_)
    stuckTime_ += dt;
  else
    stuckTime_ = 0;
  if (stuckTime_ > kT.stuckSeconds) {
    stuckTime_ = 0;
    return Progress::kStuck;
  }
  const Vec2 ref = v_.pos - v_.fwd * kT.turnCentreBehind;
  if (progress_ < reverseUntil_) return Reverse(keys, ref);
  // Progress: the nearest point from here on, within a short window.
  float bestD = 1e30f;
  size_t bestI = progress_;
  for (size_t i = progress_; i < route_.size() && i < progress_ + 12; ++i) {
    const float d = glm::length(route_[i] - ref);
    if (d < bestD) bestD = d, bestI = i;
  }
  progress_ = bestI;
  const float v = std::fabs(v_.speed);
  const float look = kT.lookAheadMin + kT.lookAheadPerKmh * v;
  Vec2 aim = route_.back();
  for (size_t i = progress_; i < route_.size(); ++i)
    if (glm::length(route_[i] - ref) >= look) {
      aim = route_[i];
      break;
    }
  // Past the last point, aim along the final line beyond it, so the heading holds.
  const Vec2 endDir = Unit(route_.back() - route_[route_.size() - 2]);
  const float toEnd = glm::dot(route_.back() - v_.pos, endDir);
  if (glm::length(aim - ref) < look) aim = route_.back() + endDir * look;
  const Vec2 d = aim - ref;
  const float lat = glm::dot(d, v_.right);
  float curvature = 2.0f * lat / std::max(1.0f, glm::dot(d, d));
  // On the final straight, hold the line itself: its side offset and heading, so that the truck
  // stands on it to the decimetre (pure pursuit alone settles too slowly for a long truck).
  const Vec2 lineDir = parkFwd_;
  const float alongLine = glm::dot(parkPos_ - v_.pos, lineDir);
  if (alongLine < kT.leadIn + 5.0f && glm::dot(v_.fwd, lineDir) > 0.9f) {
    const float off = glm::dot(parkPos_ - v_.pos, RightOf(lineDir));  // + : the line is right
    const float headingErr = AngleRight(v_.fwd, lineDir) * kDeg2Rad;
    curvature = kT.lineOffsetGain * off + kT.lineHeadingGain * headingErr;
  }
  Steer(curvature, keys);

  // Speed: the curve ahead, and stopping at the end.
  float remaining = toEnd;
  if (progress_ + 2 < route_.size()) {
    remaining = 0;
    for (size_t i = progress_; i + 1 < route_.size(); ++i)
      remaining += glm::length(route_[i + 1] - route_[i]);
  }
  // The taper and the lead-in beside the box are taken slowly: the nose swings out wide.
  float target = progress_ + kT.slowPoints >= route_.size() ? kT.besideStacks : kT.cruise;
  const float curveLimit = std::sqrt(kT.lateralAccel / std::max(1e-3f, std::fabs(curvature)));
  target = std::min(target, curveLimit * kMsToKmh);
  target =
      std::min(target, std::sqrt(2.0f * kT.decel * std::max(0.0f, remaining - 8.0f)) * kMsToKmh +
                           kT.approach);
  // ... and the bends further on, slowed for in time: the pursuit's own curvature only shows a
  // bend once the truck is in it, too late for a heavy truck at cruising speed.
  target = std::min(target, CornerLimit());
  if (saturated_) target = std::min(target, kT.fullLockSpeed);
  Speed(target, keys);
  return progress_ + 2 >= route_.size() && toEnd < 8.0f ? Progress::kArrived : Progress::kGoing;
}

float SideloaderDriver::CornerLimit() const {
  float limit = 1e9f;
  float ahead = 0;
  const size_t w = kT.cornerWindow;
  for (size_t i = progress_ + 1; i + w < route_.size() && ahead < kT.cornerSight; ++i) {
    ahead += glm::length(route_[i] - route_[i - 1]);
    if (i < w) continue;
    // The heading change over the points either side, per metre of the route there.
    const Vec2 in = route_[i] - route_[i - w], out = route_[i + w] - route_[i];
    const float run = glm::length(in) + glm::length(out);
    if (run < 1.0f) continue;
    const float turn = std::fabs(AngleRight(Unit(in), Unit(out))) * kDeg2Rad;
    const float curvature = turn / (0.5f * run);
    if (curvature < 1e-3f) continue;
    const float v = std::sqrt(kT.lateralAccel / curvature);  // m/s in the bend
    limit = std::min(limit, std::sqrt(v * v + 2.0f * kT.decel * ahead) * kMsToKmh);
  }
  return limit;
}

SideloaderDriver::Progress SideloaderDriver::Reverse(KeyWriter& keys, Vec2 ref) {
  // Backing up: the fixed axles lead, and a wheel turned right sends them to the right, so the
  // pursuit's rule is the forward one with the aim taken behind.
  float bestD = 1e30f;
  size_t bestI = progress_;
  for (size_t i = progress_; i <= reverseUntil_ && i < progress_ + 12; ++i) {
    const float d = glm::length(route_[i] - ref);
    if (d < bestD) bestD = d, bestI = i;
  }
  progress_ = bestI;
  const Vec2 end = route_[reverseUntil_];
  Vec2 aim = end;
  for (size_t i = progress_; i <= reverseUntil_; ++i)
    if (glm::length(route_[i] - ref) >= kT.reverseLookAhead) {
      aim = route_[i];
      break;
    }
  const float toEnd = glm::dot(end - ref, -v_.fwd);
  const Vec2 d = aim - ref;
  if (glm::length(d) > 1.0f)
    Steer(2.0f * glm::dot(d, v_.right) / glm::dot(d, d), keys);
  else
    Steer(0, keys);
  if (toEnd < 0.5f) {
    Speed(0, keys);
    if (std::fabs(v_.speed) < kT.settleSpeed) progress_ = reverseUntil_;
    return Progress::kGoing;
  }
  Speed(-std::min(kT.reverseSpeed, std::sqrt(2.0f * kT.decel * toEnd) * kMsToKmh + 0.5f), keys);
  return Progress::kGoing;
}

void SideloaderDriver::LearnObstacle(bool forward) {
  if (!routes_) return;
  // The truck stands against it with the end it was driving toward (not the way it last moved:
  // it bounces back off what it hit).
  const Vec2 way = forward ? v_.fwd : -v_.fwd;
  const Vec2 end = v_.pos + way * kT.halfLength;
  routes_->BlockContact(end + way * kT.contactRadius, kT.contactRadius);
  Log::Debug("autoplay: an obstacle at (" + std::to_string(end.x) + ", " + std::to_string(end.y) +
             ") is kept out of the next routes");
}

bool SideloaderDriver::Square() const {
  const float off = AngleRight(v_.fwd, parkFwd_);
  if (std::fabs(off) <= kT.squareDegrees) return true;
  Log::Debug("autoplay: stopped " + std::to_string(off) +
             " degrees off the line; approaching again");
  return false;
}

bool SideloaderDriver::DriftedAlong(Vec3 at, Vec3 from) const {
  return std::fabs(glm::dot(Xz(at) - Xz(from), v_.fwd)) > kT.realignAlong;
}

bool SideloaderDriver::Creep(Vec3 at, Vec3 from, KeyWriter& keys) {
  const float e = glm::dot(Xz(at) - Xz(from), v_.fwd);
  // Keep the heading of the final line while creeping.
  const float lat = glm::dot(parkPos_ - v_.pos, v_.right);
  const float headingErr = AngleRight(v_.fwd, parkFwd_) * kDeg2Rad;
  const float dir = e >= 0 ? 1.0f : -1.0f;
  Steer(dir * (headingErr * 0.15f + lat * 0.02f), keys);
  if (std::fabs(e) < kT.alongTolerance) {
    Speed(0, keys);
    return std::fabs(v_.speed) < kT.settleSpeed;
  }
  const float target = std::clamp(std::fabs(e) * 2.5f, 0.4f, kT.approach) * dir;
  Speed(target, keys);
  return false;
}

void SideloaderDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  if (!Look(gc, dt)) return;
  lastDt_ = dt;
  phaseTime_ += dt;
  logTime_ += dt;
  if (logTime_ >= 1.0f) {
    logTime_ = 0;
    char line[240];
    std::snprintf(line, sizeof line,
                  "autoplay: %s at (%.2f, %.2f) facing (%.3f, %.3f), %.1f km/h, spreader (%.2f, "
                  "%.2f, %.2f), keys W%.2f S%.2f A%.2f D%.2f, turning %.2f of the geometry's",
                  PhaseName(phase_), v_.pos.x, v_.pos.y, v_.fwd.x, v_.fwd.y, v_.speed,
                  v_.spreaderLocal.x, v_.spreaderLocal.y, v_.spreaderLocal.z, UniInput::wScale,
                  UniInput::sScale, UniInput::aScale, UniInput::dScale, turnGain_);
    Log::Debug(line);
  }
  SideloaderTruckController* sl = gc.sideloaderTruckScript.get();
  SceneObject* pointerAt = sl && sl->lookAtScript ? sl->lookAtScript->path.get() : nullptr;
  const bool bell = gc.bellRinged;
  const bool lampGreen =
      gc.attachButton && gc.attachButton->lightImage && gc.attachButton->lightImage->color.y > 0.5f;
  // Watches a value for progress; true once it has stood still for stallSeconds.
  auto stalled = [&](float value) {
    if (std::fabs(value - watchValue_) > 0.002f) {
      watchValue_ = value;
      stallTime_ = 0;
    } else {
      stallTime_ += dt;
    }
    return stallTime_ > kT.stallSeconds;
  };
  auto motors = [&](DriveKey key, float strength, float scale) {
    keys.Feather(key, strength, scale);
  };
  auto stopArms = [&] {
    for (DriveKey k : {DriveKey::kQ, DriveKey::kE, DriveKey::kZ, DriveKey::kX}) keys.Hold(k, false);
  };
  auto retry = [&] {
    if (++attempts_ >= kT.maxAttempts) {
      Log::Warning("autoplay: the sideloader gives up after " + std::to_string(attempts_) +
                   " attempts");
      Enter(Phase::kDone);
    } else {
      Enter(Phase::kBackOff);
    }
  };

  switch (phase_) {
    case Phase::kWaitForControl: {
      stopArms();
      Speed(0, keys);
      const SimpleCarController* car = gc.vehicles[kSideloader].driving.get();
      if ((!car || car->controlled) && phaseTime_ > 0.5f) {
        restHeight_ = v_.spreaderLocal.y;
        Enter(Phase::kPlanPickUp);
      }
      break;
    }
    case Phase::kPlanPickUp:
      // Off the trailer, the pointer aims at the sideloader itself until the box is gripped.
      box_ = step_.from == PickUpFrom::kTrailer ? TrailerBox(gc) : pointerAt;
      target_ = step_.to == SetDownAt::kTrailer ? TrailerPivot(gc) : gc.target4.get();
      if (!box_ || !target_) {
        Speed(0, keys);
        break;
      }
      if (BesideAlready(box_.get())) {
        Enter(Phase::kAlignPickUp);
        break;
      }
      Plan(gc, box_.get(), false);
      Enter(Phase::kDriveToPickUp);
      break;
    case Phase::kDriveToPickUp:
      DriveOn(dt, keys, Phase::kAlignPickUp,
              "autoplay: the sideloader is stuck; backing away to plan again");
      break;
    case Phase::kAlignPickUp:
      if (Creep(box_->transform().position(), v_.spreader, keys)) Enter(Phase::kSlideOut);
      break;
    case Phase::kSlideOut: {
      Speed(0, keys);
      Steer(0, keys);
      if (phaseTime_ <= dt && !Square()) {
        retry();
        break;
      }
      if (DriftedAlong(box_->transform().position(), v_.spreader)) {
        Enter(Phase::kAlignPickUp);
        break;
      }
      const float err = glm::dot(Xz(box_->transform().position()) - Xz(v_.spreader), v_.right);
      keys.Hold(DriveKey::kE, false);
      // Over a box on a second tier the spreader must first rise clear of its roof.
      const float roof = box_->transform().position().y + kT.boxHalfHeight;
      const float underside =
          sl && sl->SLSpreaderTrans ? sl->SLSpreaderTrans->transform().position().y : v_.spreader.y;
      if (underside < roof + kT.roofClearance && err > kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        motors(DriveKey::kZ, StrengthFor(roof + kT.roofClearance + 0.1f - underside),
               UniInput::zScale);
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      if (UniInput::zScale > 0) break;
      if (err > kT.acrossTolerance) {
        motors(DriveKey::kQ, StrengthFor(err), UniInput::qScale);
        if (stalled(v_.spreaderLocal.x)) {
          Log::Debug("autoplay: the arms do not reach the container, " + std::to_string(err) +
                     " m short");
          retry();
        }
      } else if (err < -kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0) motors(DriveKey::kE, StrengthFor(-err), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0 && UniInput::eScale <= 0) Enter(Phase::kLower);
      }
      break;
    }
    case Phase::kLower:
      Speed(0, keys);
      keys.Hold(DriveKey::kZ, false);
      if (!bell && DriftedAlong(box_->transform().position(), v_.spreader)) {
        keys.Hold(DriveKey::kX, false);
        Enter(Phase::kAlignPickUp);
        break;
      }
      if (bell) {
        keys.Hold(DriveKey::kX, false);
        Enter(Phase::kGrip);
      } else {
        motors(DriveKey::kX, 0.6f, UniInput::xScale);
        if (stalled(v_.spreaderLocal.y)) {
          char line[200];
          const SprTrailerTrigger* body = sl ? sl->coupling.body.get() : nullptr;
          std::snprintf(line, sizeof line,
                        "autoplay: the spreader is down and the grip does not hold: spreader at "
                        "height %.2f, the container's roof %.2f; over a trailer %d, a place %d",
                        v_.spreader.y, box_->transform().position().y + kT.boxHalfHeight,
                        body && body->colliderInTrailer, body && body->inContainerDestination);
          Log::Debug(line);
          retry();
        }
      }
      break;
    case Phase::kGrip:
      Speed(0, keys);
      stopArms();
      if (pointerAt == target_.get() || lampGreen || Carrying(gc)) {
        watchValue_ = box_->transform().position().y;
        Enter(Phase::kLift);
        watchValue_ = box_->transform().position().y;
      } else if (phaseTime_ > kT.gripWaitSeconds * 3) {
        retry();
      } else if (std::fmod(phaseTime_, kT.gripWaitSeconds) < dt) {
        keys.Tap(DriveKey::kT);
      }
      break;
    case Phase::kLift: {
      Speed(0, keys);
      keys.Hold(DriveKey::kX, false);
      const float up = restHeight_ + 0.05f - v_.spreaderLocal.y;
      if (up > 0) {
        motors(DriveKey::kZ, StrengthFor(up + 0.1f), UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
        if (UniInput::zScale <= 0) {
          const Vec3 local = root_->transform().inverseTransformPoint(box_->transform().position());
          carriedYaw_ = AngleRight(v_.fwd, Unit(Xz(box_->transform().right())));
          if (carriedYaw_ > 90) carriedYaw_ -= 180;
          if (carriedYaw_ < -90) carriedYaw_ += 180;
          // The box rose with the spreader: it is carried.
          if (local.y > 0.5f)
            Enter(Phase::kSlideIn);
          else
            retry();
        }
      }
      break;
    }
    case Phase::kSlideIn:
      Speed(0, keys);
      keys.Hold(DriveKey::kQ, false);
      if (v_.spreaderLocal.x > 0.02f && !stalled(v_.spreaderLocal.x)) {
        motors(DriveKey::kE, StrengthFor(v_.spreaderLocal.x + 0.2f), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kE, false);
        if (UniInput::eScale <= 0) Enter(Phase::kPlanSetDown);
      }
      break;
    case Phase::kPlanSetDown:
      Speed(0, keys);
      if (step_.to == SetDownAt::kTrailer)
        target_ = TrailerPivot(gc);
      else if (gc.target4)
        target_ = gc.target4;
      if (!target_) break;
      Plan(gc, target_.get(), true);
      Enter(Phase::kDriveToSetDown);
      break;
    case Phase::kDriveToSetDown:
      DriveOn(dt, keys, Phase::kAlignSetDown,
              "autoplay: the sideloader is stuck with its load; backing away");
      break;
    case Phase::kUnstick: {
      stopArms();
      Steer(0, keys);
      const bool loaded = Carrying(gc);
      if (glm::length(v_.pos - unstickFrom_) < kT.unstickBack && phaseTime_ < 8.0f) {
        Speed(-3.0f, keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          if (++attempts_ >= kT.maxAttempts * 2) {
            Enter(Phase::kDone);
            break;
          }
          Enter(loaded ? Phase::kPlanSetDown : Phase::kPlanPickUp);
        }
      }
      break;
    }
    case Phase::kAlignSetDown:
      if (Creep(target_->transform().position(), box_->transform().position(), keys))
        Enter(Phase::kSlideOutLoaded);
      break;
    case Phase::kSlideOutLoaded: {
      Speed(0, keys);
      Steer(0, keys);
      if (phaseTime_ <= dt && !Square()) {
        retry();
        break;
      }
      const float err = glm::dot(
          Xz(target_->transform().position()) - Xz(box_->transform().position()), v_.right);
      keys.Hold(DriveKey::kE, false);
      // Onto a box (a second tier, a wagon), the carried box first rises clear of its roof; at
      // the top of the lift and still not clear, this is no stop to set down from.
      const float over = box_->transform().position().y - target_->transform().position().y;
      if (over < kT.loadedClearance && err > kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        motors(DriveKey::kZ, StrengthFor(kT.loadedClearance + 0.1f - over), UniInput::zScale);
        if (stalled(v_.spreaderLocal.y)) {
          Log::Debug("autoplay: the lift is at its top and the container not clear of the place");
          retry();
        }
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      if (UniInput::zScale > 0) break;
      if (err > kT.acrossTolerance) {
        motors(DriveKey::kQ, StrengthFor(err), UniInput::qScale);
        if (stalled(v_.spreaderLocal.x)) retry();
      } else if (err < -kT.acrossTolerance) {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0) motors(DriveKey::kE, StrengthFor(-err), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kQ, false);
        if (UniInput::qScale <= 0 && UniInput::eScale <= 0) Enter(Phase::kLowerLoaded);
      }
      break;
    }
    case Phase::kLowerLoaded: {
      Speed(0, keys);
      keys.Hold(DriveKey::kZ, false);
      const float above = box_->transform().position().y - target_->transform().position().y;
      if (above > 0.03f && !stalled(box_->transform().position().y)) {
        motors(DriveKey::kX, std::clamp(StrengthFor(above), 0.25f, 0.8f), UniInput::xScale);
      } else {
        keys.Hold(DriveKey::kX, false);
        if (UniInput::xScale <= 0) Enter(Phase::kRelease);
      }
      break;
    }
    case Phase::kRelease:
      Speed(0, keys);
      stopArms();
      if (std::fabs(v_.speed) < 1.0f && std::fmod(phaseTime_, kT.gripWaitSeconds) < dt)
        keys.Tap(DriveKey::kT);
      if (!Carrying(gc) || phaseTime_ > kT.gripWaitSeconds * 4)
        Enter(step_.to == SetDownAt::kTrailer ? Phase::kStowArms : Phase::kClear);
      break;
    case Phase::kStowArms: {
      // Off the box's roof first, then in over the deck and down to the rest height.
      Speed(0, keys);
      Steer(0, keys);
      if (Carrying(gc)) {
        // Still holding it (T came while the truck rolled): let go again.
        if (std::fmod(phaseTime_, kT.gripWaitSeconds) < dt) keys.Tap(DriveKey::kT);
        break;
      }
      if (phaseTime_ < 1.0f) {
        keys.Hold(DriveKey::kX, false);
        motors(DriveKey::kZ, 0.5f, UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
      }
      if (v_.spreaderLocal.x > 0.02f && !stalled(v_.spreaderLocal.x)) {
        motors(DriveKey::kE, StrengthFor(v_.spreaderLocal.x + 0.2f), UniInput::eScale);
        break;
      }
      keys.Hold(DriveKey::kE, false);
      if (UniInput::eScale > 0 || UniInput::zScale > 0) break;
      if (v_.spreaderLocal.y > restHeight_ + 0.05f) {
        motors(DriveKey::kX, StrengthFor(v_.spreaderLocal.y - restHeight_), UniInput::xScale);
        break;
      }
      keys.Hold(DriveKey::kX, false);
      if (UniInput::xScale > 0) break;
      const Vec3 seat = target_->transform().position();
      const float off = box_ ? glm::length(box_->transform().position() - seat) : 1e9f;
      if (off > kT.seatedTolerance) {
        Log::Warning("autoplay: the container was let go " + std::to_string(off) +
                     " m off the trailer's seat");
        Enter(Phase::kClear);
        break;
      }
      Enter(Phase::kCloseUp);
      break;
    }
    case Phase::kCloseUp: {
      stopArms();
      SceneObject* tractor = gc.vehicles[kPortTruck].obj.get();
      const Vec2 to = tractor ? Xz(tractor->transform().position()) - v_.pos : Vec2(0.0f);
      const float along = glm::dot(to, v_.fwd);
      const float across = glm::dot(to, v_.right);
      // Along its line the truck can only close the along part of the gap.
      const float need =
          std::sqrt(std::max(0.0f, kT.switchReach * kT.switchReach - across * across));
      const float gap = std::fabs(along) - need;
      Steer(AngleRight(v_.fwd, parkFwd_) * kDeg2Rad * (along >= 0 ? 0.15f : -0.15f), keys);
      if (gap > 0.2f && phaseTime_ < 20.0f) {
        Speed((along >= 0 ? 1.0f : -1.0f) * std::clamp(gap, 0.5f, kT.closeUpSpeed), keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          Log::Debug("autoplay: the container is on the trailer, the sideloader " +
                     std::to_string(glm::length(to)) + " m from the truck");
          stepDone_ = true;
          Enter(Phase::kDone);
        }
      }
      break;
    }
    case Phase::kClear:
      Speed(0, keys);
      stopArms();
      // A short lift takes the spreader off the box's roof; the level end follows on its own.
      if (phaseTime_ < 1.0f) motors(DriveKey::kZ, 0.4f, UniInput::zScale);
      if (phaseTime_ > kT.endWaitSeconds) {
        Log::Warning("autoplay: the container is down, but the level has not ended");
        Enter(Phase::kDone);
      }
      break;
    case Phase::kBackOff: {
      stopArms();
      // Arms in and up first, then back along the line and approach again.
      if (v_.spreaderLocal.y < restHeight_ - 0.02f) {
        motors(DriveKey::kZ, 0.8f, UniInput::zScale);
        Speed(0, keys);
        break;
      }
      const bool loaded = Carrying(gc);
      if (!loaded && v_.spreaderLocal.x > 0.05f) {
        motors(DriveKey::kE, 0.8f, UniInput::eScale);
        Speed(0, keys);
        break;
      }
      const float back = glm::dot(parkPos_ - v_.pos, parkFwd_);
      Steer(0, keys);
      if (back < kT.leadIn * 0.6f) {
        Speed(-3.0f, keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          route_.clear();
          route_.push_back(v_.pos);
          for (float s = back - 5.0f; s > 0; s -= 5.0f) route_.push_back(parkPos_ - parkFwd_ * s);
          route_.push_back(parkPos_);
          progress_ = 0;
          reverseUntil_ = 0;
          Enter(loaded ? Phase::kDriveToSetDown : Phase::kDriveToPickUp);
        }
      }
      break;
    }
    case Phase::kDone:
      Speed(0, keys);
      stopArms();
      keys.Hold(DriveKey::kA, false);
      keys.Hold(DriveKey::kD, false);
      break;
  }
}

std::unique_ptr<MachineDriver> MakeSideloaderDriver(const AutoplayLevel&,
                                                    const AutoplayStep& step) {
  return std::make_unique<SideloaderDriver>(step);
}

}  // namespace qs
