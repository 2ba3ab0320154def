// The port truck's manoeuvres as plain geometry, apart from the driver that runs them: where the
// trailer's box must stand to be handed on to the next machine, how a tractor with a trailer
// follows a path, and how it comes to rest with the box (not the tractor) on a mark.
//
// A tractor and semitrailer is steered by the tractor alone; its trailer follows the fifth wheel
// and cuts inside every curve. The driver therefore keeps the trailer on long straights at both
// ends (the trailer place accepts a trailer within 2 degrees of square only) and judges the stop
// by the trailer's box, whose distance behind the tractor is fixed by the hitch.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"
#include "game/autoplay/side_approach.h"

namespace qs {

// How the box is handed to the next machine from the trailer.
struct HandOverTuning {
  // Sideloader: it lifts from its right-hand side, the box's centre line this far from its root
  // line (as its stop markers park it beside a box), beside its spreader.
  float sideloaderOffset = 3.65f;
  // Straddle carrier: it takes the box by driving over the trailer from the trailer's tail, so
  // the truck stands beside it in the open, parallel, the box's centre this far out to its side
  // and this far toward the trailer's tail from the carrier's root: the tractor's root then stands
  // about 7.7 m from the carrier's, inside the 10 m in which the switch key boards it, and the
  // tail is free for the carrier to come round to.
  float straddleSide = 7.0f;
  float straddleBehind = 3.2f;
  // ... or, where the way up to it is open, in line ahead of it facing it: the carrier drives
  // straight on over the tractor onto the box and on off the trailer's tail, with no loop round
  // to the tail. The box's centre this far ahead of the carrier's root: the tractor's nose (3 m
  // ahead of its root, the box 6.4 m behind it) a metre clear of the carrier's frame, its root
  // about 8.5 m from the carrier's.
  float straddleAhead = 14.9f;
  // RTG crane: its truck lane runs this far to the right of its middle (its trolley reaches it).
  float rtgLaneAcross = 8.3f;
};

struct HandOverMark {
  bool ok = false;
  Vec2 mark{0.0f};  // where the box's centre is to stand, world XZ
  Vec2 axis{0, 1};  // the trailer's line there (the truck may face either way along it)
};

// Where the trailer's box must stand for `machine` (vehicle index) standing at `pos` facing `fwd`,
// with the truck facing `truckHeading` along the line; `spreaderAlong` is that machine's spreader
// along its own length from its root. `room(p)` says how much free ground there is at a point
// (the straddle carrier gets the truck on the side with more). Not ok for a machine that does
// not take boxes off the trailer.
HandOverMark HandOverMarkFor(int machine, Vec2 pos, Vec2 fwd, float spreaderAlong,
                             Vec2 truckHeading, const std::function<float(Vec2)>& room,
                             const HandOverTuning& t = {});

// Where the trailer's box must stand for the straddle carrier at `pos` facing `fwd` to take it
// by driving straight ahead: in line ahead of it, the truck facing the carrier (-fwd).
HandOverMark StraddleHeadOnMark(Vec2 pos, Vec2 fwd, const HandOverTuning& t = {});

// Where the trailer's box must stand in the truck lane of an RTG crane standing at `pos` facing
// `fwd`, for the crane to take the box off the trailer or set one on it.
HandOverMark LaneMarkUnder(Vec2 pos, Vec2 fwd, const HandOverTuning& t = {});

// What the ship-to-shore crane reaches of the quay lane it works, all in world metres: the
// lane's middle across (x), the rails' travel for the spreader (z), and where the crane stands
// now, from which the switch key boards it from the tractor only within `boardRadius`.
struct ShipCraneReach {
  float laneX = 0.0f;
  float railMin = 0.0f, railMax = 0.0f;
  Vec3 craneRoot{0.0f};
  float boardRadius = 0.0f;
  float boxBehind = 6.4f;  // the trailer's box behind the tractor's root
  float groundY = 0.0f;
};

// Where the trailer's box must stand on the quay lane for the crane to work the box whose place
// in the ship is at `jobZ` along the rails: level with it, so the crane runs no further than it
// must, but inside the rails' travel and near enough that the tractor (facing either way along
// the lane) can board the crane where it stands. Not ok when no point of the lane is both.
HandOverMark ShipCraneStop(float jobZ, const ShipCraneReach& r);

// Pure pursuit for a tractor: the curvature (1/m, positive to the right) that takes its rear
// axle at `rear`, heading `fwd`, through `aim`.
float PursuitCurvature(Vec2 rear, Vec2 fwd, Vec2 aim);

// The front wheels' angle (degrees, positive right) for a curvature, on a wheelbase.
float SteerAngleFor(float curvature, float wheelbase);

// Speed (km/h) to hold with `remaining` metres to the stop: what a constant deceleration `decel`
// (m/s^2) brings down to the `crawl` on the mark, no more than `cruise`; 0 once within
// `tolerance` (or past the mark).
float StoppingSpeed(float remaining, float cruise, float decel, float crawl, float tolerance);

// The speed (km/h) to hold at `pos` so that every bend of `route` ahead (from point `from` on,
// within `preview` metres) is taken at no more than `lateralAccel` (m/s^2), slowing for it at
// `decel` (m/s^2). A bend's curvature is its heading change over the few points around it. Large
// (1e9) where nothing ahead bends.
float CornerSpeed(const std::vector<Vec2>& route, size_t from, Vec2 pos, float lateralAccel,
                  float decel, float preview);

// The signed angle from a to b in degrees, positive to the right.
float AngleRightDeg(Vec2 a, Vec2 b);

}  // namespace qs
