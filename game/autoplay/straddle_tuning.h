// The straddle carrier driver's tuning and the small plane helpers its parts share (the driver
// in straddle_driver.cpp, its goals and routes in straddle_route.cpp).
#pragma once

#include <cmath>

#include "engine/core/math.h"
#include "game/autoplay/side_approach.h"

namespace qs::straddle {

// How the driver handles the machine: 9 m long, 4.9 m wide, all eight wheels on two side frames,
// the outer axles steering; it turns on a circle about 15 m across at full lock.
struct Tuning {
  float halfWidth = 2.6f;           // the side frames' outer faces from the middle, and a little
  float effectiveWheelbase = 3.5f;  // tan(lock) / this = curvature: 7.5 m radius at 25 degrees
  float maxSteerFallback = 25.0f;
  float steerHalfAt = 10.0f;  // km/h at which the lock has fallen to half (if not set)
  float cruise = 27.0f;       // km/h on the yard route (the top speed is 28)
  float leadInSpeed = 18.0f;  // km/h on the straight lead-in's last lineSlowFrom metres
  // ... and before them: a long line is driven at nearly the cruise, the frames square on it.
  float lineSpeed = 24.0f, lineSlowFrom = 30.0f;
  float approach = 2.5f;      // km/h over the last metres
  float lateralAccel = 1.0f;  // m/s^2 in curves: a tall machine
  float decel = 1.0f;         // m/s^2 planned when slowing for the stop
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
  float reverseGearKmh = 3.7f;  // km/h backing out is weighed at against driving on (it backs at 8)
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
  // Loaded, turning round beyond the trailer's tail, the carried box's corners swing out
  // beyond the frames on the tight arcs: the search keeps the body this much wider.
  float tailTurnMargin = 1.2f;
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
  // Off the trailer's tail nothing stands ahead at the box's height: the machine moves off as
  // soon as the box is this far off the trailer's bed, and on at this speed.
  float clearOfBed = 0.6f, offTailSpeed = 16.0f;
  // A truck standing in line ahead, facing the machine, its box this far ahead at most: the
  // machine drives straight on over the tractor onto the box.
  float headOnReach = 20.0f;
  // ... and leaves it on off the tail, on this far beyond where its body clears the trailer:
  // clear of the margin the routes keep round the truck, where the turn round begins.
  float clearOfTail = 7.0f;
  float clearOfCab = 2.6f;  // metres the box is lifted off the trailer before it moves on
  float movedFrom = 2.0f;   // a machine this far from its start is routed round where it stands
  // Coming in over a trailer, the spreader is let down on the last metres to this far over the
  // box's roof (the box's half height above its centre), which nothing else on the way reaches.
  float preLowerFrom = 14.0f, preLowerOver = 1.5f, boxHalfHeight = 1.3f;
};
inline constexpr Tuning kT{};
inline constexpr float kMsToKmh = 3.6f;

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

}  // namespace qs::straddle
