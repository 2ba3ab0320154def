// Procedural textures. Every pattern is a function of the pixel position and a seed, so the
// same call always makes the same picture (screenshots stay comparable). Patterns that tile
// use integer frequencies over the texture size.
#include "engine/render/texture.h"

#include <algorithm>
#include <cmath>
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
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) SetPixel(x, y, c);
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

void Logo(Texture& t, const Livery& l, int x0, int y0, int x1, int y1) {
  const float cx = 0.5f * float(x0 + x1), cy = 0.5f * float(y0 + y1);
  const float rx = 0.5f * float(x1 - x0), ry = 0.5f * float(y1 - y0);
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      const float dx = (float(x) - cx) / rx, dy = (float(y) - cy) / ry;
      bool on = false;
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
      if (on)
        t.SetPixel(
            x, y,
            Vec4(Vec3(l.marking) * (Vec3(t.GetPixel(x, y)) / Vec3(glm::max(l.body, Vec4(0.05f)))),
                 1));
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
  const int sideY0 = kAtlasH / 2;
  // Walls: ribs along u, rails and corner posts, grime that runs down from the roof.
  for (int y = 0; y < kAtlasH; ++y)
    for (int x = 0; x < kAtlasW; ++x) {
      const float grime =
          0.9f + 0.1f * Noise(float(x) / 16.0f, float(y) / 16.0f, kAtlasW / 16, seed);
      const float streak =
          1.0f - 0.12f * Noise(float(x) / 3.0f, float(y) / 90.0f, kAtlasW / 3, seed + 7) *
                     float(y % sideY0) / float(sideY0);
      t->SetPixel(x, y, Shade(l.body, grime * streak));
    }
  for (int y = sideY0; y < kAtlasH; ++y)
    for (int x = 0; x < kAtlasW; ++x) {
      float k = Rib(std::fmod(float(x) * kSideRibs / float(kAtlasW), 1.0f));
      const int fromBottom = y - sideY0, fromTop = kAtlasH - 1 - y;
      if (fromBottom < kRail || fromTop < kRail)
        k = fromTop < kRail && fromTop > kRail - 3 ? 1.2f : 0.8f;
      if (x < kCornerPost || x >= kAtlasW - kCornerPost) k = 0.7f;
      t->SetPixel(x, y, Shade(t->GetPixel(x, y), k));
    }
  Logo(*t, l, 360, sideY0 + 60, 760, sideY0 + 200);
  const int dot = 6;
  Text(*t, l.name, 40, kAtlasH - 24, dot, l.marking);
  std::string number;
  for (int i = 0; i < 6; ++i) number += char('0' + int(Hash(uint32_t(i), 5, seed) * 9.99f));
  Text(*t, number, kAtlasW - 40 - int(number.size()) * 4 * 4, kAtlasH - 24, 4,
       Vec4(0.95f, 0.95f, 0.95f, 1));

  // Door end: two leaves with horizontal ribs, a frame, four locking bars with handles.
  const Vec4 d = glm::vec4(ContainerAtlas::kDoors) * Vec4(kAtlasW, kAtlasH, kAtlasW, kAtlasH);
  const int dx0 = int(d.x), dy0 = int(d.y), dx1 = int(d.z), dy1 = int(d.w);
  for (int y = dy0; y < dy1; ++y)
    for (int x = dx0; x < dx1; ++x) {
      const float v = float(y - dy0) / float(dy1 - dy0);
      float k = Rib(std::fmod(v * kDoorRibs * 2.0f, 1.0f)) * 0.5f + 0.5f;
      const int edge = std::min({x - dx0, dx1 - 1 - x, y - dy0, dy1 - 1 - y});
      if (edge < 14) k = 0.72f;
      if (std::abs(x - (dx0 + dx1) / 2) < 2) k = 0.35f;
      t->SetPixel(x, y, Shade(t->GetPixel(x, y), k));
    }
  const int w = dx1 - dx0;
  for (int bar : {w * 18 / 100, w * 38 / 100, w * 62 / 100, w * 82 / 100}) {
    t->FillRect(dx0 + bar - 3, dy0 + 14, dx0 + bar + 3, dy1 - 14, Vec4(0.62f, 0.62f, 0.6f, 1));
    t->FillRect(dx0 + bar - 3, dy0 + 90, dx0 + bar + 12, dy0 + 98, Vec4(0.55f, 0.55f, 0.52f, 1));
  }
  Text(*t, l.name.substr(0, 4), dx0 + 30, dy1 - 30, 5, l.marking);

  // Front end: plain ribbed wall; roof: shallow ribs across, weathered lighter.
  const Vec4 f = glm::vec4(ContainerAtlas::kFront) * Vec4(kAtlasW, kAtlasH, kAtlasW, kAtlasH);
  for (int y = int(f.y); y < int(f.w); ++y)
    for (int x = int(f.x); x < int(f.z); ++x)
      t->SetPixel(x, y,
                  Shade(t->GetPixel(x, y), Rib(std::fmod(float(x) * 12.0f / (f.z - f.x), 1.0f))));
  const Vec4 r = glm::vec4(ContainerAtlas::kRoof) * Vec4(kAtlasW, kAtlasH, kAtlasW, kAtlasH);
  for (int y = int(r.y); y < int(r.w); ++y)
    for (int x = int(r.x); x < int(r.z); ++x)
      t->SetPixel(x, y, Shade(t->GetPixel(x, y), 1.1f + 0.08f * std::sin(float(y) * 0.6f)));
  t->Touch();
  return t;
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
