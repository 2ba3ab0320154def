// Where a machine that lifts from its right side must stand to take or set down a box, and the
// route that brings it there: the yard route (yard_routes.h) to the start of a straight lead-in,
// then the lead-in along the box, on the line where the machine's root has the box beside it.
//
// A lead-in is as long as the room allows (shorter where a stack or the portal crane's area
// stands in line with the place), and a machine that stands beside a stack leaves it straight
// ahead until it is clear. Both headings along the box are tried (facing one way the box is on the
// right from one lane, facing the other from the lane on its other side); the shorter route wins, a
// lead-in whose outer side is blocked is never taken, and a lead-in that starts behind the machine
// costs the turn it takes to get there.
//
// Where the grid route would first have to turn the machine round (its lead-in lies behind, or
// the route sets off against the machine's heading), the pose search (YardRoutes::PlanPose) is
// asked for a way onto the straight's line, heading along it, in arcs the machine can drive;
// the grid route with its turn-round cost stays the fallback.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace qs {

class YardRoutes;

struct SideApproachTuning {
  float parkOffset = 2.9f;      // root line to the box's centre line
  float leadIn = 30.0f;         // metres of straight before the stop
  float leadInStep = 5.0f;      // spacing of the lead-in's points
  float openRunUp = 24.0f;      // the straight runs on back this far where the ground is open
  float taper = 40.0f;          // metres over which the route merges onto a lead-in beside a stack
  float maxTaperOffset = 5.0f;  // the route comes in at most this far out from the lead-in
  float approachClearance = 2.0f;  // ... on a line with this much room (yard_routes.h)
  float corridorOpen = 4.0f;       // a lane between stacks opens where it has this much room
  float laneWidth = 6.0f;          // ... and is blocked this far out on both sides of the line
  float maxCorridor = 200.0f;      // ... within this far back along the straight
  float laneBodyHalfWidth = 1.0f;  // ... where the body (this wide, beside the stacks) fits
  float mouthRunOn = 16.0f;        // past the mouth, on to where the open ground is widest
  float parallelRun = 30.0f;       // ... along which it runs straight before the taper
  float startAhead = 12.0f;        // the yard route starts this far ahead of the root
  float outerSide = 1.0f;          // the lead-in is checked this far outside the root line
  float halfLength = 8.5f;         // ... from the machine's tail to its nose
  float maxDeparture = 170.0f;     // at most this far straight on to leave a stop beside a line
  float turnRoundCost = 1000.0f;   // metres added for a lead-in behind the machine: a 17 m truck
                                   // needs more room to turn round than the yard's lanes give
  float reverseAlignment = 0.7f;   // backing up to a lead-in: only when already facing its way
  float reverseRunUp = 20.0f;      // ... to this far beyond its start
  float reverseCost = 4.0f;        // a metre backwards counts as this many: first gear's
                                   // walking pace against 20 km/h and more forwards
  // Routes that know the machine's heading (YardRoutes::PlanPose) where the search finds one;
  // the grid route with its departure and turn-round rules only where it does not.
  bool poseRoutes = true;
  float turnRoundSight = 30.0f;     // a grid route heading this far off the machine's way within
  float turnRoundAngle = 100.0f;    // ... its first metres asks for a turn-round
  float arrivalTurnAngle = 150.0f;  // ... as does one that turns this far onto the straight
  float turnCentreAhead = 0.0f;     // the machine turns about this point ahead of its root
  float poseKeyCell = 2.0f;         // the pose search's cells (PoseRouteTuning::keyCell)
};

struct SideApproach {
  bool ok = false;
  std::vector<Vec2> route;  // from the machine's root to parkPos, world XZ
  Vec2 parkPos{0.0f};       // where the root stops
  Vec2 parkFwd{0, 1};       // its heading there
  float length = 0.0f;
  // The route is: the root, the departure straight ahead (departurePoints; straight back when
  // the route starts backwards), the yard route, the
  // taper onto the lead-in (taperPoints), the lead-in (its last leadInPoints points, from its
  // start to parkPos).
  size_t departurePoints = 0, taperPoints = 0, leadInPoints = 0;
  // When not 0, the machine first backs up along route[0..reversePoints] and stops there.
  size_t reversePoints = 0;
  // A route from the pose search: its first poseHeadings.size() points come with the machine's
  // heading there (the rest are the taper and the lead-in, along the box).
  std::vector<Vec2> poseHeadings;
};

// Facing `h` (world XZ), the right hand: the engine's +X for a heading of +Z.
inline Vec2 RightOf(Vec2 h) {
  return {h.y, -h.x};
}

// `mark`: the box's (or the place's) centre; `axis`: its long axis; `along`: where the lifted
// thing sits along the machine from its root (the spreader's or the carried box's local z).
// Without `routes` the route is the straight lead-in alone.
SideApproach PlanSideApproach(const YardRoutes* routes, Vec2 pos, Vec2 fwd, Vec2 mark, Vec2 axis,
                              float along, const SideApproachTuning& t = {});

}  // namespace qs
