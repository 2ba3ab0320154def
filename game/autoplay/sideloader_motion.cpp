// The sideloader driver's motion: what it reads off the truck each frame, the route it plans,
// and how it follows it (pure pursuit, speed from the pedals, backing up, creeping onto the
// mark). The phases that use them are in sideloader_driver.cpp.
#include "game/autoplay/sideloader_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/sideloader_tuning.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

using namespace sideloader_driving;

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
  headings_.clear();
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
  // it takes a longer straight.
  t.leadIn = !loaded                           ? kT.leadIn
             : step_.to == SetDownAt::kTrailer ? kT.trailerLeadIn
                                               : kT.loadedLeadIn;
  t.startAhead = kT.startAhead;
  // Backing up (first gear only) costs most of a level's time: the run-up beyond the lead-in is
  // kept short there.
  t.openRunUp = kT.openRunUp;
  t.reverseRunUp = kT.reverseRunUp;
  // The pose search swings the body about the point the truck turns about, its drive tandem:
  // on a tight arc the root runs well outside its heading (some 17 degrees at full lock), and a
  // plan that turned it about a point behind the root would have it 3-4 m inside where it goes.
  t.turnCentreAhead = kT.turnCentreAhead;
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
  headings_ = a.poseHeadings;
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
      (a.poseHeadings.empty() ? "a grid route" : "a pose route") + ", backing " +
      std::to_string(reverseUntil_) + " points:";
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
      cuspReplans_ = 0;
      Enter(arrived);
      break;
    case Progress::kReplan:
      ++cuspReplans_;
      Log::Debug("autoplay: backed up off the planned pose; planning the way on again");
      Enter(phase_ == Phase::kDriveToSetDown ? Phase::kPlanSetDown : Phase::kPlanPickUp);
      break;
    case Progress::kStuck:
      Log::Debug(stuckNote);
      LearnObstacle(progress_ >= reverseUntil_);
      cuspReplans_ = 0;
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
  if (progress_ < reverseUntil_) return Reverse(keys, v_.pos + v_.fwd * kT.turnCentreAhead);
  const Vec2 ref = v_.pos - v_.fwd * kT.pursuitBehind;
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
  // Loaded toward a trailer the straight runs along a low trailer in the open: only its end.
  const size_t slow = phase_ == Phase::kDriveToSetDown && step_.to == SetDownAt::kTrailer
                          ? kT.trailerSlowPoints
                          : kT.slowPoints;
  float target = progress_ + slow >= route_.size() ? kT.besideStacks : kT.cruise;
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

Vec2 SideloaderDriver::AxlesAt(size_t i) const {
  Vec2 h = v_.fwd;
  if (i < headings_.size())
    h = headings_[i];
  else if (i > 0 && i <= reverseUntil_)
    h = Unit(route_[i - 1] - route_[i]);  // backing: the truck faces away from its way
  else if (i + 1 < route_.size())
    h = Unit(route_[i + 1] - route_[i]);
  return route_[i] + h * kT.turnCentreAhead;
}

float SideloaderDriver::LockSpeed(float curvature) const {
  float maxSteer = kT.maxSteerFallback;
  if (root_)
    if (auto* car = root_->GetComponent<SimpleCarController>())
      if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
  const float need =
      std::atan(std::fabs(curvature) * kT.wheelbase / turnGain_) / kDeg2Rad / maxSteer;
  if (need < 1e-3f) return 1e9f;
  // The lock at speed v is half / (half + v) of the full one (Steer); a margin is kept for the
  // pursuit's corrections.
  const float share = need / kT.lockShare;
  if (share >= 1.0f) return 0.0f;
  return HalfLockSpeed() * (1.0f / share - 1.0f);
}

SideloaderDriver::Progress SideloaderDriver::Reverse(KeyWriter& keys, Vec2 ref) {
  // Backing up, it is the drive tandem's path that is followed, each of the route's points (the
  // root's) taken where the tandem stands for it. The pose route says the heading at each point,
  // and a reverse leg ends where the forward one sets off turning: arriving turned too little, the
  // nose swings into what the plan kept it off. So the bend's own curvature is steered, with the
  // offset from the path and the heading off it taken out on top (a pursuit toward a point ahead
  // cuts the arc and arrives short of its heading). A wheel turned right sends the axles to the
  // truck's right, and the heading then turns left.
  float bestD = 1e30f;
  size_t seg = progress_;
  float u = 0.0f;
  for (size_t i = progress_; i < reverseUntil_ && i < progress_ + 12; ++i) {
    const Vec2 a = AxlesAt(i), b = AxlesAt(i + 1);
    const Vec2 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 1e-6f ? std::clamp(glm::dot(ref - a, ab) / len2, 0.0f, 1.0f) : 1.0f;
    const float d = glm::length(a + ab * t - ref);
    if (d < bestD) bestD = d, seg = i, u = t;
  }
  progress_ = seg;
  const Vec2 end = AxlesAt(reverseUntil_);
  const float toEnd = glm::dot(end - ref, -v_.fwd);
  float curvature = 0.0f;
  if (seg < reverseUntil_) {
    const Vec2 a = AxlesAt(seg), b = AxlesAt(seg + 1);
    const Vec2 ha = seg < headings_.size() ? headings_[seg] : Unit(a - b);
    const Vec2 hb = seg + 1 < headings_.size() ? headings_[seg + 1] : Unit(a - b);
    const Vec2 h = Unit(ha + (hb - ha) * u);
    const float bend = AngleRight(ha, hb) * kDeg2Rad / std::max(0.5f, glm::length(b - a));
    const Vec2 on = a + (b - a) * u;
    curvature = -bend - kT.reverseHeadingGain * AngleRight(v_.fwd, h) * kDeg2Rad +
                kT.reverseOffsetGain * glm::dot(on - ref, v_.right);
  }
  Steer(curvature, keys);
  if (toEnd < 0.5f) {
    Speed(0, keys);
    if (std::fabs(v_.speed) >= kT.settleSpeed) return Progress::kGoing;
    progress_ = reverseUntil_;
    // The forward leg sets off from the pose the reverse was planned to end on: from another
    // one (a lock that fell short, a wheel that slipped) it would swing wide of its plan.
    if (cuspReplans_ < kT.maxCuspReplans && reverseUntil_ < headings_.size()) {
      const float off = glm::length(v_.pos - route_[reverseUntil_]);
      const float turned = std::fabs(AngleRight(v_.fwd, headings_[reverseUntil_]));
      if (off > kT.cuspOffset || turned > kT.cuspDegrees) return Progress::kReplan;
    }
    return Progress::kGoing;
  }
  // First gear backs faster than the lock it leaves makes the route's tight arcs: slow enough
  // for the tightest bend of the few metres ahead, and for what the pursuit asks now.
  float bend = std::fabs(curvature);
  const size_t w = kT.cornerWindow;
  float ahead = 0;
  for (size_t i = progress_ + 1; i + w <= reverseUntil_ && ahead < kT.reverseSight; ++i) {
    ahead += glm::length(route_[i] - route_[i - 1]);
    if (i < w) continue;
    const Vec2 in = route_[i] - route_[i - w], out = route_[i + w] - route_[i];
    const float run = glm::length(in) + glm::length(out);
    if (run < 1.0f) continue;
    bend = std::max(bend, std::fabs(AngleRight(Unit(in), Unit(out))) * kDeg2Rad / (0.5f * run));
  }
  float target = std::min(kT.reverseSpeed, std::sqrt(2.0f * kT.decel * toEnd) * kMsToKmh + 0.5f);
  target = std::min(target, std::max(kT.reverseTurnSpeed, LockSpeed(bend)));
  if (saturated_) target = std::min(target, kT.reverseTurnSpeed);
  Speed(-target, keys);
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
  const float target = std::clamp(std::fabs(e) * kT.creepGain, 0.4f, kT.approach) * dir;
  Speed(target, keys);
  return false;
}

}  // namespace qs
