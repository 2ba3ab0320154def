/*
 * Draws the overlay's simple shapes as textured quads. Bind generates the circle and arrow
 * coverage pixels and uploads them when the overlay changes; it has to run before RoundedRect,
 * Ellipse or Arrow, which read the handles it stores. Each shape passes a box in the layout's
 * local space and a uv range to Quad, which transforms the corners to the screen and submits them.
 * The generated pixels are white with the shape in alpha, so the colour comes from the quad.
 */
#include "engine/ui/ui_shapes.h"

#include <algorithm>
#include <cmath>

namespace qs {
namespace {

// The arrow's outline in texture units (v up): a head over a shaft, with a little margin so the
// soft rim is not cut off by the quad's edge.
constexpr float kHeadTip = 0.97f, kHeadBase = 0.50f, kHeadHalfWidth = 0.44f;
constexpr float kShaftHalfWidth = 0.17f, kShaftBottom = 0.03f;
constexpr int kArrowSamples = 4;  // per axis, per texel

// The head narrows linearly to a point: halfway up, at v = 0.735, its half-width is 0.44 * 0.235 /
// 0.47 = 0.22.
bool InArrow(float u, float v) {
  const float x = std::fabs(u - 0.5f);
  if (v >= kHeadBase && v <= kHeadTip)
    return x <= kHeadHalfWidth * (kHeadTip - v) / (kHeadTip - kHeadBase);
  return v >= kShaftBottom && v < kHeadBase && x <= kShaftHalfWidth;
}

}  // namespace

UiShapes& UiShapes::Get() {
  static UiShapes shapes;
  return shapes;
}

std::vector<uint8_t> UiShapes::CirclePixels() {
  const int n = kCircleSize;
  std::vector<uint8_t> px(size_t(n) * n * 4, 255);
  // A rim two texels wide: soft enough to stay smooth when a corner is drawn a little larger
  // than the texture's quadrant, sharp enough for large discs.
  const float r = n * 0.5f - 1.5f, c = n * 0.5f;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const float d = std::hypot(x + 0.5f - c, y + 0.5f - c);
      // With n = 256, r is 126.5: alpha is 1 up to d = 125.5, 0.5 at 126.5 and 0 from 127.5 on.
      const float a = Clamp01((r - d) * 0.5f + 0.5f);
      px[(size_t(y) * n + size_t(x)) * 4 + 3] = uint8_t(std::lround(a * 255));
    }
  return px;
}

std::vector<uint8_t> UiShapes::ArrowPixels() {
  const int n = kArrowSize, s = kArrowSamples;
  std::vector<uint8_t> px(size_t(n) * n * 4, 255);
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      int inside = 0;
      for (int sy = 0; sy < s; ++sy)
        for (int sx = 0; sx < s; ++sx)
          inside += InArrow((x + (sx + 0.5f) / s) / n, (y + (sy + 0.5f) / s) / n);
      // Coverage is the share of the 16 samples inside: 8 of them give 8 * 255 / 16 = 127.
      px[(size_t(y) * n + size_t(x)) * 4 + 3] = uint8_t(inside * 255 / (s * s));
    }
  return px;
}

void UiShapes::Bind(Overlay& overlay) {
  // Forget clears overlay_, so the next Bind rebuilds even for an overlay at the same address.
  if (overlay_ == &overlay) return;
  overlay_ = &overlay;
  circle_ = overlay.CreateTexture(kCircleSize, kCircleSize, CirclePixels().data());
  arrow_ = overlay.CreateTexture(kArrowSize, kArrowSize, ArrowPixels().data());
}

void UiShapes::Quad(Overlay& o, const Affine2& m, Vec2 lo, Vec2 hi, Vec2 uv0, Vec2 uv1,
                    const Vec4& color, TextureHandle tex) {
  OverlayQuad q;
  q.corners[0] = m.apply(lo);
  q.corners[1] = m.apply({hi.x, lo.y});
  q.corners[2] = m.apply(hi);
  q.corners[3] = m.apply({lo.x, hi.y});
  q.uv0 = uv0;
  q.uv1 = uv1;
  q.color = color;
  q.texture = tex;
  o.DrawQuad(q);
}

void UiShapes::Rect(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, const Vec4& color) {
  Quad(o, l.toScreen, lo, hi, {0, 0}, {1, 1}, color, 0);
}

void UiShapes::RoundedRect(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, float radius,
                           const Vec4& color) {
  // Corners may not overlap: a 100 by 40 box with radius 30 gets r = 20, which leaves the middle
  // row without height, so six quads are drawn.
  const float r = std::min({radius, (hi.x - lo.x) * 0.5f, (hi.y - lo.y) * 0.5f});
  if (r <= 0) return Rect(o, l, lo, hi, color);
  const float xs[4] = {lo.x, lo.x + r, hi.x - r, hi.x};
  const float ys[4] = {lo.y, lo.y + r, hi.y - r, hi.y};
  const float us[4] = {0, 0.5f, 0.5f, 1};
  for (int j = 0; j < 3; ++j)
    for (int i = 0; i < 3; ++i) {
      if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
      Quad(o, l.toScreen, {xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], us[j]},
           {us[i + 1], us[j + 1]}, color, circle_);
    }
}

void UiShapes::Ellipse(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, const Vec4& color) {
  Quad(o, l.toScreen, lo, hi, {0, 0}, {1, 1}, color, circle_);
}

void UiShapes::Arrow(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, const Vec4& color) {
  Quad(o, l.toScreen, lo, hi, {0, 0}, {1, 1}, color, arrow_);
}

}  // namespace qs
