// The pictures are drawn once when the yard is built. Everything that repeats across the yard
// tiles seamlessly (the noise wraps at the tile's edge) and is mipmapped, so a floor seen far
// off does not shimmer; the large-scale variation that hides the tiling comes from the
// floors' vertex colours, not from here.
#include "game/scenes/scenery_textures.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qs::scenery {
namespace {

float Hash(int x, int y, uint32_t seed) {
  uint32_t h = uint32_t(x) * 374761393u + uint32_t(y) * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return float((h ^ (h >> 16)) & 0xffffffu) / float(0xffffff);
}

float Smooth(float t) {
  return t * t * (3.0f - 2.0f * t);
}

Vec4 Mix(const Vec4& a, const Vec4& b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

// A 5 x 7 dot font for the yard's lettering: rows from the top, '#' is paint.
struct Glyph5x7 {
  char c;
  const char* rows[7];
};
constexpr Glyph5x7 kFont[] = {
    {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
    {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
    {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
    {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
    {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
    {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
    {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
    {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
    {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
    {'A', {".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'B', {"####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
    {'C', {".###.", "#...#", "#....", "#....", "#....", "#...#", ".###."}},
    {'D', {"####.", "#...#", "#...#", "#...#", "#...#", "#...#", "####."}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
    {'F', {"#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
    {'G', {".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".####"}},
    {'H', {"#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
    {'I', {".###.", "..#..", "..#..", "..#..", "..#..", "..#..", ".###."}},
    {'J', {"..###", "...#.", "...#.", "...#.", "...#.", "#..#.", ".##.."}},
    {'K', {"#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'M', {"#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'P', {"####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
    {'Q', {".###.", "#...#", "#...#", "#...#", "#.#.#", "#..#.", ".##.#"}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
    {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'W', {"#...#", "#...#", "#...#", "#.#.#", "#.#.#", "##.##", "#...#"}},
    {'X', {"#...#", "#...#", ".#.#.", "..#..", ".#.#.", "#...#", "#...#"}},
    {'Y', {"#...#", "#...#", ".#.#.", "..#..", "..#..", "..#..", "..#.."}},
    {'Z', {"#####", "....#", "...#.", "..#..", ".#...", "#....", "#####"}},
    // The direction arrow: points up the cell (toward +v).
    {'>', {"..#..", ".###.", "#####", "..#..", "..#..", "..#..", "..#.."}},
};

// Paint that has worn: holes where traffic has rubbed it off, thinner toward the edges.
float Wear(int x, int y, uint32_t seed) {
  const float n = TileFbm(float(x) / 16.0f, float(y) / 16.0f, 32, 3, seed);
  const float speck = Hash(x, y, seed + 7);
  return std::clamp((n - 0.22f) * 2.4f, 0.0f, 1.0f) * (0.8f + 0.2f * speck);
}

// The noise itself, here so the per-pixel loops below inline it.
inline float LatticeNoise(float x, float y, int period, uint32_t seed) {
  const float fx = std::floor(x), fy = std::floor(y);
  const int ix = int(fx), iy = int(fy);
  const float tx = Smooth(x - fx), ty = Smooth(y - fy);
  // The lattice wraps at the period; every period the textures use is a power of two, where
  // a mask does what the two remainders do (a remainder is most of this function's cost).
  const bool pow2 = period > 0 && (period & (period - 1)) == 0;
  auto wrap = [&](int i) { return pow2 ? i & (period - 1) : ((i % period) + period) % period; };
  const int x0 = wrap(ix), x1 = wrap(ix + 1), y0 = wrap(iy), y1 = wrap(iy + 1);
  const float a = Hash(x0, y0, seed), b = Hash(x1, y0, seed), c = Hash(x0, y1, seed),
              d = Hash(x1, y1, seed);
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

}  // namespace

Vec4 MarkingAtlas::Glyph(char c) {
  const char* at = std::strchr(kGlyphs, c);
  if (c == '\0' || !at) return Vec4(0.0f);
  const int i = int(at - kGlyphs), col = i % kGlyphCols, row = i / kGlyphCols;
  const float s = float(kSize);
  return {float(kGlyphX0 + col * kGlyphCell) / s, float(row * kGlyphCell) / s,
          float(kGlyphX0 + (col + 1) * kGlyphCell) / s, float((row + 1) * kGlyphCell) / s};
}

float TileNoise(float x, float y, int period, uint32_t seed) {
  return LatticeNoise(x, y, period, seed);
}

float TileFbm(float x, float y, int period, int octaves, uint32_t seed) {
  float sum = 0.0f, weight = 1.0f, total = 0.0f;
  for (int o = 0; o < octaves; ++o) {
    sum += weight * LatticeNoise(x, y, period, seed + uint32_t(o) * 101u);
    total += weight;
    x *= 2.0f, y *= 2.0f, period *= 2, weight *= 0.5f;
  }
  return sum / total;
}

float WorldNoise(float x, float y, uint32_t seed) {
  // A lattice too large to wrap within any yard.
  return TileNoise(x, y, 1 << 20, seed);
}

std::shared_ptr<Texture> WornAsphalt(uint32_t seed) {
  constexpr int kSize = 512;
  auto t = std::make_shared<Texture>(kSize, kSize, "worn asphalt");
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float fx = float(x), fy = float(y);
      const float grit = Hash(x, y, seed);
      const float fine = TileFbm(fx / 4.0f, fy / 4.0f, kSize / 4, 2, seed + 1);
      const float blotch = TileFbm(fx / 64.0f, fy / 64.0f, kSize / 64, 3, seed + 2);
      float k = 0.30f + 0.05f * fine + 0.04f * grit + 0.06f * (blotch - 0.5f);
      // Stones in the wearing course, lighter than the binder.
      if (grit > 0.985f) k += 0.07f;
      // Oil and rubber: dark soft blots where machines stand and turn.
      const float stain = TileFbm(fx / 32.0f + 7.3f, fy / 32.0f, kSize / 32, 2, seed + 3);
      if (stain > 0.72f) k *= 1.0f - std::min(0.12f, (stain - 0.72f) * 1.0f);
      // Hairline cracks along a thresholded band of noise.
      const float crack = TileNoise(fx / 64.0f, fy / 64.0f, kSize / 64, seed + 4);
      if (std::fabs(crack - 0.5f) < 0.004f) k *= 0.8f;
      t->SetPixel(x, y, Vec4(k, k, k * 1.03f, 1));
    }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> SlabConcrete(uint32_t seed, int slabPixels) {
  constexpr int kSize = 512;
  auto t = std::make_shared<Texture>(kSize, kSize, "slab concrete");
  slabPixels = std::clamp(slabPixels, 16, kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float fx = float(x), fy = float(y);
      const float grit = Hash(x, y, seed);
      const float fine = TileFbm(fx / 8.0f, fy / 8.0f, kSize / 8, 2, seed + 1);
      const float cloud = TileFbm(fx / 64.0f, fy / 64.0f, kSize / 64, 3, seed + 2);
      const float slab = Hash(x / slabPixels, y / slabPixels, seed + 3);
      float k = 0.60f + 0.06f * fine + 0.03f * grit + 0.10f * (cloud - 0.5f) + 0.05f * slab;
      // Rust and tyre marks.
      const float stain = TileFbm(fx / 32.0f, fy / 32.0f + 3.1f, kSize / 32, 2, seed + 4);
      if (stain > 0.7f) k *= 1.0f - std::min(0.25f, (stain - 0.7f) * 1.5f);
      // Sawn joints, sealed dark, a little wider where the edge has spalled.
      const int jx = x % slabPixels, jy = y % slabPixels;
      const int spall = Hash(x / 8, y / 8, seed + 5) > 0.8f ? 2 : 1;
      if (jx < spall || jy < spall) k *= 0.55f;
      t->SetPixel(x, y, Vec4(k, k * 0.985f, k * 0.95f, 1));
    }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> HarbourWater(uint32_t seed) {
  constexpr int kSize = 256;
  auto t = std::make_shared<Texture>(kSize, kSize, "harbour water");
  const Vec4 deep(0.05f, 0.19f, 0.26f, 1), shallow(0.12f, 0.33f, 0.40f, 1),
      crest(0.52f, 0.66f, 0.72f, 1);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = 2.0f * kPi * float(x) / kSize, v = 2.0f * kPi * float(y) / kSize;
      // Two crossing swells, broken up by a slow noise so no long regular ridge shows.
      const float patch = TileFbm(float(x) / 64.0f, float(y) / 64.0f, kSize / 64, 2, seed + 1);
      const float swell = 0.5f + 0.25f * std::sin(u * 2.0f + v * 3.0f + patch * 4.0f) +
                          0.25f * std::sin(u * 5.0f - v * 2.0f + patch * 3.0f);
      const float chop = TileFbm(float(x) / 8.0f, float(y) / 8.0f, kSize / 8, 3, seed);
      const float h = 0.3f * swell + 0.45f * chop + 0.25f * patch;
      Vec4 c = Mix(deep, shallow, h);
      // Crests catch the sky where the chop peaks on a swell.
      const float top = std::clamp((chop - 0.64f) * 5.0f, 0.0f, 1.0f) * (0.4f + 0.6f * swell);
      c = Mix(c, crest, top * 0.6f);
      t->SetPixel(x, y, c);
    }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> MarkingPaint(uint32_t seed) {
  constexpr int kSize = MarkingAtlas::kSize;
  auto t = std::make_shared<Texture>(kSize, kSize, "marking paint");
  const Vec4 white(0.93f, 0.93f, 0.90f, 0), yellow(0.95f, 0.76f, 0.16f, 0);
  // Clear everywhere, in the paint's colour, so mipmaps fade the edges to clear, not to black.
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) t->SetPixel(x, y, x < 28 ? white : x < 64 ? yellow : white);
  auto paint = [&](int x, int y, const Vec4& c, float strength) {
    Vec4 p = c;
    p.w = strength * (0.6f + 0.4f * Wear(x, y, seed));
    t->SetPixel(x, y, p);
  };
  // Line strips: paint across the strip's middle, a texel of clear at each side.
  for (int y = 0; y < kSize; ++y) {
    for (int x = 1; x < 23; ++x) paint(x, y, white, 0.95f);
    for (int x = 33; x < 55; ++x) paint(x, y, yellow, 0.95f);
  }
  // Glyphs: 5 x 7 dots of 9 pixels in a 64 pixel cell, a margin all round.
  const int dot = 9, ox = (MarkingAtlas::kGlyphCell - 5 * dot) / 2,
            oy = (MarkingAtlas::kGlyphCell - 7 * dot) / 2;
  for (const Glyph5x7& g : kFont) {
    const Vec4 cell = MarkingAtlas::Glyph(g.c) * float(kSize);
    for (int r = 0; r < 7; ++r)
      for (int col = 0; col < 5; ++col) {
        if (g.rows[r][col] != '#') continue;
        // Row 0 is the top of the letter: the highest v.
        const int x0 = int(cell.x) + ox + col * dot, y0 = int(cell.w) - oy - (r + 1) * dot;
        for (int y = y0; y < y0 + dot; ++y)
          for (int x = x0; x < x0 + dot; ++x) paint(x, y, white, 0.92f);
      }
  }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> CloudPuffs(uint32_t seed) {
  constexpr int kW = 256, kH = 128;
  auto t = std::make_shared<Texture>(kW, kH, "cloud puffs");
  t->repeat = false;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const float fx = float(x) / kW * 2.0f - 1.0f, fy = float(y) / kH * 2.0f - 1.0f;
      // An elliptic body with a billowing edge, fading to clear well inside the border.
      const float r = std::sqrt(fx * fx + fy * fy);
      const float billow = TileFbm(float(x) / 16.0f, float(y) / 16.0f, 16, 4, seed);
      const float a = std::clamp((1.0f - r) * 2.2f + (billow - 0.5f) * 1.6f - 0.25f, 0.0f, 1.0f);
      // Lit from above: the undersides greyer.
      const float shade = 0.86f + 0.14f * (float(y) / kH) + 0.05f * (billow - 0.5f);
      t->SetPixel(x, y, Vec4(shade, shade, shade * 1.02f, a * a * (3.0f - 2.0f * a) * 0.85f));
    }
  t->Touch();
  return t;
}

TextureSpread MeasureSpread(const Texture& t) {
  double sl = 0, sl2 = 0, sa = 0, sa2 = 0;
  const double n = double(t.width()) * double(t.height());
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      const Vec4 c = t.GetPixel(x, y);
      const double l = 0.2126 * c.x + 0.7152 * c.y + 0.0722 * c.z;
      sl += l, sl2 += l * l, sa += c.w, sa2 += double(c.w) * c.w;
    }
  auto sd = [n](double s, double s2) {
    return float(std::sqrt(std::max(0.0, s2 / n - (s / n) * (s / n))));
  };
  return {sd(sl, sl2), sd(sa, sa2)};
}

}  // namespace qs::scenery
