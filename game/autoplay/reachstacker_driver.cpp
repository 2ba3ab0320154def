/*
 * Runs one pick-up and one set-down as a phase machine whose sole output is key presses. Drive
 * first has Look refresh v_, the measured state of the machine, then runs the current phase; that
 * phase calls Follow, BackAlong, Pose, Steer and Speed to write keys, and Enter to hand over to
 * the next. Planning fills route_, standFwd_ and exitArc_, which the driving methods read with
 * progress_ as their place along the route. The phases run twice: loaded_ flips after the first
 * back-out and turns the same planning, driving and lowering into the set-down. A failed step
 * leads to a phase that raises, backs off or plans again, with counters that bound the repeats.
 */
#include "game/autoplay/reachstacker_driver.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/wheel_collider.h"
#include "engine/ui/ui_image.h"
#include "game/autoplay/reachstacker_tuning.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/input/uni_input.h"
#include "game/levels/container_templates.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

using namespace reachstacker;

namespace {

// Searches depth first below `o`, not `o` itself: a child is compared by name before its own
// subtree is entered, so the first match in that order wins. Gives null for a null start or when
// nothing matches.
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
  // With `full` at 1, a gap of 0.5 m gives 0.5, 3 m gives 1, and 0.05 m is raised to 0.15 so that
  // the last stretch is still driven with some strength. The sign of `e` is dropped; the caller
  // picks the key from it.
  return std::clamp(std::fabs(e) / full, 0.15f, 1.0f);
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
    case P::kRealign:
      return "back off to come up along the line again";
    case P::kReorient:
      return "back round toward the route";
    case P::kStandOff:
      return "stand off the trailer";
    case P::kDone:
      return "done";
  }
  return "?";
}

}  // namespace

ReachstackerDriver::ReachstackerDriver(const AutoplayStep& step, bool testDrive)
    : step_(step), testDrive_(testDrive) {}
// Defaulted here rather than in the header, where YardRoutes is only declared: destroying the
// unique_ptr members needs the complete type.
ReachstackerDriver::~ReachstackerDriver() = default;

std::string ReachstackerDriver::status() const {
  std::string s = PhaseName(phase_);
  if (phase_ == Phase::kDrive || phase_ == Phase::kReach || phase_ == Phase::kLower)
    s += loaded_ ? " (set down)" : " (pick up)";
  // attempts_ counts failures, so after the first one the text reads "attempt 2".
  if (attempts_ > 0) s += " (attempt " + std::to_string(attempts_ + 1) + ")";
  return s;
}

// Phase changes go through here so that timers start from zero. watchValue_ becomes 1e9, far from
// a real height, which makes the first stall check of a phase count as movement. A phase that uses
// watchValue_ as a height has to set it after this call.
void ReachstackerDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0;
  stallTime_ = 0;
  stuckTime_ = 0;
  watchValue_ = 1e9f;
}

// Refreshes v_ for this frame. The vehicle is fetched anew on each call while its parts are looked
// up by name until found and then kept. False means v_ is not complete, and Drive then leaves the
// phase alone.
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
  // Metres per second along the nose since the last frame. The first look has no earlier position
  // to compare with, so it counts as standing.
  const float along = seen_ && dt > 0 ? glm::dot(v_.pos - lastPos_, v_.fwd) / dt : 0.0f;
  // vehicleSpeed is used as a magnitude, so the direction comes from the movement. Between -0.05
  // and 0.05 m/s the last direction is kept, which stops the sign of v_.speed from flickering
  // while the machine stands.
  if (along < -0.05f) backwards_ = true;
  if (along > 0.05f) backwards_ = false;
  const float shown = std::fabs(GameController::vehicleSpeed);
  v_.speed = backwards_ ? -shown : shown;
  lastPos_ = v_.pos;
  // Measured once, on the first successful look. The last non-steering axle with a left wheel
  // wins, and without one frontAxle_ keeps its default. Route following, planning and realigning
  // all reckon with this offset.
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

// Turns a path curvature (1/m, positive to the right) into A or D. The bicycle model gives the
// wheel angle as atan(curvature * wheelbase), which is then taken as a share of the lock available
// at the current speed.
void ReachstackerDriver::Steer(float curvature, bool reverse, KeyWriter& keys) {
  float maxSteer = kT.maxSteerFallback, half = 10.0f;
  if (auto* car = root_ ? root_->GetComponent<SimpleCarController>() : nullptr) {
    if (car->maxSteeringAngle > 1.0f) maxSteer = car->maxSteeringAngle;
    if (car->speedLimitForSteering > 1.0f) half = car->speedLimitForSteering;
  }
  const float v = std::fabs(v_.speed);
  // The available lock shrinks with speed and levels out at half. With `half` at 10: standing
  // gives 1, 5 km/h gives 10/15 = 0.67, and 10 km/h or more gives 0.5. A 20 degree angle on a 40
  // degree lock at 5 km/h thus asks for 20 / (40 * 0.67) = 0.75 of the key.
  const float f = v < half ? half / (half + v) : 0.5f;
  const float delta = std::atan(curvature * kT.wheelbase) / kDeg2Rad;
  float want = std::clamp(delta / (maxSteer * f), -1.0f, 1.0f);
  // Callers give the curvature as seen along the direction of travel, and backing up needs the
  // wheels turned the other way for it.
  if (reverse) want = -want;
  if (want > 0.02f) {
    keys.Hold(DriveKey::kA, false);
    // The opposite key's scale must have run down to zero before this one is pressed, so the two
    // do not work against each other.
    if (UniInput::aScale <= 0.0f) keys.Feather(DriveKey::kD, want, UniInput::dScale);
  } else if (want < -0.02f) {
    keys.Hold(DriveKey::kD, false);
    if (UniInput::dScale <= 0.0f) keys.Feather(DriveKey::kA, -want, UniInput::aScale);
  } else {
    keys.Hold(DriveKey::kA, false);
    keys.Hold(DriveKey::kD, false);
  }
}

// Holds a signed speed in km/h with W and S. Both pedals are let go first, so a branch has to
// press just the one it wants, and a speed slightly over the target is left to coast.
void ReachstackerDriver::Speed(float target, KeyWriter& keys) {
  const float v = v_.speed;
  keys.Hold(DriveKey::kW, false);
  keys.Hold(DriveKey::kS, false);
  // A slow integral term for load or slope that the proportional part cannot overcome. Lagging 2
  // km/h for a second adds 2 * 0.15 = 0.3, up to 0.6; once the lag is gone it drains at 0.15 a
  // second. It uses lastDt_, which Drive sets before the phases run.
  const float lag = std::fabs(target) - std::fabs(v);
  if (std::fabs(target) > 0.05f && lag > 0)
    pedalTrim_ = std::min(0.6f, pedalTrim_ + lag * 0.15f * lastDt_);
  else
    pedalTrim_ = std::max(0.0f, pedalTrim_ - 0.15f * lastDt_);
  if (target > 0.05f) {
    // Still rolling backwards: W acts as the brake until the machine has nearly stopped, and only
    // then does the proportional pedal take over. The reverse branch does the same with S.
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
    // Brakes against the motion, harder when faster: 5 km/h gives 0.25 + 0.5 = 0.75. Under 0.6
    // km/h both pedals stay up, since a brake held on at a stand would start the machine the other
    // way.
    if (v > 0.6f) keys.Feather(DriveKey::kS, std::min(1.0f, 0.25f + 0.1f * v), UniInput::sScale);
    if (v < -0.6f) keys.Feather(DriveKey::kW, std::min(1.0f, 0.25f - 0.1f * v), UniInput::wScale);
  }
}

// Pure pursuit of the front (fixed) axle along route_; true once at the route's end.
bool ReachstackerDriver::Follow(float dt, KeyWriter& keys) {
  // Too short a route to have a direction counts as arrived, and what follows may rely on
  // route_.back().
  if (route_.size() < 2) return true;
  const Vec2 ref = v_.pos + v_.fwd * frontAxle_;
  float bestD = 1e30f;
  size_t bestI = progress_;
  // The nearest point is sought from progress_ on and at most 15 points ahead, so progress does
  // not run backwards or jump to a later stretch that passes close by.
  for (size_t i = progress_; i < route_.size() && i < progress_ + 15; ++i) {
    const float d = glm::length(route_[i] - ref);
    if (d < bestD) bestD = d, bestI = i;
  }
  progress_ = bestI;
  const Vec2 end = route_.back();
  // Distance to the end measured along the stand's heading; it turns negative once the axle is
  // past it.
  const float left = glm::dot(end - ref, standFwd_);
  float remaining = 0.0f;
  for (size_t i = progress_ + 1; i < route_.size(); ++i)
    remaining += glm::length(route_[i] - route_[i - 1]);
  // `left` means something only near the end: in the lane beside the mark it can already be small
  // or negative while much of the route lies ahead. Until the remaining path is short, the route
  // length is used instead.
  const bool final = remaining < kT.laneRun + 14.0f;
  if (final && left < kT.stopTolerance) {
    Speed(0, keys);
    Steer(0, false, keys);
    return std::fabs(v_.speed) < 0.3f;
  }
  const float v = std::fabs(v_.speed);
  const float look = kT.lookAheadMin + kT.lookAheadPerKmh * v;
  // When no route point is far enough away, the aim lies beyond the end on the stand's line, so
  // the machine keeps its heading to the stop instead of swerving at the last point.
  Vec2 aim = end + standFwd_ * look;
  for (size_t i = progress_; i < route_.size(); ++i)
    if (glm::length(route_[i] - ref) >= look) {
      aim = route_[i];
      break;
    }
  // From trackBefore points ahead of the final turn the route is tracked closely; before that pure
  // pursuit is enough.
  if (progress_ + kT.trackBefore >= arcStart_) {
    Steer(TrackCurvature(ref, v), false, keys);
  } else {
    const Vec2 d = aim - ref;
    const float lat = glm::dot(d, RightOf(v_.fwd));
    // The circle through the axle, tangent to the nose, that meets the aim point has curvature 2 *
    // lat / distance². An aim 5 m off and 1 m to the right gives 2 / 25 = 0.08, a 12.5 m radius.
    // The floor of 1 keeps a very near aim from blowing this up.
    Steer(2.0f * lat / std::max(1.0f, glm::dot(d, d)), false, keys);
  }
  const float toStop = final ? std::max(0.0f, left) : remaining;
  // The speed from which kT.decel still stops in the distance left, v = sqrt(2as), turned into
  // km/h. With a decel of 0.5, 4 m would give 2 m/s, so 7.2 + 1 = 8.2 km/h.
  float target = std::min(kT.cruise, std::sqrt(2.0f * kT.decel * toStop) * 3.6f + 1.0f);
  if (progress_ + 2 >= arcStart_) target = std::min(target, turnSpeed_);
  // Slow into a bend: the steering has its full lock only at walking pace.
  float turn = 0.0f, run = 0.0f;
  // Adds up the corners over the next bendLook metres regardless of side. Three corners of 15
  // degrees make 45 and bring turnSpeed; two make 30 and allow twice that.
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
  // At least 1 km/h, so the machine creeps up to the end and the stuck timer below measures a
  // machine that is really being asked to move.
  target = std::max(target, 1.0f);
  Speed(target, keys);
  // Pedal down and not moving: against something.
  stuckTime_ = v < 0.3f ? stuckTime_ + dt : 0.0f;
  return false;
}

// Pure pursuit of the front axle backwards along route_; true once stopped at its end.
bool ReachstackerDriver::BackAlong(KeyWriter& keys) {
  // Also backing up it is the fixed front axle that is held on the route, as in Follow, so both
  // use the same kind of points.
  const Vec2 ref = v_.pos + v_.fwd * frontAxle_;
  float bestD = 1e30f;
  // The bound moves along with progress_: a nearer point found extends the search by another six
  // points from there.
  for (size_t i = progress_; i < route_.size() && i < progress_ + 6; ++i) {
    const float d = glm::length(route_[i] - ref);
    if (d < bestD) bestD = d, progress_ = i;
  }
  const Vec2 motion = -v_.fwd;
  // Ends at the last point or with under 0.3 m left in the direction of travel, but reports true
  // only once the machine stands, so the next plan starts from rest.
  if (route_.empty() || progress_ + 1 >= route_.size() ||
      glm::dot(route_.back() - ref, motion) < 0.3f) {
    Speed(0, keys);
    Steer(0, false, keys);
    return std::fabs(v_.speed) < 0.3f;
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
  return false;
}

// The final turn and straight are tracked, not chased: pure pursuit cuts a tight turn's corner
// by most of its look-ahead, and the straight after it is too short to take that back. The
// route's own curvature, looked up a little ahead for the steering's ramp, is steered with
// feedback on the fixed axle's distance off the route and its heading against it.
float ReachstackerDriver::TrackCurvature(Vec2 ref, float kmh) const {
  float bestD = 1e30f;
  size_t seg = progress_ > 0 ? progress_ - 1 : 0;
  Vec2 foot = route_[seg];
  const size_t from = progress_ > 2 ? progress_ - 2 : 0;
  // Looks at the segments from two points behind progress_ to three ahead and keeps the nearest
  // foot on them. Working on segments gives a smooth distance off the route, where the nearest
  // point alone would jump from one to the next.
  for (size_t i = from; i + 1 < route_.size() && i < progress_ + 4; ++i) {
    const Vec2 a = route_[i], b = route_[i + 1];
    const Vec2 ab = b - a;
    const float l2 = glm::dot(ab, ab);
    if (l2 < 1e-6f) continue;
    const float u = std::clamp(glm::dot(ref - a, ab) / l2, 0.0f, 1.0f);
    const Vec2 p = a + ab * u;
    const float d = glm::length(p - ref);
    if (d < bestD) bestD = d, seg = i, foot = p;
  }
  const Vec2 tangent = Unit(route_[std::min(seg + 1, route_.size() - 1)] - route_[seg]);
  // Both errors are positive when the route lies or leads to the right, the same sense as the
  // curvature, so they can simply be added with their gains.
  const float lateral = glm::dot(foot - ref, RightOf(v_.fwd));
  const float heading = AngleRight(v_.fwd, tangent) * kDeg2Rad;
  // The route's curvature where the machine will be once the keys have ramped.
  const float preview = kT.trackPreviewMin + kmh / 3.6f * kT.trackPreviewSeconds;
  float curvature = 0.0f, run = glm::length(route_[seg + 1 < route_.size() ? seg + 1 : seg] - foot);
  // Walks on from the foot until the preview distance is covered, then takes the corner there: its
  // angle over the mean length of its two segments. Six degrees between 1 m segments is 0.105 rad
  // per metre, a radius of about 9.5 m. A route that ends sooner leaves 0, a straight run.
  for (size_t i = seg + 1; i + 1 < route_.size(); ++i) {
    const Vec2 a = route_[i] - route_[i - 1], b = route_[i + 1] - route_[i];
    const float la = glm::length(a), lb = glm::length(b);
    if (run >= preview) {
      if (la > 1e-3f && lb > 1e-3f) curvature = AngleRight(a, b) * kDeg2Rad / (0.5f * (la + lb));
      break;
    }
    run += lb;
  }
  return curvature + kT.trackLateralGain * lateral + kT.trackHeadingGain * heading;
}

// Works height (Z up, X down) and reach (Q out, E in) at the same time, each on its own error in
// the root's frame. The opposite key is let go before one is pressed.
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
  // Being within tolerance is not enough: a key whose scale has not run down still moves the boom,
  // so the pose counts as reached only when all four are at zero.
  return still && UniInput::zScale <= 0 && UniInput::xScale <= 0 && UniInput::qScale <= 0 &&
         UniInput::eScale <= 0;
}

// One frame of the driver. Time runs on even when Look fails, but no phase code runs and no keys
// are written then.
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
  // The lamp on the attach button tells whether the box is held; no button or no image reads as
  // not held.
  const bool lampGreen =
      gc.attachButton && gc.attachButton->lightImage && gc.attachButton->lightImage->color.y > 0.5f;
  auto stalled = [&](float value) {
    // The reference value moves only when the change exceeds 0.002, so a slow creep still counts
    // as movement once it adds up to that much.
    if (std::fabs(value - watchValue_) > 0.002f) {
      watchValue_ = value;
      stallTime_ = 0;
    } else {
      stallTime_ += dt;
    }
    return stallTime_ > kT.stallSeconds;
  };
  // The attach key: at once, and again each second the lamp has not answered.
  auto tapDue = [&] { return phaseTime_ <= dt * 1.01f || std::fmod(phaseTime_, 1.0f) < dt; };
  auto stopBoom = [&] {
    for (DriveKey k : {DriveKey::kZ, DriveKey::kX, DriveKey::kQ, DriveKey::kE}) keys.Hold(k, false);
  };
  auto retry = [&] {
    // Failures to grip, reach or lower count here, and kUnstick adds to the same counter with
    // twice the limit.
    if (++attempts_ >= kT.maxAttempts) {
      Log::Warning("autoplay: the reachstacker gives up after " + std::to_string(attempts_) +
                   " attempts");
      Enter(Phase::kDone);
    } else {
      watchValue_ = v_.pivot.y + kT.raiseOnRetry;
      Enter(Phase::kRetry);
      // Enter has just reset watchValue_, so the height to raise to is written after it; kRetry
      // reads it as its goal.
      watchValue_ = v_.pivot.y + kT.raiseOnRetry;
    }
  };
  // The mark the spreader (or the carried box) goes to: the box's centre, or the place's.
  const Vec3 markAt = mark_ ? mark_->transform().position() : dropAt_;
  const float markHeight = markAt.y - v_.y;  // above the root
  // Distance ahead along the nose only, taken anew each frame so that it follows a mark that
  // moves. A sideways offset does not show in it, which is why kReach checks that separately.
  const float markReach = glm::dot(Xz(markAt) - v_.pos, v_.fwd);

  switch (phase_) {
    case Phase::kWait: {
      stopBoom();
      Speed(0, keys);
      const SimpleCarController* car = gc.vehicles[kReachstacker].driving.get();
      // A vehicle without a car controller counts as ready; otherwise control must have been
      // handed over. The 0.3 s gives the scene a moment before planning.
      if ((!car || car->controlled) && phaseTime_ > 0.3f) Enter(Phase::kPlan);
      break;
    }
    case Phase::kPlan: {
      Speed(0, keys);
      stopBoom();
      // In a test drive the box once chosen is kept through later plans; in a level it is looked
      // up again at each plan until it is loaded.
      if (!loaded_ && !(testDrive_ && box_))
        box_ = testDrive_ ? QuickestMarked(gc) : FindPickUp(gc);
      if (loaded_ && testDrive_) {
        // Down on the ground where the spreader stands now: out of its row, in the lane.
        const float ground = gc.yard ? gc.yard->groundY : v_.y;
        // The ground point under the spreader, as far ahead of the root as the pivot is. The stand
        // is set to where the machine is now, since it does not drive again before letting go.
        const Vec2 at = v_.pos + v_.fwd * v_.pivotLocal.z;
        dropAt_ = Vec3(at.x, ground + kBoxHalfHeight, at.y);
        mark_ = nullptr;
        standPos_ = v_.pos;
        standFwd_ = v_.fwd;
        // The spreader already stands over the spot: straight down.
        Enter(Phase::kLower);
        break;
      }
      target_ = FindSetDown(gc);
      SceneObject* m = loaded_ ? target_.get() : box_.get();
      if (!m && testDrive_) {
        Log::Warning("autoplay: no marked container on an outer reach line to take");
        Enter(Phase::kDone);
        break;
      }
      // Nothing to go to yet: the phase stays, standing still, and looks again next frame.
      if (!m) break;
      Plan(gc, m);
      Enter(Phase::kDrive);
      // A route that leaves sideways: a machine this long cannot turn onto it from a stand, so
      // it first backs round toward it.
      if (!loaded_ && attempts_ == 0 && !reoriented_) {
        // Compares the nose with the direction to the first route point over 10 m away, as nearer
        // ones say little about where the route leads. This replaces the kDrive just entered, and
        // reoriented_ lets it happen once.
        const Vec2 front = v_.pos + v_.fwd * frontAxle_;
        bool far = false;
        for (const Vec2& p : route_)
          if (glm::length(p - front) > 10.0f) {
            reorientTo_ = Unit(p - front);
            far = true;
            break;
          }
        if (far && std::fabs(AngleRight(v_.fwd, reorientTo_)) > kT.reorientAngle) {
          unstickFrom_ = v_.pos;
          Enter(Phase::kReorient);
        }
      }
      break;
    }
    case Phase::kReorient: {
      stopBoom();
      const float off = AngleRight(v_.fwd, reorientTo_);
      // Ends when the nose is near enough to the route's direction, or after 10 s or 12 m, so a
      // blocked machine does not back up endlessly.
      if (std::fabs(off) > kT.reorientDone && phaseTime_ < 10.0f &&
          glm::length(v_.pos - unstickFrom_) < 12.0f) {
        // Backing with the wheels turned left swings the nose right, and Steer does that flip for
        // reverse, so a route to the right takes a positive curvature here.
        Steer(off > 0 ? 1.0f : -1.0f, true, keys);
        Speed(-kT.reorientSpeed, keys);
      } else {
        Speed(0, keys);
        Steer(0, false, keys);
        if (std::fabs(v_.speed) < 0.3f) {
          reoriented_ = true;
          // The old route began where the machine stood before, so it is planned afresh from here.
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
      // Pose's result is ignored here: the boom may still be on its way at the stop, and kReach
      // finishes it.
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
    case Phase::kReach: {
      Speed(0, keys);
      Steer(0, false, keys);
      // A box set down counts only within a metre of its place, and the spreader cannot shift
      // sideways: a machine that stopped off the line backs off and comes up along it again.
      const float lateral = glm::dot(Xz(markAt) - v_.pos, RightOf(v_.fwd));
      // True in the first frame of a phase: Enter zeroes phaseTime_ and Drive adds dt before the
      // switch. The factor 1.01 leaves room for rounding.
      if (phaseTime_ <= dt * 1.01f) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "autoplay: the reachstacker stands %.2f m off its mark's line, %.1f degrees "
                      "off square, the turn in %.1f m wide",
                      lateral, AngleRight(standFwd_, v_.fwd), turnRadius_);
        Log::Debug(line);
      }
      // Decided just after stopping, before the boom has moved far over the mark, and for a
      // set-down only. realigns_ bounds the repeats, after which the box is lowered from wherever
      // the machine stands.
      if (loaded_ && phaseTime_ < 0.1f && std::fabs(lateral) > kT.setDownLateral &&
          realigns_ < kT.maxRealigns) {
        ++realigns_;
        unstickFrom_ = v_.pos;
        Enter(Phase::kRealign);
        break;
      }
      // On success Enter has zeroed phaseTime_, so the timeout below cannot fire in the same
      // frame.
      if (Pose(markHeight + kT.hover, markReach, keys)) Enter(Phase::kLower);
      if (phaseTime_ > 12.0f) retry();
      break;
    }
    case Phase::kRealign: {
      stopBoom();
      Steer(0, false, keys);
      if (glm::length(v_.pos - unstickFrom_) < kT.realignBack && phaseTime_ < 8.0f) {
        Speed(-kT.reorientSpeed, keys);
        break;
      }
      Speed(0, keys);
      // The new line starts from the front axle's position, so it is laid only when the machine
      // stands.
      if (std::fabs(v_.speed) > 0.3f) break;
      // Straight up the stand's line, from a little ahead of where the front axle stands.
      const Vec2 end = standPos_ + standFwd_ * frontAxle_;
      const Vec2 front = v_.pos + v_.fwd * frontAxle_;
      const float along = glm::dot(front - end, standFwd_);
      route_ = {front};
      // With the axle 8 m short of the end, `along` is -8 and the points lie at -5, -4, -3, -2 and
      // -1 m, followed by the end itself. The 3 m gap gives the machine room to come onto the
      // line.
      for (float d = along + 3.0f; d < -0.5f; d += 1.0f) route_.push_back(end + standFwd_ * d);
      route_.push_back(end);
      progress_ = 0;
      // With the final turn starting at point 0, Follow tracks the whole line closely and keeps to
      // realignSpeed all the way.
      arcStart_ = 0;
      turnSpeed_ = kT.realignSpeed;
      Enter(Phase::kDrive);
      break;
    }
    case Phase::kLower: {
      Speed(0, keys);
      Steer(0, false, keys);
      keys.Hold(DriveKey::kZ, false);
      const float above = v_.pivot.y - markAt.y;
      // An empty spreader goes down until the bell reports contact; the height does not decide it.
      if (!loaded_ && bell) {
        stopBoom();
        Enter(Phase::kGrip);
        break;
      }
      // A trailer's bed stands a little above the seat a box is set on: the box meets it first
      // and, lowered on, presses the trailer down on its springs (which throw it about once the
      // box is let go). It is let go as it touches: the trailer dips, or nearly down.
      if (phaseTime_ <= dt * 1.01f) seatStart_ = markAt.y;
      const bool onTrailer = step_.to == SetDownAt::kTrailer;
      const bool touched =
          onTrailer && (seatStart_ - markAt.y > kT.trailerDip || above < kT.trailerReleaseAbove);
      if (loaded_ && (above < 0.03f || touched)) {
        stopBoom();
        // The box is let go only after the lowering key's scale has run out, so it is no longer
        // being pushed down at that moment.
        if (UniInput::xScale <= 0) Enter(Phase::kRelease);
        break;
      }
      // The arc carries the spreader out as it comes down: the telescope holds it on its mark,
      // a little ahead of the drift the rest of the way will bring.
      const float e = markReach - v_.pivotLocal.z;
      const bool open = testDrive_ && loaded_;
      // Strength falls with the height left: at 0.5 per metre, 0.8 m gives 0.4, while 0.3 m would
      // give 0.15 and is raised to 0.25 so the boom does not stop short. Open ground uses its own
      // rate and allows full strength.
      keys.Feather(DriveKey::kX,
                   std::clamp(above * (open ? kT.openLowerPerMetre : 0.5f), 0.25f,
                              open ? 1.0f : kT.lowerStrength),
                   UniInput::xScale);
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
        // A box that stops within 0.3 m of its mark is taken as resting on something and let go;
        // higher up, or without a box, the stop is a failed attempt.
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
        // Written again because Enter clears it: kLift measures its rise from the height at which
        // the box was gripped.
        watchValue_ = v_.pivot.y;
      } else if (phaseTime_ > 3.0f) {
        retry();
      } else if (tapDue()) {
        keys.Tap(DriveKey::kT);
      }
      break;
    case Phase::kLift:
      Speed(0, keys);
      keys.Hold(DriveKey::kX, false);
      if (v_.pivot.y < watchValue_ + (testDrive_ ? kT.testDriveLift : kT.liftClear)) {
        keys.Feather(DriveKey::kZ, 0.8f, UniInput::zScale);
      } else {
        keys.Hold(DriveKey::kZ, false);
        // BackAlong drives on route_ from progress_, so the exit path must be in place before the
        // phase begins.
        route_ = exitArc_;
        progress_ = 0;
        Enter(Phase::kBackOut);
      }
      break;
    case Phase::kBackOut:
      stopBoom();
      if (BackAlong(keys)) {
        // Set only when the machine has backed out, since kPlan picks its target by it: from here
        // on the plan leads to the set-down.
        loaded_ = true;
        Enter(Phase::kPlan);
      }
      break;
    case Phase::kRelease:
      Speed(0, keys);
      stopBoom();
      if (tapDue()) keys.Tap(DriveKey::kT);
      // The lamp must be off and 0.2 s gone by. The height and position kept here are what
      // kStandOff measures its lift and its way back from.
      if (!lampGreen && phaseTime_ > 0.2f) {
        released_ = true;
        releasedAt_ = v_.pivot.y;
        unstickFrom_ = v_.pos;
        Enter(step_.to == SetDownAt::kTrailer ? Phase::kStandOff : Phase::kClear);
      }
      if (phaseTime_ > 4.0f) Enter(Phase::kClear);
      break;
    case Phase::kClear:
      Speed(0, keys);
      stopBoom();
      // Raises the spreader gently off the box for the first second, then waits for the level to
      // end.
      if (phaseTime_ < 1.0f) keys.Feather(DriveKey::kZ, 0.4f, UniInput::zScale);
      if (phaseTime_ > kT.endWaitSeconds) {
        Log::Warning("autoplay: the container is down, but the level has not ended");
        Enter(Phase::kDone);
      }
      break;
    case Phase::kStandOff: {
      // Up off the box, then straight back: the spreader stays over the trailer until then.
      keys.Hold(DriveKey::kX, false);
      keys.Hold(DriveKey::kQ, false);
      keys.Hold(DriveKey::kE, false);
      Steer(0, false, keys);
      // The 4 s limit lets it back away even if the boom cannot reach the height. The 10 s below
      // include the time spent lifting.
      const bool up = v_.pivot.y >= releasedAt_ + kT.standOffLift || phaseTime_ > 4.0f;
      if (!up) {
        Speed(0, keys);
        keys.Feather(DriveKey::kZ, 0.8f, UniInput::zScale);
        break;
      }
      keys.Hold(DriveKey::kZ, false);
      if (glm::length(v_.pos - unstickFrom_) < kT.standOffBack && phaseTime_ < 10.0f) {
        Speed(-kT.standOffSpeed, keys);
        break;
      }
      Speed(0, keys);
      if (std::fabs(v_.speed) < 0.3f) {
        // For a trailer done() also needs this, so the step stays open until the machine has
        // stopped clear of it.
        clear_ = true;
        Enter(Phase::kDone);
      }
      break;
    }
    case Phase::kRetry:
      Speed(0, keys);
      keys.Hold(DriveKey::kX, false);
      // Goes on to kReach rather than kPlan: the machine has not moved, so only the boom's part is
      // repeated.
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
          // Planning again from a new spot may find another way, so this gets twice the attempts
          // of the boom work before it gives up.
          if (++attempts_ >= kT.maxAttempts * 2)
            Enter(Phase::kDone);
          else
            Enter(Phase::kPlan);
        }
      }
      break;
    // A final state: no case leads out of it, and the controls are let go each frame.
    case Phase::kDone:
      Speed(0, keys);
      stopBoom();
      keys.Hold(DriveKey::kA, false);
      keys.Hold(DriveKey::kD, false);
      break;
  }
}

// Gives a driver only for a step whose pick-up and set-down kinds it can both handle, and nullptr
// otherwise. Level -1 is the test drive, the one case where a step without a set-down place is
// accepted.
std::unique_ptr<MachineDriver> MakeReachstackerDriver(const AutoplayLevel& level,
                                                      const AutoplayStep& step) {
  const bool from = step.from == PickUpFrom::kMarkedInArea || step.from == PickUpFrom::kLoose ||
                    step.from == PickUpFrom::kTrailer;
  // A test drive's step names no place: the box goes down in the lane (kNone).
  const bool to = step.to == SetDownAt::kDropPlace || step.to == SetDownAt::kDestinationInArea ||
                  step.to == SetDownAt::kTrailer ||
                  (level.level == -1 && step.to == SetDownAt::kNone);
  if (!from || !to) return nullptr;
  return std::make_unique<ReachstackerDriver>(step, level.level == -1);
}

}  // namespace qs
