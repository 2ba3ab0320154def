// Rect transform: where a widget sits on its canvas.
//
// Sizes and offsets are in canvas units (pixels of the 1280 x 720 reference screen, see
// UiCanvas). The parent rectangle is that of the nearest ancestor with a UiRect, or the whole
// canvas when the ancestor carrying the UiCanvas comes first; objects in between without a
// UiRect are passed through. Within the parent:
//   anchor box  = parent.min + [anchorMin, anchorMax] * parent.size
//   size        = anchor box size + sizeDelta
//   pivot point = lerp(anchor box, pivot) + anchoredPosition + transform local position (x, y)
// and the rectangle extends from the pivot point by -pivot * size to (1 - pivot) * size. The
// transform's local scale (x, y) and its rotation about Z then apply about the pivot point and to
// everything below, so code can animate a widget through its transform as well.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qs {

class UiCanvas;

// A 2D affine map: local point p goes to origin + p.x * axisX + p.y * axisY.
struct Affine2 {
  Vec2 origin{0, 0}, axisX{1, 0}, axisY{0, 1};
  Vec2 apply(const Vec2& p) const { return origin + p.x * axisX + p.y * axisY; }
  Vec2 applyVector(const Vec2& v) const { return v.x * axisX + v.y * axisY; }
  Affine2 operator*(const Affine2& b) const {
    return {apply(b.origin), applyVector(b.axisX), applyVector(b.axisY)};
  }
  // False when the map is degenerate (a widget scaled to zero).
  bool inverseApply(const Vec2& screen, Vec2* local) const;
  bool axisAligned() const { return axisX.y == 0 && axisY.x == 0; }
};

// A resolved rectangle: local corners (the pivot at the origin) and the map to screen pixels.
struct UiLayout {
  Vec2 min{0, 0}, max{0, 0};
  Affine2 toScreen;
  Vec2 size() const { return max - min; }
  Vec2 corner(float u, float v) const {
    return toScreen.apply({min.x + (max.x - min.x) * u, min.y + (max.y - min.y) * v});
  }
  bool contains(const Vec2& screen) const;
  // Axis-aligned screen bounds of the four corners.
  void screenBounds(Vec2* lo, Vec2* hi) const;
};

class UiRect : public ComponentT<UiRect> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  void SetAnchors(const Vec2& min, const Vec2& max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent: anchors at its corners, no offsets.
  void Stretch() {
    SetAnchors({0, 0}, {1, 1});
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
  }

  // This rectangle inside a resolved parent.
  UiLayout LayoutIn(const UiLayout& parent) const;
  // Resolves through the ancestors up to the canvas for the current screen (UiCanvas::screen).
  UiLayout Resolve() const;
  // The screen-pixel rectangle (bounds of the corners) and the pivot's screen position.
  void ScreenRect(Vec2* lo, Vec2* hi) const { Resolve().screenBounds(lo, hi); }
  Vec2 PivotScreenPosition() const { return Resolve().toScreen.origin; }
  // Moves anchoredPosition so that the pivot lands on a screen point (knobs under a finger).
  void SetPivotScreenPosition(const Vec2& screen);

  // The layout of the parent rectangle, and the canvas this rect draws on (null if none).
  UiLayout ParentLayout() const;
  UiCanvas* canvas() const;
};

}  // namespace qs
