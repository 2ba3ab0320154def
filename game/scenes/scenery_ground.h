// The yard's floor as a few merged meshes: the asphalt (the land, the yard's ground and every
// lane), the concrete (stack pads, quay, crane pads) and the paint on them (lane lines, slot
// and bay lines, block lettering), whatever the yard holds; the scenery draws each in tiles.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "game/scenes/scenery_layout.h"

namespace qs {

class Mesh;
struct YardData;

namespace scenery {

// Heights over the ground, centimetres apart so overlapping floors never flicker even seen
// from far off (the depth buffer resolves a few centimetres at 600 m): a pad that covers a
// whole part of the yard lies lowest, the pads on it next, the quay over those, the lanes on
// top (each crossing lane a little above the one before), the paint over everything.
struct FloorHeights {
  static constexpr float kWidePad = 0.02f, kPad = 0.04f, kQuay = 0.06f, kQuayStrip = 0.07f;
  static constexpr float kLane = 0.09f, kLaneStep = 0.01f;
  static constexpr int kLaneLevels = 5;
  static constexpr float kPaint = 0.145f;
};

// Tuning of the floors' look: texture tiles, the large-scale tint that hides the tiling.
struct FloorLook {
  float asphaltTile = 32.0f, concreteTile = 24.0f;
  float cell = 25.0f;       // tessellation: lighting and fog are worked out per vertex
  float landCell = 40.0f;   // coarser beyond the yard
  float variation = 0.10f;  // share of brightness the large-scale tint moves
  Vec4 landTint{1.00f, 1.00f, 0.97f, 1};   // the yard's old ground asphalt
  Vec4 outerTint{0.78f, 0.86f, 0.62f, 1};  // scrub and rough ground past the fence line
  Vec4 laneTint{0.86f, 0.86f, 0.88f, 1};   // newer, darker lane asphalt
  Vec4 padTint{0.92f, 0.91f, 0.88f, 1};    // stack pads
  Vec4 quayTint{0.86f, 0.85f, 0.82f, 1};   // the apron
};

// A stack pad is a long narrow pad that holds one row or block of boxes.
bool IsStackPad(const std::string& kind, const Footprint& f);

struct FloorMeshes {
  std::shared_ptr<Mesh> asphalt, concrete, paint;
};
FloorMeshes BuildFloors(const YardData& yard, const LandLayout& land, float groundY,
                        const FloorLook& look = {});

// The paint's pieces, for checks: every piece's centre on the ground, and its kind.
struct PaintPiece {
  Vec2 centre;
  int kind;  // 0 lane line, 1 bay or slot line, 2 lettering
};
std::vector<PaintPiece> PaintPieces(const YardData& yard);

// Lettering of the block whose pad is `name`: "pad3_5" is block C row 5 ("C5"), "pad8" block
// H ("H"), anything else the given fallback.
std::string BlockLabel(const std::string& name, const std::string& fallback);

}  // namespace scenery
}  // namespace qs
