// Anti-aliased shapes for the overlay, from two small generated coverage textures.
//
// A circle texture (the disc touching the texture's edges, with a one-texel soft rim) draws
// circles and ellipses as one quad, and rounded rectangles as nine quads: its four quadrants
// give the corners and its centre row and column, stretched, give the edges and the middle, so a
// corner of radius r keeps a soft rim of about r / 128 pixels. An arrow texture, pointing up
// (+v), draws arrows as one quad that turns with the widget. Textures are made per overlay on
// first use and rebuilt if the overlay changes.
#pragma once

#include <vector>

#include "engine/render/overlay.h"
#include "engine/ui/ui_rect.h"

namespace qs {

class UiShapes {
 public:
  static constexpr int kCircleSize = 256;
  static constexpr int kArrowSize = 128;

  static UiShapes& Get();
  void Bind(Overlay& overlay);
  void Forget(Overlay& overlay) {
    if (overlay_ == &overlay) overlay_ = nullptr;
  }

  // A rectangle of the layout's local space [lo, hi] with uv [uv0, uv1] of a texture.
  static void Quad(Overlay& o, const Affine2& m, Vec2 lo, Vec2 hi, Vec2 uv0, Vec2 uv1,
                   const Vec4& color, TextureHandle tex);
  void Rect(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, const Vec4& color);
  void RoundedRect(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, float radius,
                   const Vec4& color);
  void Ellipse(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, const Vec4& color);
  void Arrow(Overlay& o, const UiLayout& l, Vec2 lo, Vec2 hi, const Vec4& color);

  TextureHandle circle() const { return circle_; }
  TextureHandle arrow() const { return arrow_; }
  // The generated pixels (RGBA, row 0 at v = 0), for tests and the preview tool.
  static std::vector<uint8_t> CirclePixels();
  static std::vector<uint8_t> ArrowPixels();

 private:
  Overlay* overlay_ = nullptr;
  TextureHandle circle_ = 0, arrow_ = 0;
};

}  // namespace qs
