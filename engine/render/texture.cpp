// Procedural textures. Every pattern is a function of the pixel position and a seed, so the
// same call always makes the same picture (screenshots stay comparable). Patterns that tile
// use integer frequencies over the texture size.
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace qs {

Texture::Texture(int width, int height, std::string name)
    : name(std::move(name)), width_(width), height_(height) {
  if (width <= 0 || height <= 0 || width > 8192 || height > 8192)
    throw std::invalid_argument("texture size out of range: " + std::to_string(width) + "x" +
                                std::to_string(height));
  pixels_.assign(size_t(width) * size_t(height) * 4, 255);
}

Texture::~Texture() {
  if (releaseGpu && gpu.id) releaseGpu(gpu);
}

Vec4 Texture::GetPixel(int x, int y) const {
  const uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Texture::SetPixel(int x, int y, const Vec4& c) {
  uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(x)) * 4];
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(std::lround(Clamp01(c[i]) * 255.0f));
}

void Texture::FillRect(int x0, int y0, int x1, int y1, const Vec4& c) {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, width_), y1 = std::min(y1, height_);
  uint8_t rgba[4];
  for (int i = 0; i < 4; ++i) rgba[i] = uint8_t(std::lround(Clamp01(c[i]) * 255.0f));
  for (int y = y0; y < y1; ++y) {
    uint8_t* p = &pixels_[(size_t(y) * size_t(width_) + size_t(std::max(x0, 0))) * 4];
    for (int x = x0; x < x1; ++x, p += 4) std::memcpy(p, rgba, 4);
  }
}

namespace textures {
namespace {

float Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ seed * 0xcb1ab31fu;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  return float(h & 0xffffffu) / float(0xffffff);
}

// Value noise with a period of `period` cells, so it tiles over the texture.
float Noise(float x, float y, int period, uint32_t seed) {
  const int xi = int(std::floor(x)), yi = int(std::floor(y));
  const float fx = x - float(xi), fy = y - float(yi);
  auto at = [&](int i, int j) {
    return Hash(uint32_t(((i % period) + period) % period),
                uint32_t(((j % period) + period) % period), seed);
  };
  const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
  return Lerp(Lerp(at(xi, yi), at(xi + 1, yi), sx), Lerp(at(xi, yi + 1), at(xi + 1, yi + 1), sx),
              sy);
}

Vec4 Shade(const Vec4& c, float k) {
  return Vec4(Vec3(c) * k, c.w);
}

// A 3 x 5 pixel font for the operators' names and box numbers: rows top to bottom, three bits
// each, the high bit on the left.
uint16_t Glyph(char ch) {
  static const struct {
    char c;
    uint16_t rows;
  } kFont[] = {
      {'A', 0b010101111101101}, {'B', 0b110101110101110}, {'C', 0b011100100100011},
      {'D', 0b110101101101110}, {'E', 0b111100110100111}, {'F', 0b111100110100100},
      {'G', 0b011100101101011}, {'H', 0b101101111101101}, {'I', 0b111010010010111},
      {'K', 0b101101110101101}, {'L', 0b100100100100111}, {'M', 0b101111111101101},
      {'N', 0b110101101101101}, {'O', 0b010101101101010}, {'P', 0b110101110100100},
      {'Q', 0b010101101111011}, {'R', 0b110101110101101}, {'S', 0b011100010001110},
      {'T', 0b111010010010010}, {'U', 0b101101101101111}, {'V', 0b101101101101010},
      {'W', 0b101101111111101}, {'X', 0b101101010101101}, {'Y', 0b101101010010010},
      {'0', 0b111101101101111}, {'1', 0b010110010010111}, {'2', 0b110001010100111},
      {'3', 0b110001010001110}, {'4', 0b101101111001001}, {'5', 0b111100110001110},
      {'6', 0b011100111101111}, {'7', 0b111001010010010}, {'8', 0b111101111101111},
      {'9', 0b111101111001110}, {'J', 0b001001001101010}, {'Z', 0b111001010100111},
  };
  for (const auto& g : kFont)
    if (g.c == ch) return g.rows;
  return 0;
}

// Writes text with its top-left corner at (x, yTop) in texture pixels, `px` pixels per dot.
void Text(Texture& t, const std::string& s, int x, int yTop, int px, const Vec4& c) {
  for (char ch : s) {
    const uint16_t g = Glyph(ch);
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (g & (1u << (14 - (row * 3 + col))))
          t.FillRect(x + col * px, yTop - (row + 1) * px, x + (col + 1) * px, yTop - row * px, c);
    x += 4 * px;
  }
}

// Brightness across one corrugation period (t in [0, 1)): a raised face, a lit flank, the
// recessed face and a flank in shade. Baked so the ribs read under any light.
float Rib(float t) {
  if (t < 0.35f) return 1.04f;
  if (t < 0.5f) return 1.16f;
  if (t < 0.85f) return 0.92f;
  return 0.72f;
}

// Tuning of the container pattern, in atlas pixels of a 1024 x 512 texture.
constexpr int kAtlasW = 1024, kAtlasH = 512;
constexpr int kSideRibs = 50;    // ribs along a 40 ft wall
constexpr int kRail = 10;        // top and bottom rails
constexpr int kCornerPost = 14;  // corner posts at both ends of a wall
constexpr int kDoorRibs = 5;     // horizontal ribs on each door leaf

// Lerp without the clamp, inlined: the blend weights below are in [0, 1] already.
inline float Mix(float a, float b, float t) {
  return a + (b - a) * t;
}

// Value noise along rows: the values Noise(x / cell.x, y / cell.y, period, seed) gives for x in
// [0, width), with the per-column blend weights worked out once and the lattice blended once
// per row, not four hashes a pixel.
class NoiseRows {
 public:
  NoiseRows(int width, Vec2 cell, int period, uint32_t seed)
      : cell_(cell), period_(period), seed_(seed) {
    column_.resize(size_t(width));
    weight_.resize(size_t(width));
    for (int x = 0; x < width; ++x) {
      const float xl = float(x) / cell.x;
      const int xi = int(xl);
      const float fx = xl - float(xi);
      column_[size_t(x)] = xi;
      weight_[size_t(x)] = fx * fx * (3 - 2 * fx);
    }
    lattice_.resize(size_t(column_.back()) + 2);
    row_.resize(size_t(width));
  }
  const std::vector<float>& Row(int y) {
    const float yl = float(y) / cell_.y;
    const int yi = int(std::floor(yl));
    const float fy = yl - float(yi), sy = fy * fy * (3 - 2 * fy);
    auto at = [&](int i, int j) {
      return Hash(uint32_t(((i % period_) + period_) % period_),
                  uint32_t(((j % period_) + period_) % period_), seed_);
    };
    for (size_t i = 0; i < lattice_.size(); ++i)
      lattice_[i] = Mix(at(int(i), yi), at(int(i), yi + 1), sy);
    for (size_t x = 0; x < row_.size(); ++x) {
      const size_t xi = size_t(column_[x]);
      row_[x] = Mix(lattice_[xi], lattice_[xi + 1], weight_[x]);
    }
    return row_;
  }

 private:
  Vec2 cell_;
  int period_;
  uint32_t seed_;
  std::vector<int> column_;
  std::vector<float> weight_, lattice_, row_;
};

// Clamps to [0, 1] with min and max, which compile to no branches.
inline float Unit(float v) {
  return std::min(std::max(v, 0.0f), 1.0f);
}

// A colour channel in [0, 1] as a byte, rounded; through int so it compiles to one conversion.
inline uint8_t Byte(float unit) {
  return uint8_t(int(unit * 255.0f + 0.5f));
}

inline float Fract(float v) {
  return v - std::floor(v);
}

// Paints the whole 1024 x 512 pattern in one pass over the pixels: each pixel's colour is the
// body shaded by grime and streaks, then by the face it lies on (ribs, rails, posts, door
// leaves, roof), then the logo's marking over it. Text, bars and handles go on afterwards.
void PaintContainerPixels(Texture& t, const Livery& l, uint32_t seed) {
  const int sideY0 = kAtlasH / 2;
  const Vec3 body(l.body), marking(l.marking);
  // The logo keeps the shading under it: marking times the share of the body colour left.
  const Vec3 logoTint = marking / glm::max(body, Vec3(0.05f));
  const int lx0 = 360, lx1 = 760, ly0 = sideY0 + 60, ly1 = sideY0 + 200;
  const float lcx = 0.5f * float(lx0 + lx1), lcy = 0.5f * float(ly0 + ly1);
  const float lrx = 0.5f * float(lx1 - lx0), lry = 0.5f * float(ly1 - ly0);
  const Vec4 d = glm::vec4(ContainerAtlas::kDoors) * Vec4(kAtlasW, kAtlasH, kAtlasW, kAtlasH);
  const int dx0 = int(d.x), dy0 = int(d.y), dx1 = int(d.z), dy1 = int(d.w);
  const Vec4 f = glm::vec4(ContainerAtlas::kFront) * Vec4(kAtlasW, kAtlasH, kAtlasW, kAtlasH);
  const int fx1 = int(f.z);
  // Shading that depends on the column only: the side's ribs and corner posts, the front's
  // ribs and the roof's share of the lower half (the doors' leaves depend on the row too).
  std::vector<float> sideK(kAtlasW), endK(kAtlasW);
  for (int x = 0; x < kAtlasW; ++x) {
    sideK[size_t(x)] = x < kCornerPost || x >= kAtlasW - kCornerPost
                           ? 0.7f
                           : Rib(Fract(float(x) * kSideRibs / float(kAtlasW)));
    endK[size_t(x)] = x < fx1 ? Rib(Fract(float(x) * 12.0f / (f.z - f.x))) : 0.0f;
  }
  std::vector<float> rowK(kAtlasW);
  NoiseRows grimeRows(kAtlasW, {16.0f, 16.0f}, kAtlasW / 16, seed);
  NoiseRows streakRows(kAtlasW, {3.0f, 90.0f}, kAtlasW / 3, seed + 7);
  for (int y = 0; y < kAtlasH; ++y) {
    const std::vector<float>& grime = grimeRows.Row(y);
    const std::vector<float>& streak = streakRows.Row(y);
    const float streakDepth = 0.12f * float(y % sideY0) / float(sideY0);
    const bool side = y >= sideY0;
    const int fromBottom = y - sideY0, fromTop = kAtlasH - 1 - y;
    const bool rail = side && (fromBottom < kRail || fromTop < kRail);
    const float railK = fromTop < kRail && fromTop > kRail - 3 ? 1.2f : 0.8f;
    const float doorK =
        Rib(Fract(float(y - dy0) / float(dy1 - dy0) * kDoorRibs * 2.0f)) * 0.5f + 0.5f;
    const float roofK = 1.1f + 0.08f * std::sin(float(y) * 0.6f);
    const bool logoRow = y >= ly0 && y < ly1;
    const float ldy = (float(y) - lcy) / lry;
    // The face's shading of this row, then the colours in a loop without branches.
    if (side) {
      std::copy(sideK.begin(), sideK.end(), rowK.begin());
      if (rail) std::fill(rowK.begin() + kCornerPost, rowK.end() - kCornerPost, railK);
    } else {
      const int edgeY = std::min(y - dy0, dy1 - 1 - y);
      for (int x = dx0; x < dx1; ++x) {
        const int edge = std::min({x - dx0, dx1 - 1 - x, edgeY});
        float k = edge < 14 ? 0.72f : doorK;
        if (std::abs(x - (dx0 + dx1) / 2) < 2) k = 0.35f;
        rowK[size_t(x)] = k;
      }
      std::copy(endK.begin() + dx1, endK.begin() + fx1, rowK.begin() + dx1);
      std::fill(rowK.begin() + fx1, rowK.end(), roofK);
    }
    uint8_t* row = &t.pixels()[size_t(y) * size_t(kAtlasW) * 4];
    for (int x = 0; x < kAtlasW; ++x) {
      const float shade =
          (0.9f + 0.1f * grime[size_t(x)]) * (1.0f - streak[size_t(x)] * streakDepth);
      const float k = rowK[size_t(x)];
      uint8_t* px = row + size_t(x) * 4;
      for (int i = 0; i < 3; ++i) px[i] = Byte(Unit(Unit(body[i] * shade) * k));
      px[3] = 255;
    }
    if (!logoRow) continue;
    for (int x = lx0; x < lx1; ++x) {
      const float dx = (float(x) - lcx) / lrx, dy = ldy;
      bool on;
      switch (l.logo) {
        case 0:
          on = std::fabs(dy) < 0.35f;
          break;
        case 1:
          on = dx * dx * 4.0f + dy * dy < 1.0f;
          break;
        case 2:
          on = std::fabs(dx) * 2.0f + std::fabs(dy) < 1.0f;
          break;
        default:
          on = int(std::floor((dx * 3.0f + dy) * 1.5f + 10.0f)) % 2 == 0 && std::fabs(dy) < 0.8f;
      }
      if (!on) continue;
      // Over the shaded wall worked out again in full precision, not from its bytes.
      const float shade =
          (0.9f + 0.1f * grime[size_t(x)]) * (1.0f - streak[size_t(x)] * streakDepth);
      const float k = rowK[size_t(x)];
      uint8_t* px = row + size_t(x) * 4;
      for (int i = 0; i < 3; ++i) px[i] = Byte(Unit(logoTint[i] * Unit(Unit(body[i] * shade) * k)));
    }
  }
}

}  // namespace

const std::vector<Livery>& Liveries() {
  static const std::vector<Livery> kLiveries = {
      {"QUAYLINE", {0.72f, 0.16f, 0.12f, 1}, {0.95f, 0.95f, 0.92f, 1}, 0},
      {"NORSEA", {0.10f, 0.28f, 0.55f, 1}, {0.95f, 0.80f, 0.20f, 1}, 1},
      {"TIDEMARK", {0.12f, 0.45f, 0.30f, 1}, {0.95f, 0.95f, 0.92f, 1}, 2},
      {"SALTHAVEN", {0.85f, 0.55f, 0.15f, 1}, {0.20f, 0.20f, 0.25f, 1}, 3},
      {"KESTREL", {0.55f, 0.56f, 0.58f, 1}, {0.80f, 0.12f, 0.12f, 1}, 0},
      {"BALTRA", {0.42f, 0.22f, 0.45f, 1}, {0.98f, 0.98f, 0.98f, 1}, 1},
  };
  return kLiveries;
}

std::shared_ptr<Texture> Container(const Livery& l, uint32_t seed) {
  auto t = std::make_shared<Texture>(kAtlasW, kAtlasH, "container " + l.name);
  PaintContainerPixels(*t, l, seed);
  const int dot = 6;
  Text(*t, l.name, 40, kAtlasH - 24, dot, l.marking);
  std::string number;
  for (int i = 0; i < 6; ++i) number += char('0' + int(Hash(uint32_t(i), 5, seed) * 9.99f));
  Text(*t, number, kAtlasW - 40 - int(number.size()) * 4 * 4, kAtlasH - 24, 4,
       Vec4(0.95f, 0.95f, 0.95f, 1));

  // Door end: four locking bars with handles over the leaves, the operator's short name.
  const Vec4 d = glm::vec4(ContainerAtlas::kDoors) * Vec4(kAtlasW, kAtlasH, kAtlasW, kAtlasH);
  const int dx0 = int(d.x), dy0 = int(d.y), dx1 = int(d.z), dy1 = int(d.w);
  const int w = dx1 - dx0;
  for (int bar : {w * 18 / 100, w * 38 / 100, w * 62 / 100, w * 82 / 100}) {
    t->FillRect(dx0 + bar - 3, dy0 + 14, dx0 + bar + 3, dy1 - 14, Vec4(0.62f, 0.62f, 0.6f, 1));
    t->FillRect(dx0 + bar - 3, dy0 + 90, dx0 + bar + 12, dy0 + 98, Vec4(0.55f, 0.55f, 0.52f, 1));
  }
  Text(*t, l.name.substr(0, 4), dx0 + 30, dy1 - 30, 5, l.marking);
  t->Touch();
  return t;
}

ContainerSheet ContainerSheetFor(const std::vector<ContainerSheet::Box>& boxes, int shrink,
                                 int gutter, int maxWidth) {
  if (boxes.empty()) throw std::invalid_argument("container sheet: no boxes");
  if (shrink < 1 || shrink > 64 || (shrink & (shrink - 1)) != 0)
    throw std::invalid_argument("container sheet: shrink must be a power of two up to 64, not " +
                                std::to_string(shrink));
  const int w = kAtlasW / shrink, h = kAtlasH / shrink;
  if (gutter < 0 || gutter > w) throw std::invalid_argument("container sheet: bad gutter");
  const int cellW = w + 2 * gutter, cellH = h + 2 * gutter;
  if (maxWidth < cellW) throw std::invalid_argument("container sheet: cells wider than the sheet");
  const int columns = std::min(int(boxes.size()), maxWidth / cellW);
  const int rows = (int(boxes.size()) + columns - 1) / columns;
  ContainerSheet sheet;
  sheet.texture = std::make_shared<Texture>(columns * cellW, rows * cellH, "container sheet");
  sheet.texture->repeat = false;
  Texture& dst = *sheet.texture;
  const int n = shrink * shrink;
  for (size_t i = 0; i < boxes.size(); ++i) {
    const auto full = Container(boxes[i].livery, boxes[i].seed);
    const uint8_t* src = full->pixels().data();
    const int cx = int(i) % columns * cellW, cy = int(i) / columns * cellH;
    // Each cell pixel averages a shrink x shrink block; the gutter repeats the edge pixels.
    for (int y = 0; y < cellH; ++y) {
      const int sy = std::clamp(y - gutter, 0, h - 1) * shrink;
      uint8_t* out = &dst.pixels()[(size_t(cy + y) * size_t(dst.width()) + size_t(cx)) * 4];
      for (int x = 0; x < cellW; ++x, out += 4) {
        const int sx = std::clamp(x - gutter, 0, w - 1) * shrink;
        const uint8_t* p = src + (size_t(sy) * size_t(kAtlasW) + size_t(sx)) * 4;
        if (shrink == 2) {  // the usual case, unrolled
          const uint8_t* q = p + size_t(kAtlasW) * 4;
          for (int c = 0; c < 4; ++c) out[c] = uint8_t((p[c] + p[c + 4] + q[c] + q[c + 4] + 2) / 4);
          continue;
        }
        int sum[4] = {0, 0, 0, 0};
        for (int j = 0; j < shrink; ++j, p += size_t(kAtlasW) * 4)
          for (int k = 0; k < shrink; ++k)
            for (int c = 0; c < 4; ++c) sum[c] += p[k * 4 + c];
        for (int c = 0; c < 4; ++c) out[c] = uint8_t((sum[c] + n / 2) / n);
      }
    }
    sheet.cells.push_back(Vec4(float(w) / float(dst.width()), float(h) / float(dst.height()),
                               float(cx + gutter) / float(dst.width()),
                               float(cy + gutter) / float(dst.height())));
  }
  dst.Touch();
  return sheet;
}

std::shared_ptr<Texture> Asphalt(uint32_t seed) {
  constexpr int kSize = 512;
  auto t = std::make_shared<Texture>(kSize, kSize, "asphalt");
  const Vec4 white(0.86f, 0.86f, 0.82f, 1), yellow(0.88f, 0.72f, 0.18f, 1);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float n = 0.6f * Noise(float(x) / 4.0f, float(y) / 4.0f, kSize / 4, seed) +
                      0.4f * Hash(uint32_t(x), uint32_t(y), seed);
      const float patch = Noise(float(x) / 64.0f, float(y) / 64.0f, kSize / 64, seed + 1);
      Vec4 c(Vec3(0.20f + 0.07f * n + 0.04f * patch), 1);
      const bool edge = (x >= 10 && x < 18) || (x >= kSize - 18 && x < kSize - 10);
      const bool centre = std::abs(x - kSize / 2) < 5 && (y % 128) < 72;
      if (edge) c = Shade(white, 0.9f + 0.1f * n);
      if (centre) c = Shade(yellow, 0.9f + 0.1f * n);
      t->SetPixel(x, y, c);
    }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> Water(uint32_t seed) {
  constexpr int kSize = 256;
  auto t = std::make_shared<Texture>(kSize, kSize, "water");
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float u = 2.0f * kPi * float(x) / kSize, v = 2.0f * kPi * float(y) / kSize;
      const float waves = std::sin(u * 3 + v * 5) * 0.5f + std::sin(u * 7 - v * 2) * 0.3f +
                          std::sin(u * 11 + v * 13) * 0.2f;
      const float n = Noise(float(x) / 8.0f, float(y) / 8.0f, kSize / 8, seed);
      const float k = 0.5f + 0.25f * waves + 0.25f * n;
      t->SetPixel(x, y, Vec4(0.05f + 0.10f * k, 0.20f + 0.14f * k, 0.28f + 0.14f * k, 1));
    }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> Concrete(uint32_t seed) {
  constexpr int kSize = 512, kSlab = 128;
  auto t = std::make_shared<Texture>(kSize, kSize, "concrete");
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) {
      const float n = 0.5f * Noise(float(x) / 8.0f, float(y) / 8.0f, kSize / 8, seed) +
                      0.5f * Hash(uint32_t(x), uint32_t(y), seed);
      const float slab = Hash(uint32_t(x / kSlab), uint32_t(y / kSlab), seed + 3);
      float k = 0.5f + 0.05f * n + 0.04f * slab;
      if (x % kSlab < 2 || y % kSlab < 2) k *= 0.6f;
      t->SetPixel(x, y, Vec4(k, k * 0.99f, k * 0.96f, 1));
    }
  t->Touch();
  return t;
}

std::shared_ptr<Texture> Split(const Vec4& left, const Vec4& right, int size) {
  auto t = std::make_shared<Texture>(size, size, "split");
  t->FillRect(0, 0, size / 2, size, left);
  t->FillRect(size / 2, 0, size, size, right);
  t->repeat = false;
  t->mipmaps = false;
  t->Touch();
  return t;
}

}  // namespace textures
}  // namespace qs
