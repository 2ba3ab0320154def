// Where the yard's fixed furniture may stand, worked out from the yard data alone: the land and
// its quay edges, the light masts' spots and the bollards' and fenders' spots along the quay.
#pragma once

#include <vector>

#include "engine/core/math.h"

namespace qs {

struct YardData;
struct BoxArea;

namespace scenery {

// A flat rectangle on the XZ plane, axis-aligned.
struct Rect {
  float x0, z0, x1, z1;
  bool Contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  void Grow(float d);
  void Add(const Rect& o);
};

// A box area's footprint: its centre, its two half sizes and its yaw (a positive yaw turns its
// +Z toward +X).
struct Footprint {
  Vec2 centre, half;
  float yaw;
  bool Contains(const Vec2& p, float margin = 0.0f) const;
  Rect Bounds() const;
  // The area's own axes in the world: `along` runs its longer side.
  Vec2 Along() const;
  Vec2 Across() const;
  float Length() const;
  float Width() const;
};
Footprint Of(const BoxArea& a);

// Half the RTG crane's span over its legs' outer faces (23.47 m between leg centres, legs 2 m).
constexpr float kRtgHalfSpan = 12.8f;

// One straight quay edge: the land ends at `edge` on the side `side` (0 +X, 1 -X, 2 +Z, 3 -Z),
// and the yard's own stretch of it runs from `from` to `to` along the edge.
struct QuayEdge {
  int side = 0;
  float edge = 0.0f, from = 0.0f, to = 0.0f;
  bool alongZ() const { return side < 2; }
  // Outward from the land, toward the water.
  float sign() const { return (side == 0 || side == 2) ? 1.0f : -1.0f; }
  // A point `inland` metres from the edge at `t` along it.
  Vec2 At(float t, float inland) const;
};

struct LandLayout {
  Rect land{-1e9f, -1e9f, 1e9f, 1e9f};  // everything the yard holds, widened to the horizon
  Rect yard{0, 0, 0, 0};                // the yard itself, without the widening
  float waterY = 0.0f;
  std::vector<QuayEdge> quays;
};
LandLayout LayOutLand(const YardData& yard, float groundY, float defaultWaterY);

// Whether a mast may stand at p: on the land, off every surface but the bare pads, clear of
// every stack area, the RTG crane's run and each machine's start.
bool MastSpotFree(const YardData& yard, const LandLayout& land, const Vec2& p);

// Light mast spots: a step outside the lanes' long edges, one every `every` metres where free,
// none on a stack row's pad.
struct MastRule {
  float every = 75.0f;  // between masts along a lane (about 1.2 a hectare over the yard)
  float out = 2.0f;     // beyond the lane's edge
};
std::vector<Vec2> MastSpots(const YardData& yard, const LandLayout& land,
                            const MastRule& rule = {});

// Masts along the playing area's land sides, just outside it where no machine can go: the
// yard's perimeter lighting, taller than the masts inside.
struct PerimeterMastRule {
  float every = 70.0f;   // between masts along a side
  float outside = 6.0f;  // beyond the playing area's edge
  float height = 32.0f;
};
std::vector<Vec2> PerimeterMastSpots(const YardData& yard, const LandLayout& land,
                                     const PerimeterMastRule& rule = {});

// Bollards and fenders along the yard's stretch of each quay edge. Bollards stand seaward of
// the ship-to-shore crane's waterside rail and off the lanes that run out to the edge.
struct QuayFurnitureRule {
  float bollardEvery = 25.0f, bollardInland = 0.45f;
  float fenderEvery = 12.5f;
};
std::vector<Vec2> BollardSpots(const YardData& yard, const LandLayout& land,
                               const QuayFurnitureRule& rule = {});
// The fenders' spots on the wall's face (on the edge line itself), and the edge each is on.
std::vector<std::pair<Vec2, int>> FenderSpots(const LandLayout& land,
                                              const QuayFurnitureRule& rule = {});

}  // namespace scenery
}  // namespace qs
