#include "game/autoplay/reachstacker_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/ui_image.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

namespace {

// How the driver handles the machine: 72 t on a fixed front axle, steering with the rear one.
struct Tuning {
  float reach = 6.8f;          // root to the spreader's mark: the nose 1.2 m clear of the box
  float halfWidth = 3.4f;      // for the yard routes: half the width, and the nose and tail
                               // swinging out in a turn
  float turnHalfWidth = 2.2f;  // ... and for the final turn, taken slowly
  // The quarter turn onto the final straight, widest first (full lock at rest: 6 m).
  std::array<float, 4> turnRadii{11.0f, 9.5f, 8.5f, 7.5f};
  float stackStraight = 4.0f;  // the straight before a stack, where the lane allows
  float openStraight = 14.0f;  // ... and before a place on open ground
  float laneRun = 14.0f;       // the lane straight before the turn
  float cruise = 24.0f;        // km/h on the yard route
  float turnSpeed = 6.0f;      // km/h at most through the final turn, and every bend
  float bendLook = 18.0f;      // metres ahead looked at for a bend
  float decel = 1.0f;          // m/s^2 planned for the stop
  float lookAheadMin = 4.5f, lookAheadPerKmh = 0.3f;
  float wheelbase = 6.0f;
  float maxSteerFallback = 45.0f;
  float stopTolerance = 0.25f;   // metres of the final straight left when stopping
  float hover = 1.3f;            // the spawn pivot over its mark before coming down
  float boomTolerance = 0.08f;   // metres, height and reach of the pivot
  float alongTolerance = 0.04f;  // metres, the pivot over its mark while lowering
  float liftClear = 1.0f;        // lifted this far off the stack before backing out
  float stallSeconds = 0.8f;
  float stuckSeconds = 2.5f;
  float raiseOnRetry = 1.5f;
  float unstickBack = 5.0f;  // metres backed off something run into
  int maxAttempts = 4;
  float endWaitSeconds = 8.0f;
};
const Tuning kT{};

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
SceneObject* FindDescendant(SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (SceneObject* f = FindDescendant(&c->gameObject(), name)) return f;
  }
  return nullptr;
}
// Key strength to close a gap of `e` metres without running on past it.
float StrengthFor(float e, float full) {
  return std::clamp(std::fabs(e) / full, 0.15f, 1.0f);
}

// A quarter turn that starts heading `h` and ends at `e` heading `f`, from its start; points
// for the front axle.
std::vector<Vec2> QuarterTurn(Vec2 e, Vec2 f, Vec2 h, float r) {
  const Vec2 centre = e - h * r;
  std::vector<Vec2> arc;
  for (int i = 0; i <= 12; ++i) {
    const float a = float(i) / 12.0f * 1.5707963f;
    arc.push_back(centre - f * (r * std::cos(a)) + h * (r * std::sin(a)));
  }
  return arc;
}

const char* PhaseName(ReachstackerDriver::Phase p) {
  using P = ReachstackerDriver::Phase;
  switch (p) {
    case P::kWait:
      return "wait for control";
    case P::kPlan:
      return "plan";
    case P::kDrive:
      return "drive up square to the mark";
    case P::kReach:
      return "reach over the mark";
    case P::kLower:
      return "lower";
    case P::kGrip:
      return "grip";
    case P::kLift:
      return "lift";
    case P::kBackOut:
      return "back out into the lane";
    case P::kRelease:
      return "release";
    case P::kClear:
      return "wait for the level end";
    case P::kRetry:
      return "raise to try again";
    case P::kUnstick:
      return "back away from an obstacle";
    case P::kReorient:
      return "back round toward the route";
    case P::kDone:
      return "done";
  }
  return "?";
}

}  // namespace

ReachstackerDriver::ReachstackerDriver(const AutoplayStep& step) : step_(step) {}
ReachstackerDriver::~ReachstackerDriver() = default;

std::string ReachstackerDriver::status() const {
  std::string s = PhaseName(phase_);
  if (phase_ == Phase::kDrive || phase_ == Phase::kReach || phase_ == Phase::kLower)
    s += loaded_ ? " (set down)" : " (pick up)";
  if (attempts_ > 0) s += " (attempt " + std::to_string(attempts_ + 1) + ")";
  return s;
}

void ReachstackerDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0;
  stallTime_ = 0;
  stuckTime_ = 0;
  watchValue_ = 1e9f;
}

bool ReachstackerDriver::Look(GameController& gc, float dt) {
  root_ = gc.vehicles[kReachstacker].obj;
  if (!root_) return false;
  if (!pivot_) pivot_ = FindDescendant(root_.get(), "SpawnPivot");
  if (!boom_) boom_ = FindDescendant(root_.get(), "Boom");
  if (!head_) head_ = FindDescendant(root_.get(), "SpreaderHead");
  if (!pivot_ || !boom_ || !head_) return false;
  const Transform& t = root_->transform();
  v_.pos = Xz(t.position());
  v_.y = t.position().y;
  v_.fwd = Unit(Xz(t.forward()));
  v_.pivot = pivot_->transform().position();
  v_.pivotLocal = t.inverseTransformPoint(v_.pivot);
  const Vec3 tip = t.inverseTransformPoint(head_->transform().position()) -
                   t.inverseTransformPoint(boom_->transform().position());
  v_.drift = tip.z > 0.5f ? tip.y / tip.z : 0.0f;
  const float along = seen_ && dt > 0 ? glm::dot(v_.pos - lastPos_, v_.fwd) / dt : 0.0f;
  if (along < -0.05f) backwards_ = true;
  if (along > 0.05f) backwards_ = false;
  const float shown = std::fabs(GameController::vehicleSpeed);
  v_.speed = backwards_ ? -shown : shown;
  lastPos_ = v_.pos;
  if (!seen_)
    if (auto* car = root_->GetComponent<SimpleCarController>())
      for (const AxleInfo& a : car->axleInfos)
        if (!a.steering && a.leftWheel)
          frontAxle_ = t.inverseTransformPoint(a.leftWheel->transform().position()).z;
  seen_ = true;
  return true;
}

bool ReachstackerDriver::Loaded() const {
  return loaded_;
}

SceneObject* ReachstackerDriver::FindPickUp(GameController& gc) const {
  if (step_.from != PickUpFrom::kLoose) return gc.target1.get();
  // The loose box stands alone on the spawn pad, the one box inside it.
  SceneObject* pad = gc.portalCraneSpawnLocation.get();
  auto* col = pad ? pad->GetComponent<BoxCollider>() : nullptr;
  if (!col) return nullptr;
  const Bounds b = col->bounds();
  for (ConfigurableJoint* j : pad->scene().FindObjectsOfType<ConfigurableJoint>()) {
    const Vec3 p = j->transform().position();
    if (p.x > b.min.x - 1 && p.x < b.max.x + 1 && p.z > b.min.z - 1 && p.z < b.max.z + 1)
      return &j->gameObject();
  }
  return nullptr;
}

SceneObject* ReachstackerDriver::FindSetDown(GameController& gc) const {
  return step_.to == SetDownAt::kDropPlace ? gc.portalCraneDrop.get() : gc.target2.get();
}

void ReachstackerDriver::Plan(GameController& gc, SceneObject* mark) {
  if (!routes_ && gc.yard) {
    RouteTuning rt;
    rt.halfWidth = kT.halfWidth;
    routes_ = std::make_unique<YardRoutes>(*gc.yard, kReachstacker, rt);
    // The turns are checked against the machine's own half width: the routes keep a wider
    // berth, which the lanes beside the stacks do not leave for a turn.
    rt.halfWidth = kT.turnHalfWidth;
    rt.hardMargin = 0.2f;
    turnRoom_ = std::make_unique<YardRoutes>(*gc.yard, kReachstacker, rt);
  }
  mark_ = mark;
  const Vec2 at = Xz(mark->transform().position());
  // A box's length runs along its own x: the machine faces along its z.
  const Vec2 across = Unit(Xz(mark->transform().forward()));
  const bool stack = (!loaded_ && step_.from == PickUpFrom::kMarkedInArea) ||
                     (loaded_ && step_.to == SetDownAt::kDestinationInArea);
  // Face the box from the side with room: beside a reach line that is the lane.
  Vec2 f = across;
  {
    float best = -1e9f;
    for (float s : {1.0f, -1.0f}) {
      const Vec2 c = across * s;
      const Vec2 stand = at - c * kT.reach;
      float room = routes_ ? routes_->Clearance(stand - c * 4.0f) : 0.0f;
      if (!stack) room = -glm::length(stand - v_.pos);
      if (room > best) best = room, f = c;
    }
  }
  const Vec2 stand = at - f * kT.reach;
  const Vec2 side = RightOf(f);
  const Vec2 g = glm::dot(side, stand - v_.pos) >= 0 ? side : -side;
  const Vec2 end = stand + f * frontAxle_;
  // The widest turn and longest straight the room allows; the machine takes a turn only as
  // fast as its steering can lock for it.
  std::vector<Vec2> arc;
  float radius = kT.turnRadii[0];
  for (float ls : {stack ? kT.stackStraight : kT.openStraight, 2.0f}) {
    bool found = false;
    for (float r : kT.turnRadii) {
      arc = QuarterTurn(end - f * ls, f, g, r);
      radius = r;
      if (ArcFree(arc, f)) {
        found = true;
        break;
      }
    }
    if (found) break;
  }
  turnSpeed_ = TurnSpeedFor(radius);
  const Vec2 a = arc.front();
  const Vec2 laneStart = a - g * kT.laneRun;
  const Vec2 front = v_.pos + v_.fwd * frontAxle_;
  route_.clear();
  route_.push_back(front);
  // Backed out into the lane, it first goes on ahead.
  const Vec2 from = loaded_ ? front + v_.fwd * 8.0f : front;
  if (loaded_) route_.push_back(from);
  std::vector<Vec2> yard;
  if (routes_) yard = routes_->Plan(from, laneStart);
  for (const Vec2& p : yard) route_.push_back(p);
  for (float s = kT.laneRun - 2.0f; s > 0.5f; s -= 2.0f) route_.push_back(a - g * s);
  arcStart_ = route_.size();
  for (const Vec2& p : arc) route_.push_back(p);
  for (float s = 1.0f; s < glm::length(end - arc.back()); s += 1.0f)
    route_.push_back(arc.back() + f * s);
  route_.push_back(end);
  progress_ = 0;
  standPos_ = stand;
  standFwd_ = f;
  // Backing out: straight back, then a turn into the lane toward where the box goes next.
  exitArc_.clear();
  SceneObject* next = loaded_ ? nullptr : FindSetDown(gc);
  float bestLength = 1e30f;
  for (float sign : {1.0f, -1.0f}) {
    const Vec2 h = g * sign;
    for (float r : kT.turnRadii) {
      std::vector<Vec2> out = QuarterTurn(end - f * 2.0f, f, h, r);
      if (!ArcFree(out, f)) continue;
      float length = 0.0f;
      if (next && routes_) {
        const std::vector<Vec2> on =
            routes_->Plan(out.front() + h * 8.0f, Xz(next->transform().position()));
        for (size_t k = 1; k < on.size(); ++k) length += glm::length(on[k] - on[k - 1]);
        if (on.empty()) length = 1e29f;
      }
      if (length < bestLength) {
        bestLength = length;
        exitArc_.assign({end});
        for (auto it = out.rbegin(); it != out.rend(); ++it) exitArc_.push_back(*it);
        exitArc_.push_back(out.front() - h * 3.0f);
        exitSpeed_ = TurnSpeedFor(r);
      }
      break;
    }
  }
  char line[200];
  std::snprintf(line, sizeof line,
                "autoplay: reachstacker route of %zu points to stand at (%.2f, %.2f) facing "
                "(%.2f, %.2f), turning in from (%.2f, %.2f)",
                route_.size(), stand.x, stand.y, f.x, f.y, a.x, a.y);
  Log::Debug(line);
  std::string pts = "autoplay: route:";
  for (const Vec2& p : route_)
    pts += " " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y));
  Log::Debug(pts);
}

bool ReachstackerDriver::ArcFree(const std::vector<Vec2>& arc, Vec2 f) const {
  if (!turnRoom_) return true;
  for (size_t i = 0; i < arc.size(); ++i) {
    // The machine's middle, behind the front axle along its heading there.
    const Vec2 heading = i + 1 < arc.size() ? Unit(arc[i + 1] - arc[i]) : f;
    if (turnRoom_->Blocked(arc[i] - heading * frontAxle_)) return false;
  }
  return true;
}

// The speed at which the steering still locks far enough for a turn of radius r: the lock falls
// off with speed as half / (half + v).
float ReachstackerDriver::TurnSpeedFor(float r) const {
  float maxSteer = kT.maxSteerFallback, half = 10.0f;
  if (auto* car = root_ ? root_->GetComponent<SimpleCarController>() : nullptr) {
    if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
    if (car->speedLimitForSteering > 1.0f) half = car->speedLimitForSteering;
  }
  const float need = std::atan(kT.wheelbase / r) / kDeg2Rad / maxSteer;
  if (need >= 1.0f) return 1.0f;
  return std::clamp(0.9f * half * (1.0f / need - 1.0f), 1.0f, kT.turnSpeed);
}

void ReachstackerDriver::Steer(float curvature, bool reverse, KeyWriter& keys) {
  float maxSteer = kT.maxSteerFallback, half = 10.0f;
  if (auto* car = root_ ? root_->GetComponent<SimpleCarController>() : nullptr) {
    if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
    if (car->speedLimitForSteering > 1.0f) half = car->speedLimitForSteering;
  }
  const float v = std::fabs(v_.speed);
  const float f = v < half ? half / (half + v) : 0.5f;
  const float delta = std::atan(curvature * kT.wheelbase) / kDeg2Rad;
  float want = std::clamp(delta / (maxSteer * f), -1.0f, 1.0f);
  if (reverse) want = -want;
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

void ReachstackerDriver::Speed(float target, KeyWriter& keys) {
  const float v = v_.speed;
  keys.Hold(DriveKey::kW, false);
  keys.Hold(DriveKey::kS, false);
  const float lag = std::fabs(target) - std::fabs(v);
  if (std::fabs(target) > 0.05f && lag > 0)
    pedalTrim_ = std::min(0.6f, pedalTrim_ + lag * 0.15f * lastDt_);
  else
    pedalTrim_ = std::max(0.0f, pedalTrim_ - 0.15f * lastDt_);
  if (target > 0.05f) {
    if (v < -0.5f)
      keys.Hold(DriveKey::kW, true);
    else if (v < target)
      keys.Feather(DriveKey::kW, std::clamp(0.3f + 0.12f * (target - v) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::wScale);
    else if (v > target + 1.5f)
      keys.Feather(DriveKey::kS, std::clamp(0.1f * (v - target), 0.0f, 1.0f), UniInput::sScale);
  } else if (target < -0.05f) {
    if (v > 0.5f)
      keys.Feather(DriveKey::kS, 0.5f, UniInput::sScale);
    else if (v > target)
      keys.Feather(DriveKey::kS, std::clamp(0.3f + 0.12f * (v - target) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::sScale);
    else if (v < target - 1.5f)
      keys.Hold(DriveKey::kW, true);
  } else {
    if (v > 0.6f) keys.Feather(DriveKey::kS, std::min(1.0f, 0.25f + 0.1f * v), UniInput::sScale);
    if (v < -0.6f) keys.Feather(DriveKey::kW, std::min(1.0f, 0.25f - 0.1f * v), UniInput::wScale);
  }
}

// Pure pursuit of the front (fixed) axle along route_; true once at the route's end.
bool ReachstackerDriver::Follow(float dt, KeyWriter& keys) {
  if (route_.size() < 2) return true;
  const Vec2 ref = v_.pos + v_.fwd * frontAxle_;
  float bestD = 1e30f;
  size_t bestI = progress_;
  for (size_t i = progress_; i < route_.size() && i < progress_ + 15; ++i) {
    const float d = glm::length(route_[i] - ref);
    if (d < bestD) bestD = d, bestI = i;
  }
  progress_ = bestI;
  const Vec2 end = route_.back();
  const float left = glm::dot(end - ref, standFwd_);
  float remaining = 0.0f;
  for (size_t i = progress_ + 1; i < route_.size(); ++i)
    remaining += glm::length(route_[i] - route_[i - 1]);
  const bool final = remaining < kT.laneRun + 14.0f;
  if (final && left < kT.stopTolerance) {
    Speed(0, keys);
    Steer(0, false, keys);
    return std::fabs(v_.speed) < 0.3f;
  }
  const float v = std::fabs(v_.speed);
  const float look = kT.lookAheadMin + kT.lookAheadPerKmh * v;
  Vec2 aim = end + standFwd_ * look;
  for (size_t i = progress_; i < route_.size(); ++i)
    if (glm::length(route_[i] - ref) >= look) {
      aim = route_[i];
      break;
    }
  const Vec2 d = aim - ref;
  const float lat = glm::dot(d, RightOf(v_.fwd));
  Steer(2.0f * lat / std::max(1.0f, glm::dot(d, d)), false, keys);
  const float toStop = final ? std::max(0.0f, left) : remaining;
  float target = std::min(kT.cruise, std::sqrt(2.0f * kT.decel * toStop) * 3.6f + 1.0f);
  if (progress_ + 2 >= arcStart_) target = std::min(target, turnSpeed_);
  // Slow into a bend: the steering has its full lock only at walking pace.
  float turn = 0.0f, run = 0.0f;
  for (size_t i = progress_ + 1; i + 1 < route_.size() && run < kT.bendLook; ++i) {
    const Vec2 a = route_[i] - route_[i - 1], b = route_[i + 1] - route_[i];
    run += glm::length(a);
    if (glm::length(a) > 1e-3f && glm::length(b) > 1e-3f)
      turn += std::fabs(std::atan2(a.x * b.y - a.y * b.x, glm::dot(a, b)));
  }
  const float bend = turn / kDeg2Rad;
  if (bend > 40.0f)
    target = std::min(target, kT.turnSpeed);
  else if (bend > 15.0f)
    target = std::min(target, kT.turnSpeed * 2.0f);
  target = std::max(target, 1.0f);
  Speed(target, keys);
  // Pedal down and not moving: against something.
  stuckTime_ = v < 0.3f ? stuckTime_ + dt : 0.0f;
  return false;
}

bool ReachstackerDriver::Pose(float height, float reach, KeyWriter& keys) {
  const float eh = height - v_.pivotLocal.y, ez = reach - v_.pivotLocal.z;
  bool still = true;
  if (eh > kT.boomTolerance) {
    keys.Hold(DriveKey::kX, false);
    keys.Feather(DriveKey::kZ, StrengthFor(eh, 1.0f), UniInput::zScale);
    still = false;
  } else if (eh < -kT.boomTolerance) {
    keys.Hold(DriveKey::kZ, false);
    keys.Feather(DriveKey::kX, StrengthFor(eh, 1.0f), UniInput::xScale);
    still = false;
  } else {
    keys.Hold(DriveKey::kZ, false);
    keys.Hold(DriveKey::kX, false);
  }
  if (ez > kT.boomTolerance) {
    keys.Hold(DriveKey::kE, false);
    keys.Feather(DriveKey::kQ, StrengthFor(ez, 0.8f), UniInput::qScale);
    still = false;
  } else if (ez < -kT.boomTolerance) {
    keys.Hold(DriveKey::kQ, false);
    keys.Feather(DriveKey::kE, StrengthFor(ez, 0.8f), UniInput::eScale);
    still = false;
  } else {
    keys.Hold(DriveKey::kQ, false);
    keys.Hold(DriveKey::kE, false);
  }
  return still && UniInput::zScale <= 0 && UniInput::xScale <= 0 && UniInput::qScale <= 0 &&
         UniInput::eScale <= 0;
}

void ReachstackerDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  lastDt_ = dt;
  phaseTime_ += dt;
  if (!Look(gc, dt)) return;
  logTime_ += dt;
  if (logTime_ >= 1.0f) {
    logTime_ = 0;
    char line[240];
    std::snprintf(line, sizeof line,
                  "autoplay: %s at (%.2f, %.2f) facing (%.3f, %.3f), %.1f km/h, pivot (%.2f, "
                  "%.2f, %.2f), route point %zu of %zu",
                  PhaseName(phase_), v_.pos.x, v_.pos.y, v_.fwd.x, v_.fwd.y, v_.speed,
                  v_.pivotLocal.x, v_.pivotLocal.y, v_.pivotLocal.z, progress_, route_.size());
    Log::Debug(line);
  }
  const bool bell = gc.bellRinged;
  const bool lampGreen =
      gc.attachButton && gc.attachButton->lightImage && gc.attachButton->lightImage->color.y > 0.5f;
  auto stalled = [&](float value) {
    if (std::fabs(value - watchValue_) > 0.002f) {
      watchValue_ = value;
      stallTime_ = 0;
    } else {
      stallTime_ += dt;
    }
    return stallTime_ > kT.stallSeconds;
  };
  auto stopBoom = [&] {
    for (DriveKey k : {DriveKey::kZ, DriveKey::kX, DriveKey::kQ, DriveKey::kE}) keys.Hold(k, false);
  };
  auto retry = [&] {
    if (++attempts_ >= kT.maxAttempts) {
      Log::Warning("autoplay: the reachstacker gives up after " + std::to_string(attempts_) +
                   " attempts");
      Enter(Phase::kDone);
    } else {
      watchValue_ = v_.pivot.y + kT.raiseOnRetry;
      Enter(Phase::kRetry);
      watchValue_ = v_.pivot.y + kT.raiseOnRetry;
    }
  };
  // The mark the spreader (or the carried box) goes to: the box's centre, or the place's.
  const Vec3 markAt = mark_ ? mark_->transform().position() : Vec3(0.0f);
  const float markHeight = markAt.y - v_.y;  // above the root
  const float markReach = glm::dot(Xz(markAt) - v_.pos, v_.fwd);

  switch (phase_) {
    case Phase::kWait: {
      stopBoom();
      Speed(0, keys);
      const SimpleCarController* car = gc.vehicles[kReachstacker].driving.get();
      if ((!car || car->controlled) && phaseTime_ > 0.3f) Enter(Phase::kPlan);
      break;
    }
    case Phase::kPlan: {
      Speed(0, keys);
      stopBoom();
      if (!loaded_) box_ = FindPickUp(gc);
      target_ = FindSetDown(gc);
      SceneObject* m = loaded_ ? target_.get() : box_.get();
      if (!m) break;
      Plan(gc, m);
      Enter(Phase::kDrive);
      // A route that leaves sideways: a machine this long cannot turn onto it from a stand, so
      // it first backs round toward it.
      if (!loaded_ && attempts_ == 0 && !reoriented_) {
        const Vec2 front = v_.pos + v_.fwd * frontAxle_;
        for (const Vec2& p : route_)
          if (glm::length(p - front) > 10.0f) {
            reorientTo_ = Unit(p - front);
            break;
          }
        if (std::fabs(AngleRight(v_.fwd, reorientTo_)) > 50.0f) {
          unstickFrom_ = v_.pos;
          Enter(Phase::kReorient);
        }
      }
      break;
    }
    case Phase::kReorient: {
      stopBoom();
      const float off = AngleRight(v_.fwd, reorientTo_);
      if (std::fabs(off) > 20.0f && phaseTime_ < 10.0f &&
          glm::length(v_.pos - unstickFrom_) < 12.0f) {
        Steer(off > 0 ? 1.0f : -1.0f, true, keys);
        Speed(-3.0f, keys);
      } else {
        Speed(0, keys);
        Steer(0, false, keys);
        if (std::fabs(v_.speed) < 0.3f) {
          reoriented_ = true;
          Enter(Phase::kPlan);
        }
      }
      break;
    }
    case Phase::kDrive: {
      // Over the last metres the boom comes up to clear what it reaches over.
      float remaining = 0.0f;
      for (size_t i = progress_ + 1; i < route_.size(); ++i)
        remaining += glm::length(route_[i] - route_[i - 1]);
      if (remaining < 30.0f)
        Pose(markHeight + kT.hover, kT.reach, keys);
      else
        stopBoom();
      if (Follow(dt, keys)) {
        Enter(Phase::kReach);
      } else if (stuckTime_ > kT.stuckSeconds) {
        Log::Debug("autoplay: the reachstacker is stuck on its way; backing off to plan again");
        unstickFrom_ = v_.pos;
        Enter(Phase::kUnstick);
      }
      break;
    }
    case Phase::kReach:
      Speed(0, keys);
      Steer(0, false, keys);
      if (Pose(markHeight + kT.hover, markReach, keys)) Enter(Phase::kLower);
      if (phaseTime_ > 12.0f) retry();
      break;
    case Phase::kLower: {
      Speed(0, keys);
      Steer(0, false, keys);
      keys.Hold(DriveKey::kZ, false);
      const float above = v_.pivot.y - markAt.y;
      if (!loaded_ && bell) {
        stopBoom();
        Enter(Phase::kGrip);
        break;
      }
      if (loaded_ && above < 0.03f) {
        stopBoom();
        if (UniInput::xScale <= 0) Enter(Phase::kRelease);
        break;
      }
      // The arc carries the spreader out as it comes down: the telescope holds it on its mark,
      // a little ahead of the drift the rest of the way will bring.
      const float e = markReach - v_.pivotLocal.z;
      keys.Feather(DriveKey::kX, std::clamp(above * 0.5f, 0.25f, 0.6f), UniInput::xScale);
      if (e > kT.alongTolerance) {
        keys.Hold(DriveKey::kE, false);
        keys.Feather(DriveKey::kQ, StrengthFor(e, 0.2f), UniInput::qScale);
      } else if (e < -kT.alongTolerance) {
        keys.Hold(DriveKey::kQ, false);
        keys.Feather(DriveKey::kE, StrengthFor(e, 0.2f), UniInput::eScale);
      } else {
        keys.Hold(DriveKey::kQ, false);
        keys.Hold(DriveKey::kE, false);
      }
      if (stalled(v_.pivot.y)) {
        if (loaded_ && above < 0.3f) {
          stopBoom();
          Enter(Phase::kRelease);
        } else {
          Log::Debug("autoplay: the spreader stopped " + std::to_string(above) +
                     " m over its mark without a grip");
          retry();
        }
      }
      break;
    }
    case Phase::kGrip:
      Speed(0, keys);
      stopBoom();
      if (lampGreen) {
        watchValue_ = v_.pivot.y;
        Enter(Phase::kLift);
        watchValue_ = v_.pivot.y;
      } else if (phaseTime_ > 3.0f) {
        retry();
      } else if (std::fmod(phaseTime_, 1.0f) < dt) {
        keys.Tap(DriveKey::kT);
      }
      break;
    case Phase::kLift:
      Speed(0, keys);
      keys.Hold(DriveKey::kX, false);
      if (v_.pivot.y < watchValue_ + kT.liftClear) {
        keys.Feather(DriveKey::kZ, 0.8f, UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
        route_ = exitArc_;
        progress_ = 0;
        Enter(Phase::kBackOut);
      }
      break;
    case Phase::kBackOut: {
      stopBoom();
      const Vec2 ref = v_.pos + v_.fwd * frontAxle_;
      float bestD = 1e30f;
      for (size_t i = progress_; i < route_.size() && i < progress_ + 6; ++i) {
        const float d = glm::length(route_[i] - ref);
        if (d < bestD) bestD = d, progress_ = i;
      }
      const Vec2 motion = -v_.fwd;
      if (progress_ + 1 >= route_.size() || glm::dot(route_.back() - ref, motion) < 0.3f) {
        Speed(0, keys);
        Steer(0, false, keys);
        if (std::fabs(v_.speed) < 0.3f) {
          loaded_ = true;
          Enter(Phase::kPlan);
        }
        break;
      }
      Vec2 aim = route_.back();
      for (size_t i = progress_; i < route_.size(); ++i)
        if (glm::length(route_[i] - ref) >= kT.lookAheadMin) {
          aim = route_[i];
          break;
        }
      const Vec2 d = aim - ref;
      const float lat = glm::dot(d, RightOf(motion));
      Steer(2.0f * lat / std::max(1.0f, glm::dot(d, d)), true, keys);
      Speed(-exitSpeed_, keys);
      break;
    }
    case Phase::kRelease:
      Speed(0, keys);
      stopBoom();
      if (std::fmod(phaseTime_, 1.0f) < dt) keys.Tap(DriveKey::kT);
      if (!lampGreen && phaseTime_ > 0.2f) {
        released_ = true;
        Enter(Phase::kClear);
      }
      if (phaseTime_ > 4.0f) Enter(Phase::kClear);
      break;
    case Phase::kClear:
      Speed(0, keys);
      stopBoom();
      if (phaseTime_ < 1.0f) keys.Feather(DriveKey::kZ, 0.4f, UniInput::zScale);
      if (phaseTime_ > kT.endWaitSeconds) {
        Log::Warning("autoplay: the container is down, but the level has not ended");
        Enter(Phase::kDone);
      }
      break;
    case Phase::kRetry:
      Speed(0, keys);
      keys.Hold(DriveKey::kX, false);
      if (v_.pivot.y < watchValue_ && phaseTime_ < 4.0f)
        keys.Feather(DriveKey::kZ, 0.8f, UniInput::zScale);
      else
        Enter(Phase::kReach);
      break;
    case Phase::kUnstick:
      stopBoom();
      Steer(0, false, keys);
      if (glm::length(v_.pos - unstickFrom_) < kT.unstickBack && phaseTime_ < 6.0f) {
        Speed(-3.0f, keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < 0.3f) {
          if (++attempts_ >= kT.maxAttempts * 2)
            Enter(Phase::kDone);
          else
            Enter(Phase::kPlan);
        }
      }
      break;
    case Phase::kDone:
      Speed(0, keys);
      stopBoom();
      keys.Hold(DriveKey::kA, false);
      keys.Hold(DriveKey::kD, false);
      break;
  }
}

std::unique_ptr<MachineDriver> MakeReachstackerDriver(const AutoplayLevel&,
                                                      const AutoplayStep& step) {
  const bool from = step.from == PickUpFrom::kMarkedInArea || step.from == PickUpFrom::kLoose;
  const bool to = step.to == SetDownAt::kDropPlace || step.to == SetDownAt::kDestinationInArea;
  if (!from || !to) return nullptr;
  return std::make_unique<ReachstackerDriver>(step);
}

}  // namespace qs
