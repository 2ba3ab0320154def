// The reachstacker driver's tuning and the small geometry its files share (reachstacker_driver.cpp
// drives the phases, reachstacker_plan.cpp plans where to stand and the way there). Internal to
// those two files.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>

#include "engine/core/math.h"
#include "game/autoplay/side_approach.h"
#include "game/levels/container_templates.h"

namespace qs::reachstacker {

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
  // A trailer brought up square across its nose is driven straight up to: within this many
  // degrees of square, this far off its line and no further ahead than this.
  float straightUpDegrees = 8.0f;
  float straightUpLateral = 1.0f;
  float straightUpMost = 20.0f;
  float straightUpSpeed = 6.0f;  // km/h
  // Straight in along the stand's line to a place in the open, the longest of these runs that
  // is clear, where the way there comes onto it within this many degrees (over its last metres).
  std::array<float, 5> straightInRuns{24.0f, 18.0f, 14.0f, 10.0f, 7.0f};
  float straightInDegrees = 40.0f;
  float straightInSight = 8.0f;
  // The truck that brought a box, as an obstacle: its nose ahead of the tractor's root, the
  // trailer's tail behind the trailer's, and its half width.
  float truckNose = 3.2f, trailerTail = 6.8f, truckHalfWidth = 1.3f;
  // Off a trailer it has set a box on: the spreader lifted this far and the machine backed this
  // far off, so that the truck drives on with nothing over its box.
  float standOffLift = 0.8f;
  float standOffBack = 3.0f;
  float standOffSpeed = 4.0f;  // km/h
  // Onto a trailer the box is let go once the trailer dips this far under it, or once this far
  // over its seat (the bed meets a box about 0.23 m over it).
  float trailerDip = 0.02f;
  float trailerReleaseAbove = 0.22f;
  // Tracking the final turn: from this many route points before it, the feedback per metre off
  // the route and per radian off its heading (about critically damped over 3 m), and how far
  // ahead the route's curvature is read (the keys take about a third of a second to ramp).
  size_t trackBefore = 3;
  float trackLateralGain = 0.12f, trackHeadingGain = 0.7f;
  float trackPreviewMin = 0.5f, trackPreviewSeconds = 0.35f;
};
inline const Tuning kT{};
// A box's middle over the ground it stands on.
inline constexpr float kBoxHalfHeight = kContainerLocalSize.y * 0.5f;

inline Vec2 Xz(const Vec3& v) {
  return {v.x, v.z};
}
inline Vec2 Unit(Vec2 v) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : Vec2(0, 1);
}
// The signed angle from a to b in degrees, positive to the right.
inline float AngleRight(Vec2 a, Vec2 b) {
  return std::atan2(glm::dot(b, RightOf(a)), glm::dot(b, a)) / kDeg2Rad;
}

}  // namespace qs::reachstacker
