/*
 * Draw calls are only recorded here: DrawQuad stores each quad with the clip in force at that
 * moment, so later pushes and pops do not affect it. Rasterise replays the quads in draw order and
 * looks textures up only then, so it sees their latest contents and needs them still alive. Screen
 * y points up while image rows run down; Rasterise flips the rows and Pixel undoes that.
 */
#include "recording_overlay.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/ui/ui_canvas.h"

namespace qs::test {

RecordingOverlay::~RecordingOverlay() {
  UiCanvas::OverlayGone(*this);
}

// Handles count up from 1 and are not reused after a destroy. 0 stays free to mean no texture,
// which DrawQuad and Sample rely on.
TextureHandle RecordingOverlay::CreateTexture(int width, int height, const uint8_t* rgba) {
  Texture t{width, height, std::vector<uint8_t>(rgba, rgba + size_t(width) * height * 4)};
  textures[next_] = std::move(t);
  return next_++;
}

void RecordingOverlay::UpdateTexture(TextureHandle h, int x, int y, int width, int height,
                                     const uint8_t* rgba) {
  auto it = textures.find(h);
  if (it == textures.end()) throw std::runtime_error("update of an unknown texture");
  Texture& t = it->second;
  if (x < 0 || y < 0 || x + width > t.width || y + height > t.height)
    throw std::runtime_error("texture update out of bounds");
  // Source rows are packed tightly but texture rows are t.width texels apart, hence a copy per
  // row. For a 2 x 2 update at (3, 1) in a texture 8 wide, the rows start at bytes 44 and 76.
  for (int row = 0; row < height; ++row)
    std::copy_n(rgba + size_t(row) * width * 4, size_t(width) * 4,
                t.rgba.begin() + std::ptrdiff_t((size_t(y + row) * t.width + size_t(x)) * 4));
}

void RecordingOverlay::DrawQuad(const OverlayQuad& q) {
  if (q.texture && !textures.count(q.texture))
    throw std::runtime_error("quad drawn with an unknown texture");
  Drawn d{q};
  if (!clips_.empty()) {
    d.clipped = true;
    d.clipMin = clips_.back().first;
    d.clipMax = clips_.back().second;
  }
  quads.push_back(d);
}

// Each entry is already cut to the one below it, so the top alone describes the whole stack.
// 0..100 followed by 50..200 gives 50..100; disjoint clips leave lo above hi, which no pixel
// passes.
void RecordingOverlay::PushClip(const Vec2& min, const Vec2& max) {
  Vec2 lo = min, hi = max;
  if (!clips_.empty()) {
    lo = glm::max(lo, clips_.back().first);
    hi = glm::min(hi, clips_.back().second);
  }
  clips_.push_back({lo, hi});
}

void RecordingOverlay::PopClip() {
  if (clips_.empty()) throw std::runtime_error("clip stack underflow");
  clips_.pop_back();
}

Vec4 RecordingOverlay::Sample(TextureHandle h, Vec2 uv) const {
  if (!h) return {1, 1, 1, 1};
  const Texture& t = textures.at(h);
  // Texel centres lie at half coordinates, so the shift makes them whole numbers. With width 4, u
  // = 0.5 gives 1.5: an even mix of texels 1 and 2.
  const float fx = uv.x * t.width - 0.5f, fy = uv.y * t.height - 0.5f;
  const int x0 = int(std::floor(fx)), y0 = int(std::floor(fy));
  const float ax = fx - x0, ay = fy - y0;
  auto texel = [&](int x, int y) {
    x = std::clamp(x, 0, t.width - 1);
    y = std::clamp(y, 0, t.height - 1);
    const uint8_t* p = &t.rgba[(size_t(y) * t.width + size_t(x)) * 4];
    return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
  };
  return glm::mix(glm::mix(texel(x0, y0), texel(x0 + 1, y0), ax),
                  glm::mix(texel(x0, y0 + 1), texel(x0 + 1, y0 + 1), ax), ay);
}

std::vector<uint8_t> RecordingOverlay::Rasterise(const Vec4& background) const {
  const int w = int(size_.x), h = int(size_.y);
  std::vector<Vec4> px(size_t(w) * h, background);
  for (const Drawn& d : quads) {
    const OverlayQuad& q = d.quad;
    // The quad is taken as a parallelogram spanned from corner 0 by corners 1 and 3; corner 2 only
    // widens the bounds. A det near zero means no area and would spoil the divisions below.
    const Vec2 o = q.corners[0], ex = q.corners[1] - o, ey = q.corners[3] - o;
    const float det = ex.x * ey.y - ey.x * ex.y;
    if (std::fabs(det) < 1e-9f) continue;
    Vec2 lo = glm::min(glm::min(q.corners[0], q.corners[1]), glm::min(q.corners[2], q.corners[3]));
    Vec2 hi = glm::max(glm::max(q.corners[0], q.corners[1]), glm::max(q.corners[2], q.corners[3]));
    if (d.clipped) {
      lo = glm::max(lo, d.clipMin);
      hi = glm::min(hi, d.clipMax);
    }
    const int x0 = std::max(0, int(std::floor(lo.x))), x1 = std::min(w, int(std::ceil(hi.x)));
    const int y0 = std::max(0, int(std::floor(lo.y))), y1 = std::min(h, int(std::ceil(hi.y)));
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) {
        const Vec2 p{x + 0.5f, y + 0.5f};
        // The loop bounds were rounded outwards, so a centre can still miss the clip: clipMin.x =
        // 10.7 starts at x = 10, whose centre is 10.5.
        if (d.clipped &&
            (p.x < d.clipMin.x || p.x > d.clipMax.x || p.y < d.clipMin.y || p.y > d.clipMax.y))
          continue;
        const Vec2 r = p - o;
        // Solves r = s * ex + t * ey. With ex = (20, 0), ey = (0, 10) and r = (5.5, 2.5), s is
        // 0.275 and t is 0.25.
        const float s = (r.x * ey.y - r.y * ey.x) / det, t = (ex.x * r.y - ex.y * r.x) / det;
        if (s < 0 || s > 1 || t < 0 || t > 1) continue;
        const Vec4 c = q.color * Sample(q.texture, q.uv0 + Vec2(s, t) * (q.uv1 - q.uv0));
        Vec4& dst = px[size_t(y) * w + size_t(x)];
        dst = Vec4(Vec3(c) * c.w + Vec3(dst) * (1 - c.w), 1);
      }
  }
  std::vector<uint8_t> out(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const Vec4 c = glm::clamp(px[size_t(y) * w + size_t(x)], 0.0f, 1.0f);
      uint8_t* o8 = &out[(size_t(h - 1 - y) * w + size_t(x)) * 4];
      for (int k = 0; k < 4; ++k) o8[k] = uint8_t(std::lround(c[k] * 255));
    }
  return out;
}

// Expects an image of this overlay's size and a point on the screen. At height 720, y = 0 reads
// row 719.
Vec4 RecordingOverlay::Pixel(const std::vector<uint8_t>& image, int x, int y) const {
  const int w = int(size_.x), h = int(size_.y);
  const uint8_t* p = &image[(size_t(h - 1 - y) * w + size_t(x)) * 4];
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

bool RecordingOverlay::WritePng(const std::string& path, const Vec4& background) const {
  const std::vector<uint8_t> image = Rasterise(background);
  return stbi_write_png(path.c_str(), int(size_.x), int(size_.y), 4, image.data(),
                        int(size_.x) * 4) != 0;
}

}  // namespace qs::test
