// Pictures the yard's scenery is painted with, all drawn in code: worn asphalt, slab concrete,
// the harbour water, the paint of the markings and the cloud puffs.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/math.h"
#include "engine/render/texture.h"

namespace qs {

namespace scenery {

// Where the paint atlas keeps each picture, as uv rectangles (u0, v0, u1, v1). Line cells are
// long strips (v runs along the line); glyph cells hold one character each.
struct MarkingAtlas {
  static constexpr int kSize = 512;
  static constexpr Vec4 kWhiteLine{0.0f / 512, 0.0f, 24.0f / 512, 1.0f};
  static constexpr Vec4 kYellowLine{32.0f / 512, 0.0f, 56.0f / 512, 1.0f};
  // Glyph grid: kGlyphCols x kGlyphRows cells of kGlyphCell pixels from (kGlyphX0, 0).
  static constexpr int kGlyphX0 = 64, kGlyphCell = 64, kGlyphCols = 7, kGlyphRows = 8;
  // "0".."9" then "A".."Z", then the arrow.
  static constexpr const char* kGlyphs = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ>";
  // The cell of a character, or of the arrow for '>'; a zero rectangle when there is none.
  static Vec4 Glyph(char c);
};

// Tileable worn asphalt, no paint: fine aggregate, patches, tyre polish and oil stains, cracks.
std::shared_ptr<Texture> WornAsphalt(uint32_t seed = 21);
// Tileable concrete of slabs `slabPixels` apart with joints, weathering and stains.
std::shared_ptr<Texture> SlabConcrete(uint32_t seed = 22, int slabPixels = 128);
// Tileable water: long swells and small chop, deep green-blue with light crests.
std::shared_ptr<Texture> HarbourWater(uint32_t seed = 23);
// Worn paint on a clear ground (alpha is the paint): lines and the block lettering.
std::shared_ptr<Texture> MarkingPaint(uint32_t seed = 24);
// Soft cloud puffs on a clear ground, clamped at the edges.
std::shared_ptr<Texture> CloudPuffs(uint32_t seed = 25);

// A tileable value noise in [0, 1]: `period` lattice cells across the tile.
float TileNoise(float x, float y, int period, uint32_t seed);
// Octaves of TileNoise, each twice as fine and half as strong, normalised to [0, 1].
float TileFbm(float x, float y, int period, int octaves, uint32_t seed);
// Plain (not tiling) smooth noise in [0, 1], for world positions.
float WorldNoise(float x, float y, uint32_t seed);

// How much a texture varies: the spread (standard deviation) of its luminance, and of alpha.
struct TextureSpread {
  float luminance = 0.0f, alpha = 0.0f;
};
TextureSpread MeasureSpread(const Texture& t);

}  // namespace scenery
}  // namespace qs
