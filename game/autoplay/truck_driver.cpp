#include "game/autoplay/truck_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/autoplay/side_approach.h"
#include "game/autoplay/truck_manoeuvre.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/container_at_target.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/ship_crane/ship_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {

// How the driver handles the truck: a 5.9 m tractor (wheelbase 2.95 m, rear axle 1.35 m behind
// its root, assets/machines/truck.json) pulling a 12.6 m trailer whose axles run about 10 m
// behind the fifth wheel: the trailer needs a few of those 10 m of straight to line up.
struct Tuning {
  float wheelbase = 2.95f;
  float rearAxleBehind = 1.35f;
  float maxSteerFallback = 35.0f;  // degrees, if the driving model has none set
  float steerHalfAt = 20.0f;       // km/h at which the lock has fallen to half (if not set)
  float routeHalfWidth = 1.6f;     // the trailer cuts inside curves: routes keep this clear
  float leadIn = 40.0f;            // straight before the stop: the trailer squares up on it
  float headOnLeadIn = 28.0f;      // ... in line ahead of the straddle carrier (not a place)
  float placeLeadIn = 50.0f;  // ... onto the trailer place, which takes 2 degrees only: the turn
                              // onto the straight eats its first 15 m
  float startAhead = 10.0f;   // the yard route starts this far ahead of the root
  float openRunUp = 20.0f;    // the straight runs on this far back in open ground
  float halfLength = 8.0f;    // the lead-in is checked this far either side of the root
  // Into a crane's truck lane the truck drives on its own line, the box over it, with nothing to
  // keep clear on one side more than the other: the lane may run past a crane's leg on either
  // side, so the lead-in is checked on the line itself (beside a machine, 1 m out from it).
  float laneOuterSide = 0.0f;
  // A grid route that comes to the RTG lane's straight from its far side (turning onto it by
  // more than this, degrees) asks for a hairpin the rig cannot take round the block's end: the
  // pose search's way onto the straight is driven instead. The route's heading is read this far
  // back from the straight's start. (On the open quay the rig cuts such a turn and lines up on
  // the long straight in time.)
  float hairpinTurn = 100.0f;
  float arrivalSight = 6.0f;
  // A route this close to the ship crane's legs (where they stand now) runs into them: the
  // trailer cuts inside a curve by a metre and more.
  float legClearance = 3.0f;
  float cruise = 26.0f;         // km/h on the route
  float leadInSpeed = 18.0f;    // km/h on the final straight
  float crawl = 1.6f;           // km/h over the last metre
  float decel = 0.9f;           // m/s^2 planned when slowing for the stop
  float lateralAccel = 1.0f;    // m/s^2 allowed in curves: an empty trailer is light
  float cornerPreview = 40.0f;  // metres of route ahead looked at for bends
  float lookAheadMin = 7.0f, lookAheadPerKmh = 0.25f;
  float lineOffsetGain = 0.04f;   // 1/m^2: curvature per metre off the final line
  float lineHeadingGain = 0.35f;  // 1/m: curvature per radian of heading off it
  float lineCapture = 0.9f;       // heading cosine from which the line is tracked
  float stopTolerance = 0.12f;    // metres of the box's remaining distance counted as there
  float brakeAbove = 1.3f;        // km/h: the pedal brakes above this; below it would reverse
  // km/h: standing. Loaded, the truck creeps on at about 0.3 km/h on its holding brake (the
  // pedal cannot brake below the speed at which it would latch into reverse); the trailer place
  // counts a trailer below 0.5 km/h as stopped.
  float settleSpeed = 0.45f;
  float settleSeconds = 0.6f;
  float judgeSeconds = 1.5f;  // standing on the place, for its countdown to start
  float rockSeconds = 5.0f;   // ... while the box on the trailer rocks out of square
  float nudge = 0.3f;         // metres the box is moved on when the place does not take it
  // A loaded truck stops this far short: it creeps on until the crane has lifted the box, and
  // the place lets go of a box 1 m past its centre.
  float loadedStopShort = 0.6f;
  float onTrailerRadius = 1.5f;  // a box this close to the trailer's pivot rides on it
  float acceptAlong = 0.4f;      // a stop this close along the line is kept (else crept)
  float acceptAtPlace = 0.8f;    // the place takes a box within 1 m of its centre
  float acceptAcross = 0.55f;    // ... and across it
  float acceptYaw = 1.7f;        // degrees: the place takes 2
  // A loaded trailer rocks about its kingpin as it stands, up to this far from square.
  float rockingYaw = 3.5f;
  float creepSpeed = 1.5f;    // km/h to close a short or long stop along the line
  float maxCreep = 4.0f;      // a stop further off than this is driven again
  float stuckSeconds = 2.5f;  // pedal down and not moving: against something
  float unstickBack = 6.0f;   // metres to back away before planning again
  float contactRadius = 1.0f;
  float reverseSpeed = 3.0f;     // km/h, straight back only: a trailer jack-knifes
  float pedalTrimRate = 0.12f;   // pedal added per second and km/h of shortfall
  float cancelSeconds = 2.0f;    // a countdown gone for this long: stop again
  float handOverRadius = 10.0f;  // the switch key boards a machine this close
  // ... the ship-to-shore crane within 50 m of its root, high up on its portal: kept a little
  // inside it, for the tractor that stops a little off its mark.
  float shipBoardRadius = 47.0f;
  const char* quayLane = "stsLaneB";  // the quay lane between the crane's legs, under its trolley
  float movedFrom = 2.0f;             // a machine this far from its start is not where routes know
  int maxAttempts = 5;
};
constexpr Tuning kT{};

constexpr float kMsToKmh = 3.6f;

Vec2 Xz(const Vec3& v) {
  return {v.x, v.z};
}
Vec2 Unit(Vec2 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0, 1);
}

SceneObject* FindDescendant(SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (SceneObject* f = FindDescendant(&c->gameObject(), name)) return f;
  }
  return nullptr;
}

// Where the box stops under the ship-to-shore crane, read from the level as a player sees it:
// the quay lane under the crane's trolley, level with the crane's job in the ship (the lit
// destination for a loaded truck, the marked box for an empty one), within the rails' travel
// and the switch key's reach of the crane where it stands.
HandOverMark ShipCraneMark(const GameController& gc, bool loaded) {
  const ShipCraneController* sc = gc.shipCraneScript.get();
  const SceneObject* crane = gc.vehicles[kShipCrane].obj.get();
  if (!sc || !crane || !gc.yard) return {};
  const SurfaceData* lane = nullptr;
  for (const SurfaceData& s : gc.yard->surfaces)
    if (s.name == kT.quayLane) lane = &s;
  if (!lane) return {};
  ShipCraneReach r;
  r.laneX = lane->area.pose.position.x;
  r.railMin = sc->initialPosition.z + sc->railBackLimit;
  r.railMax = sc->initialPosition.z + sc->railForwardLimit;
  r.craneRoot = crane->transform().position();
  r.boardRadius = kT.shipBoardRadius;
  r.boxBehind = gc.yard->truck.trailerBehind;
  r.groundY = gc.yard->groundY;
  const SceneObject* job = (loaded ? gc.target2 : gc.target1).get();
  const float jobZ = job ? job->transform().position().z : r.craneRoot.z;
  return ShipCraneStop(jobZ, r);
}

const char* PhaseName(TruckDriver::Phase p) {
  using P = TruckDriver::Phase;
  switch (p) {
    case P::kWaitForControl:
      return "wait for control";
    case P::kPlan:
      return "plan";
    case P::kDrive:
      return "drive";
    case P::kStop:
      return "stop on the mark";
    case P::kBackUp:
      return "creep onto the mark";
    case P::kUnstick:
      return "back away from an obstacle";
    case P::kWaitForCrane:
      return "wait for the portal crane";
    case P::kCraneWorking:
      return "the portal crane works";
    case P::kHandOver:
      return "stand for the next machine";
    case P::kGiveUp:
      return "give up";
  }
  return "?";
}

}  // namespace

TruckDriver::TruckDriver(const AutoplayStep& step, int next) : step_(step), next_(next) {}
TruckDriver::~TruckDriver() = default;

std::string TruckDriver::status() const {
  std::string s = PhaseName(phase_);
  if (step_.to == SetDownAt::kNextMachine && phase_ == Phase::kDrive)
    s = "drive up to the next machine";
  else if (phase_ == Phase::kDrive)
    s = "drive to the trailer place";
  if (attempts_ > 0) s += " (attempt " + std::to_string(attempts_ + 1) + ")";
  return s;
}

void TruckDriver::Enter(Phase p) {
  phase_ = p;
  phaseTime_ = 0;
}

bool TruckDriver::Look(GameController& gc, float dt) {
  root_ = gc.vehicles[kPortTruck].obj;
  trailer_ = gc.trailerController;
  if (!root_ || !trailer_) return false;
  if (!pivot_) pivot_ = trailer_->containerPivot;
  if (!pivot_) pivot_ = FindDescendant(&trailer_->gameObject(), "ContainerPivot");
  if (!pivot_) return false;
  const Transform& t = root_->transform();
  v_.pos = Xz(t.position());
  v_.fwd = Unit(Xz(t.forward()));
  v_.right = RightOf(v_.fwd);
  v_.box = Xz((box_ ? box_ : pivot_)->transform().position());
  v_.trailerFwd = Unit(Xz(trailer_->transform().forward()));
  const float along = seen_ && dt > 0 ? glm::dot(v_.pos - lastPos_, v_.fwd) / dt : 0.0f;
  float shown = 0.0f;
  if (auto* car = gc.vehicles[kPortTruck].driving.get()) shown = car->speedInKmH;
  // Physics steps at 50 Hz, frames come at 60: a frame without a step shows no motion and keeps
  // the sign it had.
  if (along < -0.05f) backwards_ = true;
  if (along > 0.05f) backwards_ = false;
  v_.speed = backwards_ ? -shown : shown;
  lastPos_ = v_.pos;
  seen_ = true;
  return true;
}

float TruckDriver::MaxSteer() const {
  if (root_)
    if (auto* car = root_->GetComponent<SimpleCarController>())
      if (car->maxSteeringAngle > 1.0f) return car->maxSteeringAngle;
  return kT.maxSteerFallback;
}

float TruckDriver::HalfLockSpeed() const {
  if (root_)
    if (auto* car = root_->GetComponent<SimpleCarController>())
      if (car->speedLimitForSteering > 1.0f) return car->speedLimitForSteering;
  return kT.steerHalfAt;
}

bool TruckDriver::Plan(GameController& gc) {
  RouteTuning rt;
  rt.halfWidth = kT.routeHalfWidth;
  if (!routes_ && gc.yard) routes_ = std::make_unique<YardRoutes>(*gc.yard, kPortTruck, rt);
  if (!headOnRoutes_ && gc.yard && next_ == kStraddle && step_.to == SetDownAt::kNextMachine) {
    YardData open = *gc.yard;
    open.machines[kStraddle].footprint.clear();
    headOnRoutes_ = std::make_unique<YardRoutes>(open, kPortTruck, rt);
  }
  if (routes_ && gc.yard) KeepClearOfMovedMachines(gc, *routes_);
  if (headOnRoutes_ && gc.yard) KeepClearOfMovedMachines(gc, *headOnRoutes_);
  // The box stands this far along the tractor from its root when the trailer is straight.
  const float behind = gc.yard ? gc.yard->truck.trailerBehind : 6.4f;

  // Whether a box rides on the trailer, known to it or standing on its pivot: then the box
  // itself is what has to stand on the mark (it may sit a little off the pivot).
  box_ = trailer_->containerObject;
  const Vec3 pivot = pivot_->transform().position();
  for (size_t i = 0; i < gc.objectRefList.size() && !box_; ++i) {
    SceneObject* o = gc.objectRefList[i].get();
    if (o && o->CompareTag("Container") &&
        glm::length(o->transform().position() - pivot) < kT.onTrailerRadius)
      box_ = o;
  }
  const bool loaded = bool(box_);
  if (loaded) v_.box = Xz(box_->transform().position());
  stopShort_ = loaded && step_.to == SetDownAt::kTrailerPlace ? kT.loadedStopShort : 0.0f;
  const Vec3 boxAt = (box_ ? box_ : pivot_)->transform().position();
  const float along = -behind + trailer_->transform().inverseTransformPoint(boxAt).z;

  SideApproachTuning t;
  t.parkOffset = 0.0f;  // the box on the root's own line
  t.leadIn = step_.to == SetDownAt::kTrailerPlace ? kT.placeLeadIn : kT.leadIn;
  t.startAhead = kT.startAhead;
  t.openRunUp = kT.openRunUp;
  t.halfLength = kT.halfLength;
  if (step_.to == SetDownAt::kNextMachine && (next_ == kRtgCrane || next_ == kShipCrane))
    t.outerSide = kT.laneOuterSide;
  t.reverseAlignment = 2.0f;  // never back a trailer up along a route

  auto plan = [&](Vec2 mark, Vec2 axis) {
    SideApproach a = PlanSideApproach(routes_.get(), v_.pos, v_.fwd, mark, axis, along, t);
    if (!a.ok) {
      Log::Warning("autoplay: no yard route for the truck; taking the straight line");
      a = PlanSideApproach(nullptr, v_.pos, v_.fwd, mark, axis, along, t);
    }
    return a;
  };

  SideApproach a;
  if (step_.to == SetDownAt::kTrailerPlace) {
    goalObj_ = gc.portalCraneDestination;
    if (!goalObj_) return false;
    mark_ = Xz(goalObj_->transform().position());
    a = plan(mark_, Unit(Xz(goalObj_->transform().forward())));
  } else {
    goalObj_ = next_ >= 0 ? gc.vehicles[size_t(next_)].obj : Ref<SceneObject>();
    if (!goalObj_) return false;
    const Transform& m = goalObj_->transform();
    float spreaderAlong = 0.0f;
    if (SceneObject* s = FindDescendant(goalObj_.get(), "Spreader"))
      spreaderAlong = m.inverseTransformPoint(s->transform().position()).z;
    const Vec2 mPos = Xz(m.position()), mFwd = Unit(Xz(m.forward()));
    if (next_ == kShipCrane) {
      const HandOverMark h = ShipCraneMark(gc, loaded);
      if (!h.ok) {
        Log::Warning("autoplay: no stop on the quay lane within the ship crane's reach");
        return false;
      }
      a = plan(h.mark, h.axis);
      mark_ = h.mark;
      if (!a.ok) return false;
    }
    // In line ahead of the straddle carrier, facing it, where the way there comes in from ahead
    // (a truck that would pass the carrier to turn round stops beside it instead). The carrier
    // takes the trailer as it stands: a shorter straight does.
    if (headOnRoutes_) {
      const HandOverMark h = StraddleHeadOnMark(mPos, mFwd);
      SideApproachTuning ht = t;
      ht.leadIn = kT.headOnLeadIn;
      const SideApproach b =
          PlanSideApproach(headOnRoutes_.get(), v_.pos, v_.fwd, h.mark, h.axis, along, ht);
      const bool facing = b.ok && glm::dot(b.parkFwd, mFwd) < -0.99f;
      Log::Debug(
          std::string("autoplay: the truck stops ") +
          (facing ? "in line ahead of the straddle carrier" : "beside the straddle carrier"));
      if (facing) a = b, mark_ = h.mark;
    }
    auto room = [&](Vec2 p) { return routes_ ? routes_->Clearance(p) : 0.0f; };
    // The mark may depend on the way the truck comes in: plan for the way it faces, and again
    // for the other way if the plan turned it round.
    Vec2 heading = glm::dot(v_.fwd, mFwd) >= 0 ? mFwd : -mFwd;
    if (!a.ok) {
      HandOverMark h = next_ == kRtgCrane
                           ? LaneMarkUnder(mPos, mFwd)
                           : HandOverMarkFor(next_, mPos, mFwd, spreaderAlong, heading, room);
      if (!h.ok) {
        Log::Warning("autoplay: the truck has no way to hand its box to machine " +
                     std::to_string(next_));
        return false;
      }
      a = plan(h.mark, h.axis);
      mark_ = h.mark;
      if (a.ok && glm::dot(a.parkFwd, heading) < 0) {
        const HandOverMark o =
            next_ == kRtgCrane ? h
                               : HandOverMarkFor(next_, mPos, mFwd, spreaderAlong, -heading, room);
        if (glm::length(o.mark - h.mark) > 0.01f) {
          SideApproach b = plan(o.mark, o.axis);
          if (b.ok && glm::dot(b.parkFwd, heading) < 0) a = b, mark_ = o.mark;
        }
      }
    }
  }
  if (!a.ok) return false;
  if (step_.to == SetDownAt::kNextMachine && next_ == kRtgCrane) DrivableArrival(a);
  // A way past the ship crane's legs where they stand now: planned again round them.
  if (routes_ && ShipCraneLegsNear(gc, a.route) && KeepClearOfTheShipCrane(gc, *routes_)) {
    Log::Debug("autoplay: the truck's way runs by the ship crane's legs; planning round them");
    return Plan(gc);
  }
  route_ = a.route;
  progress_ = 0;
  leadInFrom_ = route_.size() > a.leadInPoints ? route_.size() - a.leadInPoints : 0;
  parkPos_ = a.parkPos;
  parkFwd_ = a.parkFwd;
  std::string line = "autoplay: truck route, box to (" + std::to_string(mark_.x) + ", " +
                     std::to_string(mark_.y) + ") heading (" + std::to_string(parkFwd_.x) + ", " +
                     std::to_string(parkFwd_.y) + ")" + (loaded ? ", loaded" : "") + ":";
  for (size_t i = 0; i < route_.size(); i += 3)
    line += " " + std::to_string(int(route_[i].x)) + "," + std::to_string(int(route_[i].y));
  Log::Debug(line);
  return true;
}

// The ship-to-shore crane runs along its rails to its job: its legs stand on the quay where the
// crane stopped, not where the routes have them. (Its old place stays blocked: no route needs
// it.) Only a way that runs by them is planned again: the legs' margins would bend every other.
static std::vector<BoxArea> ShipCraneLegsNow(const GameController& gc) {
  const SceneObject* crane = gc.vehicles[kShipCrane].obj.get();
  if (!crane || !gc.yard) return {};
  const MachinePlacement& start = gc.yard->machines[kShipCrane];
  const Vec3 at = crane->transform().position();
  if (glm::length(Xz(at) - Xz(start.start.position)) < kT.movedFrom) return {};
  Pose now = start.start;
  now.position = at;
  std::vector<BoxArea> legs;
  for (const BoxArea& f : start.footprint) legs.push_back(PlaceBox(now, f));
  return legs;
}

bool TruckDriver::ShipCraneLegsNear(const GameController& gc,
                                    const std::vector<Vec2>& route) const {
  if (next_ == kShipCrane || route.size() < 2) return false;
  for (const BoxArea& b : ShipCraneLegsNow(gc)) {
    const Quat inv = glm::inverse(b.pose.rotation());
    auto near = [&](Vec2 p) {
      const Vec3 l = inv * (Vec3(p.x, b.pose.position.y, p.y) - b.pose.position);
      const float dx = std::max(0.0f, std::fabs(l.x) - 0.5f * b.size.x);
      const float dz = std::max(0.0f, std::fabs(l.z) - 0.5f * b.size.z);
      return std::hypot(dx, dz) < kT.legClearance;
    };
    for (size_t i = 1; i < route.size(); ++i) {
      const float l = glm::length(route[i] - route[i - 1]);
      for (float s = 0; s < l; s += 1.0f)
        if (near(route[i - 1] + (route[i] - route[i - 1]) * (s / l))) return true;
    }
  }
  return false;
}

bool TruckDriver::KeepClearOfTheShipCrane(const GameController& gc, YardRoutes& routes) {
  const SceneObject* crane = gc.vehicles[kShipCrane].obj.get();
  const std::vector<BoxArea> legs = ShipCraneLegsNow(gc);
  if (!crane || legs.empty()) return false;
  const Vec3 at = crane->transform().position();
  if (glm::length(Xz(at) - shipCraneBlockedAt_) < kT.movedFrom) return false;  // known already
  shipCraneBlockedAt_ = Xz(at);
  for (const BoxArea& b : legs) {
    const Quat q = b.pose.rotation();
    const bool alongZ = b.size.z >= b.size.x;
    const Vec2 dir = Unit(Xz(q * (alongZ ? Vec3(0, 0, 1) : Vec3(1, 0, 0))));
    const float length = alongZ ? b.size.z : b.size.x;
    const float r = 0.5f * (alongZ ? b.size.x : b.size.z);
    const Vec2 c = Xz(b.pose.position);
    for (float s = -0.5f * length + r; s <= 0.5f * length - r + 0.01f; s += r)
      routes.BlockContact(c + dir * s, r);
  }
  Log::Debug("autoplay: the truck keeps clear of the ship crane's legs at z " +
             std::to_string(at.z));
  return true;
}

void TruckDriver::DrivableArrival(SideApproach& a) const {
  if (!routes_ || a.reversePoints > 0 || !a.poseHeadings.empty()) return;
  if (a.route.size() < a.leadInPoints + 2) return;
  const size_t lead = a.route.size() - a.leadInPoints;
  size_t back = lead - 1;
  while (back > 0 && glm::length(a.route[lead] - a.route[back]) < kT.arrivalSight) --back;
  const Vec2 in = Unit(a.route[lead] - a.route[back]);
  if (glm::dot(in, a.parkFwd) > std::cos(kT.hairpinTurn * kDeg2Rad)) return;
  PoseRouteTuning pt;
  pt.centreAhead = -kT.rearAxleBehind;
  pt.halfLength = kT.halfLength;
  pt.maxReverse = 0.0f;  // a trailer is never backed along a route
  // Onto the straight where it starts in the open ground before the lane: the rig that comes
  // out of the turn a little wide has the run-up to line up on before the block's corner.
  const PoseRoute pr = routes_->PlanPose(v_.pos, v_.fwd, a.route[lead], a.parkFwd, pt);
  if (!pr.ok || pr.reversePoints > 0 || pr.route.empty()) {
    Log::Debug("autoplay: the truck's way onto its lane turns back on itself; no drivable one");
    return;
  }
  std::vector<Vec2> r = pr.route;
  r.insert(r.end(), a.route.begin() + long(lead) + 1, a.route.end());
  a.route = std::move(r);
  a.departurePoints = a.taperPoints = 0;
  Log::Debug("autoplay: the truck comes onto its lane in arcs it can drive");
}

// The routes know the machines where they start. One that has come up to the truck (to load
// it) stands where the truck drives off: its footprint where it is now goes into the grid too.
void TruckDriver::KeepClearOfMovedMachines(const GameController& gc, YardRoutes& routes) {
  for (int i = 0; i < kVehicleCount; ++i) {
    if (i == kPortTruck || i == next_ || !gc.vehicles[size_t(i)].driving) continue;
    const SceneObject* o = gc.vehicles[size_t(i)].obj.get();
    if (!o) continue;
    const MachinePlacement& start = gc.yard->machines[size_t(i)];
    const Vec3 at = o->transform().position();
    if (glm::length(Xz(at) - Xz(start.start.position)) < kT.movedFrom) continue;
    Pose now;
    now.position = at;
    now.euler =
        Vec3(0, std::atan2(o->transform().forward().x, o->transform().forward().z) / kDeg2Rad, 0);
    for (const BoxArea& f : start.footprint) {
      const BoxArea b = PlaceBox(now, f);
      const Quat q = b.pose.rotation();
      const Vec3 ax = q * Vec3(1, 0, 0), az = q * Vec3(0, 0, 1);
      // Discs along the long side, each as wide as the short side, cover the box.
      const bool alongZ = b.size.z >= b.size.x;
      const Vec2 dir = Unit(Xz(alongZ ? az : ax));
      const float length = alongZ ? b.size.z : b.size.x;
      const float r = 0.5f * (alongZ ? b.size.x : b.size.z);
      const Vec2 c = Xz(b.pose.position);
      for (float s = -0.5f * length + r; s <= 0.5f * length - r + 0.01f; s += r)
        routes.BlockContact(c + dir * s, r);
      Log::Debug("autoplay: the truck keeps clear of machine " + std::to_string(i) + " at (" +
                 std::to_string(c.x) + ", " + std::to_string(c.y) + ")");
    }
  }
}

float TruckDriver::BoxRemaining() const {
  return glm::dot(mark_ - v_.box, parkFwd_) - stopShort_;
}

float TruckDriver::BoxOffLine() const {
  return glm::dot(v_.box - mark_, RightOf(parkFwd_));
}

void TruckDriver::Steer(float curvature, KeyWriter& keys) {
  const float v = std::fabs(v_.speed);
  const float half = HalfLockSpeed();
  const float f = v < half ? half / (half + v) : 0.5f;
  const float want =
      std::clamp(SteerAngleFor(curvature, kT.wheelbase) / (MaxSteer() * f), -1.0f, 1.0f);
  // One key at a time: the driving model ignores the second while the first runs out.
  if (want > 0.01f) {
    keys.Hold(DriveKey::kA, false);
    if (UniInput::aScale <= 0.0f) keys.Feather(DriveKey::kD, want, UniInput::dScale);
  } else if (want < -0.01f) {
    keys.Hold(DriveKey::kD, false);
    if (UniInput::dScale <= 0.0f) keys.Feather(DriveKey::kA, -want, UniInput::aScale);
  } else {
    keys.Hold(DriveKey::kA, false);
    keys.Hold(DriveKey::kD, false);
  }
}

void TruckDriver::Speed(float target, KeyWriter& keys) {
  const float v = v_.speed;
  keys.Hold(DriveKey::kW, false);
  keys.Hold(DriveKey::kS, false);
  wantMove_ = std::fabs(target) > 0.5f;
  const float lag = std::fabs(target) - std::fabs(v);
  if (std::fabs(target) > 0.05f && lag > 0)
    pedalTrim_ = std::min(0.5f, pedalTrim_ + lag * kT.pedalTrimRate * lastDt_);
  else
    pedalTrim_ = std::max(0.0f, pedalTrim_ - kT.pedalTrimRate * lastDt_);
  if (target > 0.05f) {
    if (v < -0.5f) {
      keys.Hold(DriveKey::kW, true);  // rolling back: W brakes
    } else if (v < target) {
      keys.Feather(DriveKey::kW, std::clamp(0.2f + 0.1f * (target - v) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::wScale);
    } else if (v > target + 1.5f && v > kT.brakeAbove) {
      // Any touch of the pedal is the full brake while rolling forward: a short one.
      keys.Feather(DriveKey::kS, std::clamp(0.05f * (v - target), 0.05f, 0.5f), UniInput::sScale);
    }
  } else if (target < -0.05f) {
    if (v > 0.5f) {
      if (v > kT.brakeAbove) keys.Feather(DriveKey::kS, 0.3f, UniInput::sScale);
    } else if (v > target) {
      keys.Feather(DriveKey::kS, std::clamp(0.3f + 0.1f * (v - target) + pedalTrim_, 0.0f, 1.0f),
                   UniInput::sScale);
    }
  } else {
    // Standing: the holding brake (no pedal) does it; the pedal only while rolling on faster
    // than the point below which it would latch the other way.
    if (v > kT.brakeAbove) keys.Feather(DriveKey::kS, 0.3f, UniInput::sScale);
    if (v < -kT.brakeAbove) keys.Feather(DriveKey::kW, 0.3f, UniInput::wScale);
  }
}

TruckDriver::Progress TruckDriver::Follow(float dt, KeyWriter& keys) {
  if (route_.size() < 2) return Progress::kArrived;
  if (std::fabs(v_.speed) < 0.3f && wantMove_)
    stuckTime_ += dt;
  else
    stuckTime_ = 0;
  if (stuckTime_ > kT.stuckSeconds) {
    stuckTime_ = 0;
    return Progress::kStuck;
  }
  const Vec2 rear = v_.pos - v_.fwd * kT.rearAxleBehind;
  // The nearest point a little way ahead of the last one taken.
  float bestD = 1e30f;
  size_t bestI = progress_;
  for (size_t i = progress_; i < route_.size() && i < progress_ + 10; ++i) {
    const float d = glm::length(route_[i] - rear);
    if (d < bestD) bestD = d, bestI = i;
  }
  progress_ = bestI;
  const float speed = std::fabs(v_.speed);
  const float look = kT.lookAheadMin + kT.lookAheadPerKmh * speed;
  // Past the route's end the aim runs on along the final line.
  Vec2 aim = parkPos_ + parkFwd_ * look;
  for (size_t i = progress_; i < route_.size(); ++i)
    if (glm::length(route_[i] - rear) >= look) {
      aim = route_[i];
      break;
    }
  float curvature = PursuitCurvature(rear, v_.fwd, aim);
  const bool onFinal = progress_ >= leadInFrom_ && glm::dot(v_.fwd, parkFwd_) > kT.lineCapture;
  if (onFinal) {
    // On the final straight: hold the line itself, not the aim point, so the trailer behind
    // settles onto it.
    const Vec2 lineRear = parkPos_ - parkFwd_ * kT.rearAxleBehind;
    const float off = glm::dot(lineRear - rear, RightOf(parkFwd_));
    const float headingErr = AngleRightDeg(v_.fwd, parkFwd_) * kDeg2Rad;
    curvature = kT.lineOffsetGain * off + kT.lineHeadingGain * headingErr;
  }
  Steer(curvature, keys);

  float remaining = 0;
  if (onFinal) {
    remaining = BoxRemaining();
  } else {
    remaining = glm::length(route_[progress_] - rear);
    for (size_t i = progress_; i + 1 < route_.size(); ++i)
      remaining += glm::length(route_[i + 1] - route_[i]);
  }
  float target = onFinal ? kT.leadInSpeed : kT.cruise;
  const float curveLimit = std::sqrt(kT.lateralAccel / std::max(1e-3f, std::fabs(curvature)));
  target = std::min(target, curveLimit * kMsToKmh);
  target = std::min(
      target, CornerSpeed(route_, progress_, rear, kT.lateralAccel, kT.decel, kT.cornerPreview));
  target =
      std::min(target, StoppingSpeed(remaining, kT.cruise, kT.decel, kT.crawl, kT.stopTolerance));
  // Never below a crawl short of the mark: the profile's last centimetres would take forever.
  target = std::max(target, remaining > kT.stopTolerance ? kT.crawl : 0.0f);
  Speed(target, keys);
  return onFinal && remaining <= kT.stopTolerance ? Progress::kArrived : Progress::kGoing;
}

void TruckDriver::Drive(GameController& gc, float dt, KeyWriter& keys) {
  if (!Look(gc, dt)) return;
  lastDt_ = dt;
  phaseTime_ += dt;
  logTime_ += dt;
  if (logTime_ >= 1.0f) {
    logTime_ = 0;
    char line[260];
    std::snprintf(
        line, sizeof line,
        "autoplay: truck %s at (%.2f, %.2f) facing (%.3f, %.3f), %.1f km/h, box "
        "(%.2f, %.2f) %.2f to go %.2f off, trailer %.2f deg, keys W%.2f S%.2f A%.2f D%.2f",
        PhaseName(phase_), v_.pos.x, v_.pos.y, v_.fwd.x, v_.fwd.y, v_.speed, v_.box.x, v_.box.y,
        BoxRemaining(), BoxOffLine(), AngleRightDeg(parkFwd_, v_.trailerFwd), UniInput::wScale,
        UniInput::sScale, UniInput::aScale, UniInput::dScale);
    Log::Debug(line);
  }
  const SimpleCarController* car = gc.vehicles[kPortTruck].driving.get();
  const bool inUse = gc.activeVehicle == kPortTruck && (!car || car->controlled);
  auto still = [&] {
    keys.ReleaseAll();
    Speed(0, keys);
  };

  switch (phase_) {
    case Phase::kWaitForControl:
      keys.ReleaseAll();
      if (inUse && phaseTime_ > 0.5f) Enter(Phase::kPlan);
      break;
    case Phase::kPlan:
      still();
      if (std::fabs(v_.speed) > kT.settleSpeed * 2) break;
      if (Plan(gc)) Enter(Phase::kDrive);
      break;
    case Phase::kDrive:
      switch (Follow(dt, keys)) {
        case Progress::kArrived:
          Enter(Phase::kStop);
          break;
        case Progress::kStuck: {
          Log::Debug("autoplay: the truck is stuck; backing away to plan again");
          if (routes_) {
            const Vec2 end = v_.pos + v_.fwd * 3.0f;
            routes_->BlockContact(end + v_.fwd * kT.contactRadius, kT.contactRadius);
          }
          unstickFrom_ = v_.pos;
          Enter(Phase::kUnstick);
          break;
        }
        case Progress::kGoing:
          break;
      }
      break;
    case Phase::kUnstick:
      keys.ReleaseAll();
      Steer(0, keys);
      if (glm::length(v_.pos - unstickFrom_) < kT.unstickBack && phaseTime_ < 8.0f) {
        Speed(-kT.reverseSpeed, keys);
      } else {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) {
          if (++attempts_ >= kT.maxAttempts) {
            Enter(Phase::kGiveUp);
          } else {
            Enter(Phase::kPlan);
          }
        }
      }
      break;
    case Phase::kStop: {
      still();
      if (std::fabs(v_.speed) > kT.settleSpeed) {
        phaseTime_ = 0;
        break;
      }
      if (phaseTime_ < kT.settleSeconds) break;
      const float along = BoxRemaining(), across = BoxOffLine();
      const float yaw = std::fabs(AngleRightDeg(parkFwd_, v_.trailerFwd));
      if (step_.to == SetDownAt::kTrailerPlace && gc.trailerPlaceScript) {
        const ContainerAtTarget& p = *gc.trailerPlaceScript;
        if (p.countdownStarted || GameController::countdownTime > 0 ||
            gc.activeVehicle != kPortTruck) {
          Enter(Phase::kWaitForCrane);
          break;
        }
        // What the place judges: the box's (or the trailer's) centre against its own, and the
        // box's yaw, which rocks a degree or two either way on a trailer that stands square.
        const float toMark = glm::dot(mark_ - v_.box, parkFwd_);
        const bool on = std::fabs(toMark) < kT.acceptAtPlace && std::fabs(across) < kT.acceptAcross;
        const float boxYaw = p.readout.present ? std::fabs(p.readout.angle) : yaw;
        const bool square = yaw < kT.acceptYaw && boxYaw < kT.acceptYaw;
        float judge = 0.0f;
        if (on && yaw < kT.rockingYaw) judge = square ? kT.judgeSeconds : kT.rockSeconds;
        if (phaseTime_ < kT.settleSeconds + judge) break;
        Log::Debug("autoplay: the truck stopped " + std::to_string(toMark) + " m short, " +
                   std::to_string(across) + " m off the line, the trailer " + std::to_string(yaw) +
                   " degrees off, its box " + std::to_string(boxYaw));
        if (++attempts_ >= kT.maxAttempts) {
          Enter(Phase::kGiveUp);
        } else if (on && yaw < kT.rockingYaw) {
          // On the place and about square, and the place still does not take it: move the box
          // on a little toward the centre, where the trailer settles anew.
          stopShort_ = std::max(0.0f, std::min(stopShort_, toMark) - kT.nudge);
          Enter(Phase::kBackUp);
        } else if (std::fabs(across) < kT.acceptAcross && yaw < kT.rockingYaw &&
                   std::fabs(along) < kT.maxCreep) {
          Enter(Phase::kBackUp);
        } else {
          Enter(Phase::kPlan);
        }
        break;
      }
      if (std::fabs(along) < kT.acceptAlong && std::fabs(across) < kT.acceptAcross) {
        const float d =
            next_ == kShipCrane
                ? glm::length(goalObj_->transform().position() - root_->transform().position())
                : glm::length(Xz(goalObj_->transform().position()) - v_.pos);
        if (d >= (next_ == kShipCrane ? kT.shipBoardRadius : kT.handOverRadius))
          Log::Warning("autoplay: the truck stands " + std::to_string(d) +
                       " m from the next machine, beyond the switch radius");
        Enter(Phase::kHandOver);
        break;
      }
      Log::Debug("autoplay: the truck stopped " + std::to_string(along) + " m short, " +
                 std::to_string(across) + " m off the line, the trailer " + std::to_string(yaw) +
                 " degrees off");
      if (++attempts_ >= kT.maxAttempts)
        Enter(Phase::kGiveUp);
      else if (std::fabs(across) < kT.acceptAcross && yaw < kT.acceptYaw &&
               std::fabs(along) < kT.maxCreep)
        Enter(Phase::kBackUp);
      else
        Enter(Phase::kPlan);
      break;
    }
    case Phase::kBackUp: {
      // Square and on the line, only short or long: creep straight along it.
      keys.ReleaseAll();
      const float along = BoxRemaining();
      const float lineRearOff =
          glm::dot(parkPos_ - v_.pos, RightOf(parkFwd_));  // + : the line is to the right
      const float headingErr = AngleRightDeg(v_.fwd, parkFwd_) * kDeg2Rad;
      const float dir = along >= 0 ? 1.0f : -1.0f;
      // Backing, only the heading is held (the trailer leads and would swing out on a correction).
      Steer(dir > 0 ? kT.lineHeadingGain * headingErr + kT.lineOffsetGain * lineRearOff : 0.0f,
            keys);
      if (std::fabs(along) < kT.stopTolerance || phaseTime_ > 20.0f) {
        Speed(0, keys);
        if (std::fabs(v_.speed) < kT.settleSpeed) Enter(Phase::kStop);
      } else {
        Speed(dir * std::clamp(std::fabs(along) * 2.0f, 0.6f, kT.creepSpeed), keys);
      }
      break;
    }
    case Phase::kWaitForCrane:
      keys.ReleaseAll();
      if (gc.activeVehicle != kPortTruck) {
        craneSeen_ = true;
        Enter(Phase::kCraneWorking);
        break;
      }
      Speed(0, keys);
      // The countdown went away (the trailer rolled, the place let go): stop again.
      if (GameController::countdownTime <= 0 && gc.trailerPlaceScript &&
          !gc.trailerPlaceScript->countdownStarted && phaseTime_ > kT.cancelSeconds) {
        Log::Debug("autoplay: the countdown stopped before the crane took over");
        Enter(Phase::kStop);
      }
      break;
    case Phase::kCraneWorking: {
      // The crane has the controls; the truck stands on its holding brake.
      keys.ReleaseAll();
      if (next_ < 0) break;  // the crane takes the box away: the level ends there
      // Loaded: the box stands on the trailer and the crane's sequence has come to rest.
      const PortalCraneController* crane = gc.portalCraneScript.get();
      const bool idle = !crane || (!crane->autopilotRun && !crane->rotateEnabled &&
                                   !crane->moveToTargetEnabled && !crane->downToTargetEnabled &&
                                   !crane->liftTargetEnabled && !crane->containerToTrailerEnabled);
      if (craneSeen_ && inUse && idle && trailer_->containerObject) {
        Log::Debug("autoplay: the portal crane has loaded the truck and handed it back");
        done_ = true;
      }
      break;
    }
    case Phase::kHandOver:
      still();
      if (std::fabs(v_.speed) < kT.settleSpeed) done_ = true;
      break;
    case Phase::kGiveUp:
      still();
      if (phaseTime_ < lastDt_ * 1.5f)
        Log::Warning("autoplay: the truck gives up after " + std::to_string(attempts_) +
                     " attempts");
      break;
  }
}

std::unique_ptr<MachineDriver> MakeTruckDriver(const AutoplayLevel& level,
                                               const AutoplayStep& step) {
  if (step.to != SetDownAt::kTrailerPlace && step.to != SetDownAt::kNextMachine) return nullptr;
  // Which step of the level this is: the runner hands over a step of the row itself.
  const int n = level.stepCount();
  int index = -1;
  for (int i = 0; i < n; ++i)
    if (&level.steps[size_t(i)] == &step) index = i;
  if (index < 0)
    for (int i = 0; i < n && index < 0; ++i) {
      const AutoplayStep& s = level.steps[size_t(i)];
      if (s.machine == step.machine && s.from == step.from && s.to == step.to) index = i;
    }
  const int next = index >= 0 && index + 1 < n ? level.steps[size_t(index + 1)].machine : -1;
  if (step.to == SetDownAt::kNextMachine && next < 0) return nullptr;
  return std::make_unique<TruckDriver>(step, next);
}

}  // namespace qs
