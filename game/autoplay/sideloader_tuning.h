// What the sideloader driver's two halves share: how it handles the truck (the tuning) and
// the small vector helpers of its geometry. The driver's phases (sideloader_driver.cpp) and
// its driving, route following and creeping (sideloader_motion.cpp) both read them.
#pragma once

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/math.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "game/autoplay/side_approach.h"

namespace qs {
namespace sideloader_driving {

// How the driver handles the truck. A 17 m rigid truck: it steers by its front axle and turns
// about the middle of its drive tandem.
struct Tuning {
  float parkOffset = 3.65f;  // root line to the box's centre line, as the stop markers park it
  float leadIn = 30.0f;      // straight along the box before stopping beside it
  // ... and carrying, slower to turn onto its line: toward a trailer the pose search brings it
  // onto the line square, and every metre of straight there is a metre more of the turn round
  // beyond the trailer's end.
  float loadedLeadIn = 60.0f, trailerLeadIn = 30.0f;
  float startAhead = 12.0f;   // the yard route starts this far ahead of the root
  float openRunUp = 24.0f;    // the straight runs on this far back in open ground
  float reverseRunUp = 5.0f;  // ... and this far beyond the lead-in when backing up to it
  // The truck turns about its drive tandem's middle (the trailer axles steer themselves about
  // it), this far ahead of the root: the front axle 7.1 m ahead, 3.3 m to the first drive axle,
  // the second 1.35 m behind it.
  float turnCentreAhead = 3.1f;
  // The forward pursuit steers a point this far behind the root onto the route (the root
  // line's): its look-ahead and the routes' margins beside the stacks were set with it.
  float pursuitBehind = 2.66f;
  // The pose search's cells, metres: a 2.5 m truck in a lane between two lines has about a
  // metre to spare on either side, and on coarser cells its way out hangs on where it stopped.
  float poseKeyCell = 1.0f;
  // The steering's effective wheelbase: the self-steering trailer axles scrub, and the truck
  // turns about as a 9.8 m wheelbase would (the learned turnGain takes up the rest).
  float wheelbase = 9.8f;
  float maxSteerFallback = 30.0f;  // degrees, if the driving model has none set
  float steerHalfAt = 20.0f;       // km/h at which the lock has fallen to half (if not set)
  float cruise = 24.0f;            // km/h on the route
  float approach = 5.0f;           // km/h over the lead-in's last 10 m
  float besideStacks = 15.0f;      // km/h over the last slowPoints points of a route
  size_t slowPoints = 12, trailerSlowPoints = 6;
  float creep = 1.2f;         // km/h for the last metre
  float creepGain = 3.5f;     // km/h per metre still to creep
  float lateralAccel = 1.2f;  // m/s^2 allowed in curves
  float cornerSight = 60.0f;  // metres of the route ahead whose bends are slowed for
  size_t cornerWindow = 2;    // a bend's curvature: the heading change over this many points
                              // either side
  float decel = 1.2f;         // m/s^2 planned when slowing for the end
  float lookAheadMin = 16.0f, lookAheadPerKmh = 0.3f;  // about twice the wheelbase: no weaving
  float stuckSeconds = 2.0f;   // pedal down and not moving: against something
  float turnGainRate = 0.02f;  // per frame, how fast the seen turning replaces the estimate
  float turnGainMin = 0.1f;
  float pedalTrimRate = 0.15f;   // pedal added per second and km/h of shortfall
  float lineOffsetGain = 0.03f;  // 1/m^2: curvature per metre off the final line
  float lineHeadingGain = 0.2f;  // 1/m: curvature per radian of heading off it
  float reverseSpeed = 8.0f;     // km/h backing up
  // Backing along a planned path: curvature per metre off it and per radian of heading off it
  // (critically damped over about five metres).
  float reverseOffsetGain = 0.04f, reverseHeadingGain = 0.4f;
  // ... and ended further than this off the pose planned for its end (metres, degrees), the way
  // on is planned again from there, at most maxCuspReplans times before the next stop.
  float cuspOffset = 0.8f, cuspDegrees = 4.0f;
  int maxCuspReplans = 2;
  // Backing round a bend: no faster than leaves this share of the lock for the bend (the lock
  // falls with speed), looking this far ahead, and never slower than reverseTurnSpeed.
  float lockShare = 0.85f, reverseSight = 8.0f, reverseTurnSpeed = 2.5f;
  float fullLockSpeed = 7.0f;    // km/h while the steering is at full lock: the lock is larger slow
  float unstickBack = 8.0f;      // metres to back away before planning again
  float halfLength = 8.5f;       // root to nose (and to tail)
  float contactRadius = 1.0f;    // an obstacle run into is taken as this big
  float alongTolerance = 0.06f;  // metres, spreader (or box) to its mark along the truck
  // ... and beyond this, with the arms out, the mark has moved (a trailer that rolled): creep
  // to it again before lowering.
  float realignAlong = 0.2f;
  float acrossTolerance = 0.03f;  // metres, across (placed by the slide)
  float settleSpeed = 0.25f;      // km/h: standing
  float stallSeconds = 0.6f;      // a motion that has not moved for this long is at its end
  float gripWaitSeconds = 1.0f;   // after T, for the pointer to turn to the set-down place
  float endWaitSeconds = 6.0f;    // after release, for the level end
  float rampStopFactor = 0.125f;  // metres a motion runs on per (scale)^2 after its key is let go
  int maxAttempts = 4;
  float boxHalfHeight = 1.295f;   // a box's roof above its centre
  float roofClearance = 0.3f;     // the spreader slides out this far over a roof
  float minRoofClearance = 0.1f;  // ... or, at the lift's top, at least this far
  // ... and a carried box this far over the roof it is to stand on: the lift at its top holds
  // it 0.2 m over one box on a wagon.
  float loadedClearance = 0.12f;
  // Beside its place it is lowered, while the truck creeps, to this far over it, and no lower
  // than this over the spreader's rest on the deck.
  float carryOver = 0.5f, carryOverDeck = 0.3f;
  // A box already beside the truck is crept to, not planned to: this far off the parking line
  // across (the slide takes it up), this many degrees off square, this far along.
  float besideAcross = 0.65f, besideDegrees = 3.0f, besideAlong = 10.0f;
  // Degrees off the line at a stop beyond which the arms are not put out: the box would hang
  // askew over its place (the approach is made again).
  float squareDegrees = 5.0f;
  float seatedTolerance = 0.3f;  // metres, a box on the trailer's pivot
  float switchReach = 9.0f;      // root to the tractor's root, inside the switch key's 10 m
  float closeUpSpeed = 3.0f;     // km/h creeping toward the tractor
};
inline constexpr Tuning kT{};

inline constexpr float kMsToKmh = 3.6f;

inline SceneObject* FindDescendant(SceneObject* o, const std::string& name) {
  if (!o) return nullptr;
  for (Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (SceneObject* f = FindDescendant(&c->gameObject(), name)) return f;
  }
  return nullptr;
}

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
inline Vec2 Turn(Vec2 v, float degRight) {
  const float r = degRight * kDeg2Rad;
  const Vec2 right = RightOf(v);
  return v * std::cos(r) + right * std::sin(r);
}

// The strength to hold a motion key at so that it stops on its mark: the ramp keeps the motion
// going for rampStopFactor x scale^2 metres after the key is let go.
inline float StrengthFor(float remaining) {
  if (remaining <= 0) return 0;
  return std::min(1.0f, 0.8f * std::sqrt(remaining / kT.rampStopFactor));
}

}  // namespace sideloader_driving
}  // namespace qs
