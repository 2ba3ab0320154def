// The reachstacker driver's planning: which box, from which side it is faced, and the way to
// stand square to it (see reachstacker_driver.h); the phases that drive it are in
// reachstacker_driver.cpp.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "game/autoplay/reachstacker_driver.h"
#include "game/autoplay/reachstacker_tuning.h"
#include "game/autoplay/yard_routes.h"
#include "game/flow/game_controller.h"
#include "game/levels/level_catalogue.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace qs {

using namespace reachstacker;

namespace {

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

}  // namespace

SceneObject* ReachstackerDriver::FindPickUp(GameController& gc) const {
  if (step_.from == PickUpFrom::kTrailer) {
    TrailerController* t = gc.trailerController.get();
    return t ? t->containerObject.get() : nullptr;
  }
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

// Whether `p` stands on one of the outer reach lines: a column of stacks running along world Z
// from its corner.
bool ReachstackerDriver::OnOuterReachLine(GameController& gc, Vec3 p) const {
  const YardArea* a = gc.yard ? gc.yard->area(std::string(AreaName(Area::OuterReach))) : nullptr;
  if (!a) return false;
  for (const std::string& name : a->corners) {
    const auto it = gc.yard->corners.find(name);
    if (it == gc.yard->corners.end()) continue;
    const Vec3 c = it->second.position;
    const float along = p.z - c.z, across = p.x - c.x;
    if (std::fabs(across) < kT.lineHalfWidth && along > -kT.lineEndSlack &&
        along < float(a->l - 1) * a->z + kT.lineEndSlack)
      return true;
  }
  return false;
}

// The test yard marks boxes in every crane's reach (its target1 is one in the ship): the one to
// take is the marked one on an outer reach line quickest to take: the shortest way to stand at
// it, a higher box counting as a longer way.
SceneObject* ReachstackerDriver::QuickestMarked(GameController& gc) {
  if (!gc.arrowGreen) return nullptr;
  const std::string& arrow = gc.arrowGreen->name;
  SceneObject* best = nullptr;
  float bestWay = 1e30f;
  for (ConfigurableJoint* j : gc.scene().FindObjectsOfType<ConfigurableJoint>()) {
    SceneObject* box = &j->gameObject();
    bool marked = false;
    for (Transform* c : box->transform().children())
      if (c->gameObject().name == arrow) marked = true;
    const Vec3 p = box->transform().position();
    if (!marked || !OnOuterReachLine(gc, p)) continue;
    Plan(gc, box);
    // Each metre up is lifted and let down again on the way.
    float way = (p.y - v_.y) * kT.testDriveHeightCost;
    for (size_t k = 1; k < route_.size(); ++k) way += glm::length(route_[k] - route_[k - 1]);
    if (way < bestWay) bestWay = way, best = box;
  }
  return best;
}

SceneObject* ReachstackerDriver::FindSetDown(GameController& gc) const {
  // A box on the trailer stands on its pivot, turned as the pivot is: its x along the trailer.
  if (step_.to == SetDownAt::kTrailer) {
    TrailerController* t = gc.trailerController.get();
    return t ? t->containerPivot.get() : nullptr;
  }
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
  // A truck that has come up to it stands where the yard's data does not have it.
  if (routes_ && !truckBlocked_ && step_.from == PickUpFrom::kTrailer)
    if (SceneObject* truck = gc.vehicles[kPortTruck].obj.get())
      if (TrailerController* t = gc.trailerController.get()) {
        const Vec2 nose = Xz(truck->transform().position()) +
                          Unit(Xz(truck->transform().forward())) * kT.truckNose;
        const Vec2 tail =
            Xz(t->transform().position()) - Unit(Xz(t->transform().forward())) * kT.trailerTail;
        const Vec2 along = Unit(nose - tail);
        const Vec2 half(kT.truckHalfWidth, 0.5f * glm::length(nose - tail));
        const float yaw = std::atan2(along.x, along.y) / kDeg2Rad;
        routes_->BlockBox(0.5f * (nose + tail), half, yaw);
        turnRoom_->BlockBox(0.5f * (nose + tail), half, yaw);
        truckBlocked_ = true;
      }
  mark_ = mark;
  const Vec2 at = Xz(mark->transform().position());
  // A box's length runs along its own x, the machine faces across it. (A destination mark is
  // pitched up: its own z points to the sky, its x still along the box.)
  const Vec2 across = RightOf(Unit(Xz(mark->transform().right())));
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
  const Vec2 end = stand + f * frontAxle_;
  const Vec2 front = v_.pos + v_.fwd * frontAxle_;
  // Backed out into the lane, it first goes on ahead.
  const Vec2 from = loaded_ ? front + v_.fwd * 8.0f : front;
  // Square ahead already (a trailer brought up across its nose): straight on, no turn.
  const float ahead = glm::dot(end - front, f), off = glm::dot(end - front, side);
  const bool straightUp =
      !loaded_ && !stack && glm::dot(v_.fwd, f) > std::cos(kT.straightUpDegrees * kDeg2Rad) &&
      std::fabs(off) < kT.straightUpLateral && ahead > 0.0f && ahead < kT.straightUpMost;
  // The lane is run along from whichever end gives the shorter way there.
  Vec2 g = side;
  std::vector<Vec2> arc, yard;
  float radius = kT.turnRadii[0], bestWay = 1e30f;
  for (float sense : {1.0f, -1.0f}) {
    if (straightUp) break;
    const Vec2 gs = side * sense;
    // The widest turn and longest straight the room allows; the machine takes a turn only as
    // fast as its steering can lock for it. Where none is free, the one that meets the fewest
    // blocked cells.
    std::vector<Vec2> turn;
    float r0 = kT.turnRadii[0];
    int fewest = 1 << 30;
    for (float ls : {stack ? kT.stackStraight : kT.openStraight, 5.0f, 3.5f, 2.0f}) {
      for (float r : kT.turnRadii) {
        std::vector<Vec2> tried = QuarterTurn(end - f * ls, f, gs, r);
        const int blocked = ArcBlocked(tried, f);
        if (blocked < fewest) fewest = blocked, turn = tried, r0 = r;
        if (blocked == 0) break;
      }
      if (fewest == 0) break;
    }
    const Vec2 laneStart = turn.front() - gs * kT.laneRun;
    std::vector<Vec2> way;
    if (routes_) way = routes_->Plan(from, laneStart);
    // A blocked cell on the turn counts as a long way round.
    // The whole way driven: there, the lane run, the turn and the straight after it.
    float length = fewest * 20.0f + kT.laneRun + glm::length(end - turn.back());
    for (size_t k = 1; k < turn.size(); ++k) length += glm::length(turn[k] - turn[k - 1]);
    for (size_t k = 1; k < way.size(); ++k) length += glm::length(way[k] - way[k - 1]);
    if (way.empty() && routes_) length = 1e29f;
    if (length < bestWay) bestWay = length, g = gs, arc = turn, radius = r0, yard = way;
  }
  // Or straight in along the stand's line, where the way there arrives along it (down the lane
  // toward a place at its mouth): no turn across the lane, which would first take it past the
  // place and back.
  std::vector<Vec2> straightIn;
  if (!stack && !straightUp && routes_) {
    for (float run : kT.straightInRuns) {
      std::vector<Vec2> line;
      for (float d = run; d > 0.5f; d -= 1.0f) line.push_back(end - f * d);
      if (ArcBlocked(line, f) > 0) continue;
      const std::vector<Vec2> way = routes_->Plan(from, line.front());
      if (way.size() < 2) continue;
      // Its last metres before the line, which must already head along it.
      Vec2 back = way.front();
      for (auto it = way.rbegin(); it != way.rend(); ++it)
        if (glm::length(*it - line.front()) > kT.straightInSight) {
          back = *it;
          break;
        }
      if (glm::dot(Unit(line.front() - back), f) < std::cos(kT.straightInDegrees * kDeg2Rad))
        continue;
      float length = run;
      for (size_t k = 1; k < way.size(); ++k) length += glm::length(way[k] - way[k - 1]);
      if (length < bestWay) {
        bestWay = length;
        yard = way;
        straightIn = line;
      }
      break;
    }
  }
  route_.clear();
  route_.push_back(front);
  Vec2 a = front;
  if (!straightIn.empty()) {
    turnSpeed_ = kT.finalTurnSpeed;
    turnRadius_ = 0.0f;
    a = straightIn.front();
    if (loaded_) route_.push_back(from);
    for (const Vec2& p : yard) route_.push_back(p);
    arcStart_ = route_.size();
    for (const Vec2& p : straightIn) route_.push_back(p);
  } else if (straightUp) {
    // Tracked from the start, on the stand's line: it takes out the few decimetres off it.
    turnSpeed_ = kT.straightUpSpeed;
    turnRadius_ = 0.0f;
    arcStart_ = 0;
    for (float d = ahead - 1.0f; d > 0.5f; d -= 1.0f) route_.push_back(end - f * d);
  } else {
    turnSpeed_ = TurnSpeedFor(radius);
    turnRadius_ = radius;
    a = arc.front();
    if (loaded_) route_.push_back(from);
    for (const Vec2& p : yard) route_.push_back(p);
    for (float s = kT.laneRun - 2.0f; s > 0.5f; s -= 2.0f) route_.push_back(a - g * s);
    arcStart_ = route_.size();
    for (const Vec2& p : arc) route_.push_back(p);
    for (float s = 1.0f; s < glm::length(end - arc.back()); s += 1.0f)
      route_.push_back(arc.back() + f * s);
  }
  route_.push_back(end);
  progress_ = 0;
  standPos_ = stand;
  standFwd_ = f;
  // Backing out: straight back, then a turn into the lane toward where the box goes next.
  exitArc_.clear();
  SceneObject* next = loaded_ ? nullptr : FindSetDown(gc);
  float bestLength = 1e30f;
  for (float sign : {1.0f, -1.0f})
    for (float straight : kT.exitStraights) {
      const Vec2 h = g * sign;
      for (float r : kT.turnRadii) {
        std::vector<Vec2> out = QuarterTurn(end - f * straight, f, h, r);
        if (ArcBlocked(out, f) > 0) continue;
        float length = 0.0f;
        if (next && routes_) {
          const Vec2 a0 = out.front() + h * 8.0f, b0 = Xz(next->transform().position());
          const std::vector<Vec2> on = routes_->Plan(a0, b0);
          for (size_t k = 1; k < on.size(); ++k) length += glm::length(on[k] - on[k - 1]);
          if (on.empty()) length = 1e29f;
          // A route that leaves back the way the machine faces would need a turn-round in the
          // lane, which a machine this long does not have room for.
          for (const Vec2& p : on)
            if (glm::length(p - on.front()) > 6.0f) {
              if (glm::dot(Unit(p - on.front()), h) < -0.3f) length += kT.turnRoundCost;
              break;
            }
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
  // No turn fits: straight back into the lane, and the next plan finds its way from there.
  if (exitArc_.empty()) exitArc_ = {end, end - f * 5.0f};
  // A test drive sets the box down in the lane, straight out from its row: as far back as it
  // takes for the box to come down on open ground (a box reached over a lower row would
  // otherwise land on that row).
  if (testDrive_ && !loaded_) {
    float back = kT.testDriveBack;
    const Vec2 along = RightOf(f);
    while (turnRoom_ && back < kT.testDriveBackMost &&
           !turnRoom_->BodyClear(at - f * back, along, kContainerLocalSize.x * 0.5f,
                                 kContainerLocalSize.z * 0.5f + kT.setDownMargin))
      back += 0.5f;
    // Points every half metre: backing out stops at the last one it comes nearest to.
    exitArc_.clear();
    for (float d = 0.0f; d < back + 0.3f; d += 0.5f) exitArc_.push_back(end - f * d);
    exitArc_.push_back(end - f * (back + 0.3f));
    exitSpeed_ = kT.testDriveBackSpeed;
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

int ReachstackerDriver::ArcBlocked(const std::vector<Vec2>& arc, Vec2 f) const {
  if (!turnRoom_) return 0;
  int blocked = 0;
  for (size_t i = 0; i < arc.size(); ++i) {
    // The machine's middle, behind the front axle along its heading there.
    const Vec2 heading = i + 1 < arc.size() ? Unit(arc[i + 1] - arc[i]) : f;
    if (turnRoom_->Blocked(arc[i] - heading * frontAxle_)) ++blocked;
    // The counterweight swings out wider than the middle: it is the first to meet a stack. Its
    // rear corners are tested against the obstacles as they stand.
    const Vec2 tail = arc[i] - heading * (frontAxle_ + kT.tailBehind);
    for (float s : {1.0f, -1.0f})
      if (turnRoom_->Inside(tail + RightOf(heading) * (s * kT.tailHalfWidth))) ++blocked;
  }
  return blocked;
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
  return std::clamp(kT.turnSpeedShare * half * (1.0f / need - 1.0f), 1.0f, kT.finalTurnSpeed);
}

}  // namespace qs
