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
#include "game/levels/container_templates.h"
#include "game/levels/level_catalogue.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace qs {

namespace {

// How the driver handles the machine: 72 t on a fixed front axle, steering with the rear one.
struct Tuning {
  float reach = 7.5f;          // root to the spreader's mark: the nose 1.9 m clear of the box,
                               // the telescope a little out, to take up the stop's error
  float halfWidth = 3.4f;      // for the yard routes: half the width, and the nose and tail
                               // swinging out in a turn
  float turnHalfWidth = 2.2f;  // ... and for the final turn, taken slowly
  // The quarter turn onto the final straight, widest first (full lock at rest: 6 m).
  std::array<float, 5> turnRadii{9.5f, 8.5f, 7.5f, 6.5f, 5.5f};
  float stackStraight = 7.0f;    // the straight before a stack, where the lane allows
  float openStraight = 14.0f;    // ... and before a place on open ground
  float laneRun = 14.0f;         // the lane straight before the turn
  float cruise = 38.0f;          // km/h on the yard route
  float finalTurnSpeed = 10.0f;  // km/h at most in the quarter turns onto and off the reach
  float turnSpeedShare = 0.9f;   // of the speed at which the lock just makes the turn: the keys
                                 // ramp, and a turn run wide ends off the place's line
  float turnSpeed = 16.0f;       // km/h at most through every bend
  float bendLook = 18.0f;        // metres ahead looked at for a bend
  float decel = 2.2f;            // m/s^2 planned for the stop (full brake gives about 5)
  float lookAheadMin = 3.0f, lookAheadPerKmh = 0.3f;
  float wheelbase = 6.0f;
  float maxSteerFallback = 45.0f;
  float stopTolerance = 0.25f;     // metres of the final straight left when stopping
  float hover = 1.3f;              // the spawn pivot over its mark before coming down
  float boomTolerance = 0.08f;     // metres, height and reach of the pivot
  float alongTolerance = 0.04f;    // metres, the pivot over its mark while lowering
  float liftClear = 1.0f;          // lifted this far off the stack before backing out
  float lowerStrength = 0.6f;      // of the lowering key at most, far over the mark
  float openLowerPerMetre = 1.5f;  // ... over open ground, where nothing needs aiming at: key
                                   // strength per metre left, up to full
  float stallSeconds = 0.8f;
  float stuckSeconds = 2.5f;
  float raiseOnRetry = 1.5f;
  float unstickBack = 5.0f;  // metres backed off something run into
  int maxAttempts = 4;
  float reorientAngle = 75.0f;  // degrees off the route at the start: back round first
  float reorientDone = 35.0f;   // ... until this far off, which the route's first bend takes
  float reorientSpeed = 5.0f;   // km/h backing round (reverse runs in gear 0: up to about 7)
  float setDownLateral = 0.6f;  // metres off the place's line beyond which it comes up again
  float realignBack = 5.0f;     // metres backed off for it
  float realignSpeed = 5.0f;    // km/h coming up again
  int maxRealigns = 2;
  // Straight back before the exit turn, tried in turn: far enough to bring the box out of its
  // row, not so far that the counterweight meets the stack across the lane.
  std::array<float, 4> exitStraights{2.0f, 1.0f, 3.0f, 0.3f};
  float tailBehind = 4.4f;       // the counterweight's back, behind the root
  float tailHalfWidth = 2.0f;    // ... and its half width
  float turnRoundCost = 150.0f;  // metres added to a route that starts back past the machine
  float endWaitSeconds = 8.0f;
  float lineHalfWidth = 1.5f;  // an outer reach line's stacks, across it and past its ends
  float lineEndSlack = 7.0f;
  float testDriveBack = 3.0f;       // metres backed out before setting the box down, at least,
  float testDriveBackMost = 12.0f;  // ... at most
  float setDownMargin = 1.2f;  // metres of open ground kept beside a box set down: half a metre,
                               // and what a box 5 degrees off square swings out at its ends
  float testDriveBackSpeed = 6.0f;
  float testDriveLift = 0.4f;        // metres: it backs straight out, clear of the box under it
  float testDriveHeightCost = 4.0f;  // metres of way a metre of the box's height counts as
  // Tracking the final turn: from this many route points before it, the feedback per metre off
  // the route and per radian off its heading (about critically damped over 3 m), and how far
  // ahead the route's curvature is read (the keys take about a third of a second to ramp).
  size_t trackBefore = 3;
  float trackLateralGain = 0.12f, trackHeadingGain = 0.7f;
  float trackPreviewMin = 0.5f, trackPreviewSeconds = 0.35f;
};
const Tuning kT{};
// A box's middle over the ground it stands on.
constexpr float kBoxHalfHeight = kContainerLocalSize.y * 0.5f;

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
    case P::kRealign:
      return "back off to come up along the line again";
    case P::kReorient:
      return "back round toward the route";
    case P::kDone:
      return "done";
  }
  return "?";
}

}  // namespace

ReachstackerDriver::ReachstackerDriver(const AutoplayStep& step, bool testDrive)
    : step_(step), testDrive_(testDrive) {}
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
  // The lane is run along from whichever end gives the shorter way there.
  Vec2 g = side;
  std::vector<Vec2> arc, yard;
  float radius = kT.turnRadii[0], bestWay = 1e30f;
  for (float sense : {1.0f, -1.0f}) {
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
    float length = fewest * 20.0f;
    for (size_t k = 1; k < way.size(); ++k) length += glm::length(way[k] - way[k - 1]);
    if (way.empty() && routes_) length = 1e29f;
    if (length < bestWay) bestWay = length, g = gs, arc = turn, radius = r0, yard = way;
  }
  turnSpeed_ = TurnSpeedFor(radius);
  turnRadius_ = radius;
  const Vec2 a = arc.front();
  route_.clear();
  route_.push_back(front);
  if (loaded_) route_.push_back(from);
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
  if (progress_ + kT.trackBefore >= arcStart_) {
    Steer(TrackCurvature(ref, v), false, keys);
  } else {
    const Vec2 d = aim - ref;
    const float lat = glm::dot(d, RightOf(v_.fwd));
    Steer(2.0f * lat / std::max(1.0f, glm::dot(d, d)), false, keys);
  }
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

// The final turn and straight are tracked, not chased: pure pursuit cuts a tight turn's corner
// by most of its look-ahead, and the straight after it is too short to take that back. The
// route's own curvature, looked up a little ahead for the steering's ramp, is steered with
// feedback on the fixed axle's distance off the route and its heading against it.
float ReachstackerDriver::TrackCurvature(Vec2 ref, float kmh) const {
  float bestD = 1e30f;
  size_t seg = progress_ > 0 ? progress_ - 1 : 0;
  Vec2 foot = route_[seg];
  const size_t from = progress_ > 2 ? progress_ - 2 : 0;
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
  const float lateral = glm::dot(foot - ref, RightOf(v_.fwd));
  const float heading = AngleRight(v_.fwd, tangent) * kDeg2Rad;
  // The route's curvature where the machine will be once the keys have ramped.
  const float preview = kT.trackPreviewMin + kmh / 3.6f * kT.trackPreviewSeconds;
  float curvature = 0.0f, run = glm::length(route_[seg + 1 < route_.size() ? seg + 1 : seg] - foot);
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
  // The attach key: at once, and again each second the lamp has not answered.
  auto tapDue = [&] { return phaseTime_ <= dt * 1.01f || std::fmod(phaseTime_, 1.0f) < dt; };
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
  const Vec3 markAt = mark_ ? mark_->transform().position() : dropAt_;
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
      if (!loaded_ && !(testDrive_ && box_))
        box_ = testDrive_ ? QuickestMarked(gc) : FindPickUp(gc);
      if (loaded_ && testDrive_) {
        // Down on the ground where the spreader stands now: out of its row, in the lane.
        const float ground = gc.yard ? gc.yard->groundY : v_.y;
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
        if (std::fabs(AngleRight(v_.fwd, reorientTo_)) > kT.reorientAngle) {
          unstickFrom_ = v_.pos;
          Enter(Phase::kReorient);
        }
      }
      break;
    }
    case Phase::kReorient: {
      stopBoom();
      const float off = AngleRight(v_.fwd, reorientTo_);
      if (std::fabs(off) > kT.reorientDone && phaseTime_ < 10.0f &&
          glm::length(v_.pos - unstickFrom_) < 12.0f) {
        Steer(off > 0 ? 1.0f : -1.0f, true, keys);
        Speed(-kT.reorientSpeed, keys);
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
    case Phase::kReach: {
      Speed(0, keys);
      Steer(0, false, keys);
      // A box set down counts only within a metre of its place, and the spreader cannot shift
      // sideways: a machine that stopped off the line backs off and comes up along it again.
      const float lateral = glm::dot(Xz(markAt) - v_.pos, RightOf(v_.fwd));
      if (phaseTime_ <= dt * 1.01f) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "autoplay: the reachstacker stands %.2f m off its mark's line, %.1f degrees "
                      "off square, the turn in %.1f m wide",
                      lateral, AngleRight(standFwd_, v_.fwd), turnRadius_);
        Log::Debug(line);
      }
      if (loaded_ && phaseTime_ < 0.1f && std::fabs(lateral) > kT.setDownLateral &&
          realigns_ < kT.maxRealigns) {
        ++realigns_;
        unstickFrom_ = v_.pos;
        Enter(Phase::kRealign);
        break;
      }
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
      if (std::fabs(v_.speed) > 0.3f) break;
      // Straight up the stand's line, from a little ahead of where the front axle stands.
      const Vec2 end = standPos_ + standFwd_ * frontAxle_;
      const Vec2 front = v_.pos + v_.fwd * frontAxle_;
      const float along = glm::dot(front - end, standFwd_);
      route_ = {front};
      for (float d = along + 3.0f; d < -0.5f; d += 1.0f) route_.push_back(end + standFwd_ * d);
      route_.push_back(end);
      progress_ = 0;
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
      const bool open = testDrive_ && loaded_;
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
      if (tapDue()) keys.Tap(DriveKey::kT);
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

std::unique_ptr<MachineDriver> MakeReachstackerDriver(const AutoplayLevel& level,
                                                      const AutoplayStep& step) {
  const bool from = step.from == PickUpFrom::kMarkedInArea || step.from == PickUpFrom::kLoose;
  // A test drive's step names no place: the box goes down in the lane (kNone).
  const bool to = step.to == SetDownAt::kDropPlace || step.to == SetDownAt::kDestinationInArea ||
                  (level.level == -1 && step.to == SetDownAt::kNone);
  if (!from || !to) return nullptr;
  return std::make_unique<ReachstackerDriver>(step, level.level == -1);
}

}  // namespace qs
