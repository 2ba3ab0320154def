#include "game/autoplay/truck_manoeuvre.h"

#include <algorithm>
#include <cmath>

#include "game/vehicles/common/machine_table.h"

namespace qs {

namespace {
Vec2 Unit(Vec2 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0, 1);
}
constexpr float kMsToKmh = 3.6f;
// The reachstacker's box on the trailer this far ahead of its root: 7.5 m is its reach, the
// rest a straight run-up with room to take out the stop's error; the roots stay about 13 m
// apart, inside the 20 m from which the switch key boards it.
constexpr float kReachstackerAhead = 12.0f;
// ... or behind it: the trailer 9 m clear of its counterweight, the roots about 16 m apart.
constexpr float kReachstackerBehind = 15.0f;
}  // namespace

HandOverMark HandOverMarkFor(int machine, Vec2 pos, Vec2 fwd, float spreaderAlong,
                             Vec2 truckHeading, const std::function<float(Vec2)>& room,
                             const HandOverTuning& t) {
  HandOverMark m;
  fwd = Unit(fwd);
  const Vec2 right = RightOf(fwd);
  switch (machine) {
    case kSideloader:
      // Its spreader reaches out to the right only; the trailer may face either way.
      m.mark = pos + right * t.sideloaderOffset + fwd * spreaderAlong;
      m.axis = fwd;
      m.ok = true;
      break;
    case kStraddle: {
      // The carrier has to come round to the trailer's tail: the tail points past it, on the
      // side with the more room to swing out in.
      const Vec2 h = glm::dot(truckHeading, fwd) >= 0.0f ? fwd : -fwd;
      const Vec2 l = pos - right * t.straddleSide - h * t.straddleBehind;
      const Vec2 r = pos + right * t.straddleSide - h * t.straddleBehind;
      const bool leftSide = room && room(l) > room(r);
      m.mark = leftSide ? l : r;
      m.axis = fwd;
      m.ok = true;
      break;
    }
    case kReachstacker: {
      // It lifts over its nose with the box lying across it: the trailer crosses square in
      // front of it, far enough out that the tractor clears its lowered spreader, and it drives
      // straight up; or, where that is the narrower ground (a machine at a lane's mouth), across
      // behind it, and it comes round to the trailer.
      const Vec2 ahead = pos + fwd * kReachstackerAhead, behind = pos - fwd * kReachstackerBehind;
      m.mark = room && room(behind) > room(ahead) ? behind : ahead;
      m.axis = right;
      m.ok = true;
      break;
    }
    default:
      break;
  }
  return m;
}

HandOverMark StraddleHeadOnMark(Vec2 pos, Vec2 fwd, const HandOverTuning& t) {
  HandOverMark m;
  fwd = Unit(fwd);
  m.mark = pos + fwd * t.straddleAhead;
  m.axis = fwd;
  m.ok = true;
  return m;
}

HandOverMark LaneMarkUnder(Vec2 pos, Vec2 fwd, const HandOverTuning& t) {
  // Under the crane's middle, on the truck lane inside its span: the crane gantries along to the
  // box and its trolley reaches across to it; the truck may face either way along the lane.
  HandOverMark m;
  fwd = Unit(fwd);
  m.mark = pos + RightOf(fwd) * t.rtgLaneAcross;
  m.axis = fwd;
  m.ok = true;
  return m;
}

HandOverMark ShipCraneStop(float jobZ, const ShipCraneReach& r) {
  HandOverMark m;
  // The tractor's root, 3D, may be no further than the radius from the crane's: what is left of
  // it along the lane once across and up are taken, less the box's offset either way.
  const float across = r.laneX - r.craneRoot.x, up = r.craneRoot.y - r.groundY;
  const float flat = r.boardRadius * r.boardRadius - across * across - up * up;
  if (flat <= 0.0f) return m;
  const float along = std::sqrt(flat) - r.boxBehind;
  const float lo = std::max(r.railMin, r.craneRoot.z - along);
  const float hi = std::min(r.railMax, r.craneRoot.z + along);
  if (lo > hi) return m;
  m.mark = Vec2(r.laneX, std::clamp(jobZ, lo, hi));
  m.axis = Vec2(0, 1);
  m.ok = true;
  return m;
}

float PursuitCurvature(Vec2 rear, Vec2 fwd, Vec2 aim) {
  const Vec2 d = aim - rear;
  const float dd = glm::dot(d, d);
  if (dd < 1e-4f) return 0.0f;
  // The classic arc through the aim point, tangent to the heading: 2 y / L^2.
  return 2.0f * glm::dot(d, RightOf(Unit(fwd))) / dd;
}

float SteerAngleFor(float curvature, float wheelbase) {
  return std::atan(curvature * wheelbase) / kDeg2Rad;
}

float StoppingSpeed(float remaining, float cruise, float decel, float crawl, float tolerance) {
  if (remaining <= tolerance) return 0.0f;
  const float s = remaining - tolerance;
  // v^2 = 2 a s + c^2: it arrives on the mark at the crawl c, from which the holding brake stops
  // the truck within a few centimetres.
  const float c = crawl / kMsToKmh;
  return std::min(cruise, std::sqrt(2.0f * decel * s + c * c) * kMsToKmh);
}

float CornerSpeed(const std::vector<Vec2>& route, size_t from, Vec2 pos, float lateralAccel,
                  float decel, float preview) {
  constexpr size_t kSpan = 2;  // points either side over which a bend is measured
  float best = 1e9f;
  if (route.size() < 2 * kSpan + 1) return best;
  float ahead = from < route.size() ? glm::length(route[from] - pos) : 0.0f;
  for (size_t i = std::max(from, kSpan); i + kSpan < route.size() && ahead < preview; ++i) {
    if (i > from) ahead += glm::length(route[i] - route[i - 1]);
    const Vec2 in = route[i] - route[i - kSpan], out = route[i + kSpan] - route[i];
    float length = 0;
    for (size_t j = i - kSpan; j < i + kSpan; ++j) length += glm::length(route[j + 1] - route[j]);
    if (length < 1e-3f || glm::length(in) < 1e-3f || glm::length(out) < 1e-3f) continue;
    const float turn = std::fabs(AngleRightDeg(Unit(in), Unit(out))) * kDeg2Rad;
    const float k = turn / (0.5f * length + 1e-3f);
    if (k < 1e-4f) continue;
    const float there = std::sqrt(lateralAccel / k);
    best = std::min(best, std::sqrt(there * there + 2.0f * decel * ahead) * kMsToKmh);
  }
  return best;
}

float AngleRightDeg(Vec2 a, Vec2 b) {
  return std::atan2(glm::dot(b, RightOf(a)), glm::dot(b, a)) / kDeg2Rad;
}

}  // namespace qs
