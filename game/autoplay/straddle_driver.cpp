#include "game/autoplay/straddle_driver.h"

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
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// How the driver handles the machine: 9 m long, 4.9 m wide, all eight wheels on two side frames,
// the outer axles steering; it turns on a circle about 15 m across at full lock.
struct Tuning {
  float halfWidth = 2.6f;           // the side frames' outer faces from the middle, and a little
  float effectiveWheelbase = 3.5f;  // tan(lock) / this = curvature: 7.5 m radius at 25 degrees
  float maxSteerFallback = 25.0f;
  float steerHalfAt = 10.0f;  // km/h at which the lock has fallen to half (if not set)
  float cruise = 26.0f;       // km/h on the yard route
  float leadInSpeed = 18.0f;  // km/h on the straight lead-in
  float approach = 2.5f;      // km/h over the last metres
  float lateralAccel = 1.0f;  // m/s^2 in curves: a tall machine
  float decel = 0.8f;         // m/s^2 planned when slowing for the stop
  float lookAheadMin = 12.0f, lookAheadPerKmh = 0.3f;
  float lineOffsetGain = 0.035f;             // 1/m^2: curvature per metre off the lead-in's line
  float lineHeadingGain = 0.35f;             // 1/m: curvature per radian of heading off it
  float runUpMin = 10.0f, runUpMax = 24.0f;  // straight ground before a line's mouth
  float mouthMargin = 1.0f;                  // the lead-in's stretch inside a line counts from here
  float parkedRadius = 2.5f;                 // a parked truck or trailer: half its width, and
                                             // room for the follower cutting a corner
  float trailerHalfLength = 7.5f;            // from a trailer's pivot to its tail, and a little
  float alongTolerance = 0.1f;               // metres, spreader to its spot along the line
  float acrossTolerance = 0.16f;             // ... and across it: the corners grip within about 0.2
  float headingTolerance = 1.2f;             // degrees
  float trailerSlack = 2.0f;                 // these, times this, over a trailer
  float creepMax = 3.0f;                     // km/h creeping onto the spot
  float creepDecel = 0.4f;                   // m/s^2 planned for the creep's stop
  float settleSpeed = 0.2f;                  // km/h: standing
  float stuckSeconds = 3.0f;
  float stallSeconds = 0.4f;    // the spreader has not moved for this long: at its stop
  float backUpFor = 9.0f;       // metres to back up along the line for another approach
  float reverseSpeed = 8.0f;    // km/h backing up
  float reverseGearKmh = 3.7f;  // what the reverse gear gives, for planning
  float turnGainRate = 0.03f;
  float turnRadius = 10.0f;  // turning round at the turning speed: the root's circle
  float sideShift = 8.5f;    // at most this far off its line, the lead-in's steering law takes over
  float reverseRunOn = 3.0f;  // backing up to a lead-in: this far past its start
  float noseSwing = 3.0f;     // ... and the nose beyond it (the grid is grown by the width)
  float turnSpeed = 4.0f;     // km/h while turning sharply: the middle axles scrub
  // The aim more than 30 degrees off: no faster than the lock allows, and never above this.
  float sharpTurnSpeed = 9.0f;
  float lockMargin = 0.85f;  // share of the lock a curve's speed is planned with
  // A grid route that heads this far off the machine's way within turnRoundSight metres (points
  // nearer than turnRoundAhead do not count), or comes to the lead-in this far off its way,
  // asks the pose search for a route in arcs: the lock falls with speed (half at 10 km/h), so
  // the 10.5 m arc is a walking-pace one and the wide ones are preferred.
  float turnRoundSight = 30.0f, turnRoundAhead = 8.0f, turnRoundAngle = 100.0f;
  float poseRadii[3] = {24.0f, 15.0f, 10.5f};
  // Extra cost per metre on each arc: about the time it takes against the yard route's cruise
  // (the lock allows about 9 km/h on the 15 m arc, 4 km/h on the 10.5 m one).
  float poseCost[3] = {0.1f, 1.2f, 4.0f};
  // Onto a trailer standing in the open cross lane there is room for wider arcs, and the
  // follower drives the tighter ones at a walking pace (it cuts inside them at full lock):
  // the wide ones are preferred the more.
  float trailerPoseRadii[3] = {28.0f, 20.0f, 12.0f};
  float trailerPoseCost[3] = {0.3f, 3.0f, 8.0f};
  float halfLength = 5.0f;        // the side frames' ends from the middle, and a little
  float loadedHalfLength = 6.6f;  // ... or a carried 40 ft box's
  float poseRunInMin = 4.0f;      // the traffic lane before a line's mouth is about 20 m wide
  float poseClearRunOn = 2.0f;    // the pose route ends this far short of where the body clears
  int maxAttempts = 4;
  // Driving on over the tractor: it must stand in line within this (metres across, degrees; the
  // side frames leave about 0.45 m either side of its 2.6 m), and its nose this far ahead of
  // its root.
  float tractorOffLine = 0.3f, tractorAskew = 2.0f, tractorNose = 3.0f;
  float overTractorSpeed = 12.0f;  // km/h between the frames
  float clearOfCab = 2.6f;         // metres the box is lifted off the trailer before it moves on
  float movedFrom = 2.0f;
  // Coming in over a trailer, the spreader is let down on the last metres to this far over the
  // box's roof (the box's half height above its centre), which nothing else on the way reaches.
  float preLowerFrom = 14.0f, preLowerOver = 1.5f,
        boxHalfHeight = 1.3f;  // a machine this far from its start is routed round where it stands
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

bool StraddleDriver::PlanGoal(GameController& gc, bool setDown) {
  if (!routes_ && gc.yard) {
    RouteTuning rt;
    rt.halfWidth = kT.halfWidth;
    // The routes know the other machines (and the port truck's trailer) where they stand now,
    // not where the level put them: a truck that has driven up to the carrier has left its
    // start free, and stands where it is blocked below.
    YardData now = *gc.yard;
    auto moved = [&](const SceneObject* o, Pose& pose) {
      if (!o) return;
      const Vec3 at = o->transform().position();
      if (glm::length(Xz(at) - Xz(pose.position)) < kT.movedFrom) return;
      const Vec3 f = o->transform().forward();
      pose.position = at;
      pose.euler = Vec3(0.0f, std::atan2(f.x, f.z) / kDeg2Rad, 0.0f);
    };
    for (int i = 0; i < kVehicleCount; ++i)
      if (i != kStraddle && gc.vehicles[size_t(i)].driving)
        moved(gc.vehicles[size_t(i)].obj.get(), now.machines[size_t(i)].start);
    moved(gc.trailerObj.get(), now.trailerStart);
    routes_ = std::make_unique<YardRoutes>(now, kStraddle, rt);
  }
  const bool trailer =
      setDown ? step_.to == SetDownAt::kTrailer : step_.from == PickUpFrom::kTrailer;
  SceneObject* place = nullptr;
  if (trailer) {
    TrailerController* tc = gc.trailerController.get();
    place = tc ? tc->containerPivot.get() : nullptr;
  } else if (setDown) {
    place = gc.target4.get();
  } else {
    // The container the guidance pointer aims at (the marked one).
    StraddleController* sc = gc.straddleScript.get();
    place = sc && sc->lookAtScript ? sc->lookAtScript->path.get() : nullptr;
    if (!place || place == root_.get()) place = gc.target1.get();
    box_ = place;
  }
  if (!place) {
    Log::Warning("autoplay: the straddle carrier sees no place to go to");
    return false;
  }
  const Transform& pt = place->transform();
  goal_.spot = Xz(pt.position());

  // The trailer and the truck where they stand now are kept out of the routes (the yard's data
  // knows them only at their start).
  if (routes_) {
    for (SceneObject* o : {gc.trailerObj.get(), gc.vehicles[kPortTruck].obj.get()}) {
      if (!o) continue;
      const Vec2 c = Xz(o->transform().position()), f = Unit(Xz(o->transform().forward()));
      for (float s = -6.0f; s <= 6.0f; s += 2.0f) routes_->BlockContact(c + f * s, kT.parkedRadius);
    }
  }

  if (trailer) {
    // Over a trailer from its tail, facing the way the trailer faces (the truck's way).
    SceneObject* t = gc.trailerObj.get();
    goal_.axis = Unit(Xz(t ? t->transform().forward() : pt.forward()));
    const float mouth = kT.trailerHalfLength;
    float runUp = kT.runUpMax;
    goal_.leadIn = mouth + runUp;
    goal_.roof = pt.position().y + kT.boxHalfHeight;
    return true;
  }
  // Onto a line along its length: from whichever end is nearer, with as long a straight
  // before the line's mouth as the ground allows.
  const Vec2 length = Unit(Xz(pt.right()));  // a box's length runs along its own x
  float best = 1e30f;
  for (Vec2 d : {length, -length}) {
    float mouth = 0.0f;
    while (mouth < 200.0f && routes_ && routes_->Inside(goal_.spot - d * mouth)) mouth += 1.0f;
    mouth += kT.mouthMargin + kT.halfWidth;
    float runUp = kT.runUpMin;
    for (float r = kT.runUpMin; r <= kT.runUpMax; r += 2.0f) {
      bool free = true;
      for (float s = mouth; s <= mouth + r && free; s += 1.0f)
        free = !routes_ || !routes_->Inside(goal_.spot - d * s);
      if (!free) break;
      runUp = r;
    }
    const Vec2 start = goal_.spot - d * (mouth + runUp);
    const float cost = 2.0f * mouth + glm::length(start - v_.pos);
    if (cost < best) {
      best = cost;
      goal_.axis = d;
      goal_.leadIn = mouth + runUp;
    }
  }
  return true;
}

// Out of a line: back the way it came in (the reverse gear is slow), or on through its far end,
// whichever brings the machine sooner to the start of its next lead-in.
void StraddleDriver::ChooseExit(GameController& gc) {
  const Goal pick = goal_;
  const float near = pick.leadIn - kT.runUpMin;  // the mouth behind, and a little
  float far = 0.0f;
  while (far < 300.0f && routes_ && routes_->Inside(pick.spot + pick.axis * far)) far += 1.0f;
  far += kT.mouthMargin + kT.halfWidth + 6.0f;
  exitForward_ = false;
  exitAlong_ = -near;
  // Off a trailer: on over the tractor, which stands in line ahead and fits between the side
  // frames, when the set-down place lies that way (the reverse gear is a walking pace, but
  // turning round loaded beside the truck costs more); back the way it came where the tractor
  // stands askew or off the line, or the place lies behind.
  if (step_.from == PickUpFrom::kTrailer) {
    const SceneObject* tractor = gc.vehicles[kPortTruck].obj.get();
    const SceneObject* place = gc.target4.get();
    if (!tractor || !place ||
        glm::dot(Xz(place->transform().position()) - pick.spot, pick.axis) < 0.0f)
      return;
    const Vec2 at = Xz(tractor->transform().position()) - pick.spot;
    const Vec2 heading = Unit(Xz(tractor->transform().forward()));
    const float ahead = glm::dot(at, pick.axis);
    if (ahead > 0.0f && std::fabs(glm::dot(at, RightOf(pick.axis))) < kT.tractorOffLine &&
        std::fabs(AngleRight(pick.axis, heading)) < kT.tractorAskew) {
      exitForward_ = true;
      exitAlong_ = ahead + kT.tractorNose + kT.halfLength;
    }
    Log::Debug("autoplay: the straddle carrier leaves the trailer " +
               std::string(exitForward_ ? "on over the tractor" : "backwards"));
    return;
  }
  if (!routes_ || !PlanGoal(gc, true)) {
    goal_ = pick;
    return;
  }
  const Vec2 start = goal_.spot - goal_.axis * goal_.leadIn;
  goal_ = pick;
  auto length = [&](Vec2 from) {
    const std::vector<Vec2> r = routes_->Plan(from, start);
    float l = 0.0f;
    for (size_t i = 1; i < r.size(); ++i) l += glm::length(r[i] - r[i - 1]);
    return r.empty() ? 1e6f : l;
  };
  const float cruise = kT.cruise / kMsToKmh, lead = kT.leadInSpeed / kMsToKmh;
  const float back =
      near / (kT.reverseGearKmh / kMsToKmh) + length(pick.spot - pick.axis * near) / cruise;
  const float on = far / lead + length(pick.spot + pick.axis * far) / cruise;
  exitForward_ = on < back;
  exitAlong_ = exitForward_ ? far : -near;
  Log::Debug("autoplay: the straddle carrier leaves the line " +
             std::string(exitForward_ ? "ahead" : "backwards") + " (about " +
             std::to_string(int(on)) + " s ahead, " + std::to_string(int(back)) + " s back)");
}

void StraddleDriver::Route() {
  // Already on the line, facing along it and far enough short of the spot: the lead-in starts
  // where the machine stands.
  const float short_ = -AlongError();
  if (std::fabs(AcrossError()) < 1.5f && glm::dot(v_.fwd, goal_.axis) > 0.985f &&
      short_ > kT.trailerHalfLength + kT.runUpMin * 0.5f && short_ < goal_.leadIn)
    goal_.leadIn = short_;
  const Vec2 start = goal_.spot - goal_.axis * goal_.leadIn;
  route_.clear();
  // Facing the lead-in's way already with its start behind, a little to one side (a truck
  // parked beside the machine): straight back past the start, then in along the line.
  const Vec2 rel = start - v_.pos;
  reverseFirst_ = glm::dot(v_.fwd, goal_.axis) > 0.95f && glm::dot(rel, v_.fwd) < -2.0f &&
                  std::fabs(glm::dot(rel, v_.right)) < kT.sideShift;
  if (reverseFirst_) reverseTo_ = start - goal_.axis * kT.reverseRunOn;
  // Where the route hands over to the lead-in: its start, or the pose route's end.
  float handOver = goal_.leadIn;
  bool pose = false;
  if (routes_ && !reverseFirst_) {
    route_ = routes_->Plan(v_.pos, start);
    // A grid route that sets off behind the machine, or comes to the lead-in against its way,
    // would have it turn round on the spot at a walking pace: the pose search finds arcs it
    // can drive instead, onto the lead-in's line where the whole body first stands clear of
    // the line's stacks (or of the trailer).
    if (TurnsRound(route_, start)) {
      const bool loaded = phase_ == Phase::kPlanSetDown || phase_ == Phase::kDriveToSetDown;
      PoseRouteTuning pt;
      const bool ontoTrailer = !loaded && step_.from == PickUpFrom::kTrailer;
      for (int k = 0; k < 3; ++k) {
        pt.radii[k] = ontoTrailer ? kT.trailerPoseRadii[k] : kT.poseRadii[k];
        pt.tightCost[k] = ontoTrailer ? kT.trailerPoseCost[k] : kT.poseCost[k];
      }
      pt.halfLength = loaded ? kT.loadedHalfLength : kT.halfLength;
      pt.halfWidth = kT.halfWidth;
      pt.maxReverse = 0.0f;  // the follower drives forwards only
      pt.runInMin = kT.poseRunInMin;
      float clear = 0.0f;
      while (clear < goal_.leadIn && !routes_->BodyClear(goal_.spot - goal_.axis * clear,
                                                         goal_.axis, pt.halfLength, pt.halfWidth))
        clear += 1.0f;
      const float to = std::min(goal_.leadIn, clear + kT.poseClearRunOn);
      const PoseRoute pr =
          routes_->PlanPose(v_.pos, v_.fwd, goal_.spot - goal_.axis * to, goal_.axis, pt);
      Log::Debug("autoplay: straddle pose search " + std::string(pr.ok ? "found" : "found no") +
                 " route onto the line " + std::to_string(int(to)) + " m short of the spot");
      if (pr.ok && pr.reversePoints == 0 && !pr.route.empty()) {
        route_ = pr.route;
        handOver = to;
        pose = true;
      }
    }
  }
  if (reverseFirst_) route_ = {start};
  if (route_.empty()) {
    Log::Warning("autoplay: no yard route for the straddle carrier; taking the straight line");
    route_ = {v_.pos, start};
  }
  for (float s = handOver - 2.0f; s > -4.0f; s -= 2.0f)
    route_.push_back(goal_.spot - goal_.axis * s);
  progress_ = 0;
  turning_ = false;
  std::string line = "autoplay: straddle route to (" + std::to_string(goal_.spot.x) + ", " +
                     std::to_string(goal_.spot.y) + ") heading (" + std::to_string(goal_.axis.x) +
                     ", " + std::to_string(goal_.axis.y) + "), lead-in " +
                     std::to_string(goal_.leadIn) + " m" + (pose ? ", arcs" : "") + ":";
  for (size_t i = 0; i < route_.size(); i += 4)
    line += " " + std::to_string(int(route_[i].x)) + "," + std::to_string(int(route_[i].y));
  Log::Debug(line);
}

bool StraddleDriver::TurnsRound(const std::vector<Vec2>& route, Vec2 start) const {
  if (glm::dot(start - v_.pos, v_.fwd) < 0.0f) return true;
  // Setting off: the first metres of the route against the machine's heading.
  float run = 0.0f;
  Vec2 prev = v_.pos;
  for (size_t i = 0; i < route.size() && run < kT.turnRoundSight; ++i) {
    run += glm::length(route[i] - prev);
    prev = route[i];
    if (glm::length(route[i] - v_.pos) > kT.turnRoundAhead &&
        glm::dot(Unit(route[i] - v_.pos), v_.fwd) < std::cos(kT.turnRoundAngle * kDeg2Rad))
      return true;
  }
  // Arriving: the last metres before the lead-in's start against the lead-in's way.
  if (route.size() < 2) return false;
  for (size_t i = route.size() - 1; i > 0; --i) {
    const Vec2 d = route.back() - route[i - 1];
    if (glm::length(d) < kT.turnRoundAhead) continue;
    return glm::dot(Unit(d), goal_.axis) < std::cos(kT.turnRoundAngle * kDeg2Rad);
  }
  return false;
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
  float target = onLine ? kT.leadInSpeed : kT.cruise;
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
      // Off a trailer the machine moves on as soon as the box clears the tractor's cab; it
      // goes on up to the top on the way.
      if (phase_ == Phase::kLift && step_.from == PickUpFrom::kTrailer &&
          v_.spreader.y - gripHeight_ > kT.clearOfCab) {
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
                  ? kT.overTractorSpeed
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
