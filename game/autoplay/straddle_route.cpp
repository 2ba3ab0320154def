// The straddle carrier driver's plans: where the spreader must stand and the line it comes in
// along (over a trailer from its tail, or over the tractor of a truck standing head-on; onto a
// line from its nearer end), the way out of a line or off a trailer once the box is lifted, and
// the route to the next lead-in, grid or pose search (see straddle_driver.h).
#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "game/autoplay/straddle_driver.h"
#include "game/autoplay/straddle_tuning.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/straddle/straddle_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

namespace {
using straddle::AngleRight;
using straddle::kMsToKmh;
using straddle::kT;
using straddle::Unit;
using straddle::Xz;
}  // namespace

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
    // Over a trailer from its tail, facing the way the trailer faces (the truck's way); or,
    // with the truck standing in line ahead facing the machine, straight on over the tractor.
    SceneObject* t = gc.trailerObj.get();
    goal_.axis = Unit(Xz(t ? t->transform().forward() : pt.forward()));
    const float mouth = kT.trailerHalfLength;
    float runUp = kT.runUpMax;
    goal_.leadIn = mouth + runUp;
    goal_.roof = pt.position().y + kT.boxHalfHeight;
    overCab_ = false;
    if (!setDown) {
      const Vec2 to = goal_.spot - v_.pos;
      const float ahead = glm::dot(to, v_.fwd);
      if (glm::dot(v_.fwd, -goal_.axis) > std::cos(kT.tractorAskew * kDeg2Rad) &&
          std::fabs(glm::dot(to, v_.right)) < kT.tractorOffLine * 2.0f && ahead > 0.0f &&
          ahead < kT.headOnReach) {
        goal_.axis = -goal_.axis;
        goal_.leadIn = ahead + 2.0f;
        overCab_ = true;
      }
    }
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
  if (step_.from == PickUpFrom::kTrailer && overCab_) {
    // Come in over the tractor: on off the trailer's tail, never back over the cab.
    exitForward_ = true;
    exitAlong_ = kT.trailerHalfLength + kT.loadedHalfLength + kT.clearOfTail;
    Log::Debug("autoplay: the straddle carrier leaves the trailer on off its tail");
    return;
  }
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
    const bool loaded = phase_ == Phase::kPlanSetDown || phase_ == Phase::kDriveToSetDown;
    // Off the trailer's tail, facing away from the yard: the turn round in the open beyond the
    // tail is the pose search's too.
    if (TurnsRound(route_, start) || (loaded && overCab_)) {
      PoseRouteTuning pt;
      const bool ontoTrailer = (!loaded && step_.from == PickUpFrom::kTrailer) || overCab_;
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
      if (loaded && overCab_) pt.halfWidth += kT.tailTurnMargin;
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

}  // namespace qs
