#include "game/autoplay/side_approach.h"

#include <cmath>

#include "game/autoplay/yard_routes.h"

namespace qs {

namespace {
Vec2 Unit(Vec2 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0, 1);
}
}  // namespace

SideApproach PlanSideApproach(const YardRoutes* routes, Vec2 pos, Vec2 fwd, Vec2 mark, Vec2 axis,
                              float along, const SideApproachTuning& t) {
  SideApproach best;
  axis = Unit(axis);
  fwd = Unit(fwd);
  // Leaving a stop beside a stack, the machine first drives on along it until it is clear.
  std::vector<Vec2> departure;
  Vec2 start = pos + fwd * t.startAhead;
  if (routes) {
    // ... but never through a stack: only where the machine's own body still fits.
    bool fits = true;
    for (float s = t.startAhead; s <= t.maxDeparture && routes->Blocked(start) && fits; s += 2.0f) {
      departure.push_back(start);
      start = pos + fwd * s;
      fits = !routes->Inside(start);
    }
    if (!fits || routes->Blocked(start)) departure.clear(), start = pos + fwd * t.startAhead;
  }
  // Whether the machine's outer side, from its tail to its nose, is clear `s` metres before the
  // stop facing `h`: its inner side has the box and its neighbours at the parking offset.
  auto sideClear = [&](Vec2 park, Vec2 h, float s) {
    for (float b = -t.halfLength; b <= t.halfLength; b += 1.0f)
      if (routes->Blocked(park - h * (s - b) - RightOf(h) * t.outerSide)) return false;
    return true;
  };
  for (float sign : {1.0f, -1.0f}) {
    const Vec2 h = axis * sign;
    const Vec2 park = mark - h * along - RightOf(h) * t.parkOffset;
    // The longest lead-in that is clear all along; a short one only where nothing else fits.
    float leadIn = 0;
    if (routes) {
      for (float l : {t.leadIn, t.leadIn * 0.75f, t.leadIn * 0.5f}) {
        bool clear = true;
        // ... and nothing stands on the line itself (a trailer parked across the lane).
        for (float s = 0; s <= l && clear; s += 1.0f)
          clear = sideClear(park, h, s) && routes->BodyClear(park - h * s, h, t.halfLength, 0.0f);
        if (clear) {
          leadIn = l;
          break;
        }
      }
      if (leadIn == 0) continue;
    } else {
      leadIn = t.leadIn;
    }
    // In open ground the straight starts further back, so the machine has turned onto its line
    // before the lead-in begins.
    float straight = leadIn;
    if (routes)
      for (float e = 2.0f; e <= t.openRunUp; e += 2.0f) {
        // The whole machine, tail to nose, stands in the open there.
        bool open = true;
        for (float b = -t.halfLength; b <= t.halfLength && open; b += 1.0f)
          open = routes->Clearance(park - h * (leadIn + e + b)) >= t.approachClearance &&
                 !routes->Inside(park - h * (leadIn + e + b));
        if (!open) break;
        straight = leadIn + e;
      }
    // Down a lane between stacks the straight runs on to the lane's mouth and into the open
    // ground beyond it, to where that is widest: the machine turns into the lane there, lined
    // up, instead of cutting the corner into the first stack. Only where the lane does open.
    if (routes) {
      float e = straight;
      // A lane: blocked on both sides within a lane's width, not just beside the box.
      auto inLane = [&](Vec2 p) {
        return routes->Blocked(p + RightOf(h) * t.laneWidth) &&
               routes->Blocked(p - RightOf(h) * t.laneWidth) &&
               routes->Clearance(p) < t.corridorOpen;
      };
      // Not through something standing in the lane (a parked trailer): the body must fit.
      auto fits = [&](float at) {
        return routes->BodyClear(park - h * at, h, t.halfLength, t.laneBodyHalfWidth);
      };
      while (e < t.maxCorridor && fits(e) && inLane(park - h * e)) e += 1.0f;
      if (e > straight && e < t.maxCorridor && fits(e)) {
        float widest = routes->Clearance(park - h * e);
        for (float f = e + 1.0f; f <= e + t.mouthRunOn; f += 1.0f) {
          const float c = routes->Clearance(park - h * f);
          if (!fits(f) || c < widest) break;
          widest = c;
          e = f;
        }
        straight = e;
      }
    }
    const Vec2 lead = park - h * straight;
    // Where the lead-in starts beside a stack, the route comes in on a parallel line just clear
    // of it and merges onto the lead-in over the taper: a long machine cannot step sideways.
    float outward = 0;
    if (routes)
      while (outward < t.maxTaperOffset &&
             routes->Clearance(lead - RightOf(h) * outward) < t.approachClearance)
        outward += 0.5f;
    std::vector<Vec2> taper;
    if (routes && outward > 0) {
      // Before the taper, a run along the parallel line where there is room, so that the
      // machine is straight before it closes in.
      const Vec2 side = lead - RightOf(h) * outward;
      for (float e = t.parallelRun; e > 0; e -= t.leadInStep) {
        const Vec2 p = side - h * (t.taper + e);
        // Not behind the machine: the run is there to straighten up, not to turn round for.
        if (glm::dot(p - start, fwd) < 0) continue;
        // Clearances leave out what is blocked without a costly margin (a parked trailer): the
        // cell itself must be free too.
        if (routes->Clearance(p) >= t.approachClearance * 0.5f && !routes->Blocked(p))
          taper.push_back(p);
        else
          taper.clear();
      }
      for (float s = t.taper; s > 0; s -= t.leadInStep) {
        const Vec2 p = lead - h * s - RightOf(h) * (outward * s / t.taper);
        // It begins ahead of the machine, on a free cell: the yard route ends there.
        if (!taper.empty() || (glm::dot(p - start, fwd) >= 0 && !routes->Blocked(p)))
          taper.push_back(p);
      }
    }
    const Vec2 goal = taper.empty() ? lead : taper.front();
    // The rest of the route after the yard part: the taper, the lead-in's start, the lead-in.
    auto finish = [&](SideApproach& r) {
      if (!taper.empty()) r.route.insert(r.route.end(), taper.begin() + 1, taper.end());
      if (glm::length(r.route.back() - lead) > 1e-3f) r.route.push_back(lead);
      for (float s = straight - t.leadInStep; s > 0; s -= t.leadInStep)
        r.route.push_back(park - h * s);
      r.route.push_back(park);
      r.leadInPoints = size_t(std::ceil(straight / t.leadInStep)) + 1;
      r.taperPoints = taper.empty() ? 0 : taper.size() - 1;
    };
    // The grid route serves wherever it sets off the way the machine faces; where it would
    // first have to turn round, the pose search's route is taken.
    bool turnRound = glm::dot(lead - pos, fwd) < 0;
    if (routes && t.poseRoutes && !turnRound) {
      const std::vector<Vec2> yard = routes->Plan(start, goal);
      float run = 0;
      Vec2 prev = pos;
      const float turnCos = std::cos(t.turnRoundAngle * kDeg2Rad);
      for (size_t i = 0; i < yard.size() && run < t.turnRoundSight; ++i) {
        // Heading back the way the machine came (a route that doubles back in a lane it cannot
        // turn round in), or lying behind it.
        const float step = glm::length(yard[i] - prev);
        if (i > 0 && step > 1e-3f && glm::dot((yard[i] - prev) / step, fwd) < turnCos)
          turnRound = true;
        run += step;
        prev = yard[i];
        if (glm::length(yard[i] - pos) > t.startAhead &&
            glm::dot(Unit(yard[i] - pos), fwd) < turnCos)
          turnRound = true;
      }
      // ... or it reaches the straight's start from beyond it, against the straight's way: the
      // grid route would make the turn round there, on the spot, where the truck cannot.
      for (size_t i = yard.size(); i >= 2 && !turnRound; --i) {
        const Vec2 in = yard[i - 1] - yard[i - 2];
        if (glm::length(in) < 1e-3f) continue;
        turnRound = glm::dot(Unit(in), h) < std::cos(t.arrivalTurnAngle * kDeg2Rad);
        break;
      }
    }
    if (routes && t.poseRoutes && turnRound) {
      PoseRouteTuning pt;
      pt.centreAhead = t.turnCentreAhead;
      pt.keyCell = t.poseKeyCell;
      pt.halfLength = t.halfLength;
      const PoseRoute pr = routes->PlanPose(pos, fwd, goal, h, pt);
      if (pr.ok) {
        SideApproach a;
        a.parkPos = park;
        a.parkFwd = h;
        a.route = pr.route;
        a.reversePoints = pr.reversePoints;
        a.poseHeadings = pr.headings;
        const size_t yardEnd = a.route.size();
        finish(a);
        a.length = pr.cost;
        for (size_t i = yardEnd; i < a.route.size(); ++i)
          a.length += glm::length(a.route[i] - a.route[i - 1]);
        a.ok = true;
        if (!best.ok || a.length < best.length) best = a;
        continue;
      }
    }
    SideApproach a;
    a.parkPos = park;
    a.parkFwd = h;
    a.route = {pos};
    a.route.insert(a.route.end(), departure.begin(), departure.end());
    if (routes) {
      std::vector<Vec2> yard = routes->Plan(start, goal);
      if (yard.empty()) continue;
      a.route.insert(a.route.end(), yard.begin(), yard.end());
    }
    finish(a);
    a.departurePoints = departure.size();
    for (size_t i = 1; i < a.route.size(); ++i)
      a.length += glm::length(a.route[i] - a.route[i - 1]);
    // A grid route that has to turn the machine round (the pose search found no way) is the
    // last resort: the truck would try to turn where it cannot.
    if (turnRound) a.length += t.turnRoundCost;
    a.ok = true;
    if (!best.ok || a.length < best.length) best = a;

    // Facing the right way with the approach behind: back up to a point beyond the lead-in's
    // start and drive in from there; a long truck cannot turn round where a car would.
    if (!routes || glm::dot(h, fwd) < t.reverseAlignment || glm::dot(lead - pos, fwd) > 0) continue;
    // The run from the turn point forward to the lead-in must be open: as long as it can be.
    float runUp = 0;
    for (float e = t.leadInStep; e <= t.reverseRunUp; e += t.leadInStep) {
      if (routes->Blocked(lead - h * e)) break;
      runUp = e;
    }
    const Vec2 turn = lead - h * runUp;
    // Beside a stack it backs out straight first: turning there swings its nose into the stack.
    std::vector<Vec2> back{pos};
    Vec2 from = pos;
    for (float e = 2.0f; e <= t.maxDeparture && routes->Blocked(from); e += 2.0f) {
      from = pos - fwd * e;
      if (routes->Inside(from)) break;
      back.push_back(from);
    }
    if (routes->Blocked(from)) continue;
    const size_t backOut = back.size() - 1;
    const std::vector<Vec2> yardBack = routes->Plan(from, turn);
    if (yardBack.empty()) continue;
    back.insert(back.end(), yardBack.begin() + 1, yardBack.end());
    SideApproach r;
    r.parkPos = park;
    r.parkFwd = h;
    r.route = back;
    r.reversePoints = back.size() - 1;
    r.departurePoints = backOut;
    for (float e = runUp - t.leadInStep; e > 0; e -= t.leadInStep) r.route.push_back(lead - h * e);
    r.route.insert(r.route.end(), a.route.end() - long(a.leadInPoints), a.route.end());
    // The run-up and the lead-in are one straight.
    r.leadInPoints = a.leadInPoints + size_t(std::ceil(runUp / t.leadInStep)) - 1;
    for (size_t i = 1; i < r.route.size(); ++i)
      r.length +=
          glm::length(r.route[i] - r.route[i - 1]) * (i <= r.reversePoints ? t.reverseCost : 1.0f);
    r.ok = true;
    if (r.length < best.length) best = r;
  }
  return best;
}

}  // namespace qs
