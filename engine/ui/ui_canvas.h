// Screen-space canvas: the root of a tree of widgets, drawn over every camera.
//
// Scaling: widgets are laid out in canvas units against a reference resolution of 1280 x 720.
// With ScaleWithScreenSize the scale factor is a logarithmic blend of the width and height
// ratios, s = (W/1280)^(1-m) * (H/720)^m with m = matchWidthOrHeight: m = 0 keeps the width
// exact, m = 1 the height, and the default 0.5 weighs both, so a 16:9 screen of any size shows
// exactly the reference layout and other aspect ratios grow the canvas on one axis only by the
// square root of the mismatch. ConstantPixelSize uses s = scaleFactor (1: canvas unit = pixel),
// for controls that are placed and dragged in screen pixels.
//
// Order: canvases draw by sortOrder, ties in creation order; within a canvas, depth first in
// hierarchy order, so later siblings and children draw on top, and an open drop-down list draws
// over its whole canvas. Touches are routed in the reverse of this order.
#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace qs {

class UiGraphic;
class UiDropdown;
class Overlay;

struct UiDrawItem {
  UiGraphic* graphic = nullptr;
  UiLayout layout;
};
struct UiPopupItem {
  UiDropdown* dropdown = nullptr;
  UiLayout layout;
};

class UiCanvas : public ComponentT<UiCanvas> {
 public:
  enum class ScaleMode { ScaleWithScreenSize, ConstantPixelSize };

  ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
  Vec2 referenceResolution{1280, 720};
  float matchWidthOrHeight = 0.5f;
  float scaleFactor = 1.0f;  // ConstantPixelSize only
  int sortOrder = 0;

  UiCanvas();
  UiCanvas(const UiCanvas& o);
  ~UiCanvas() override;

  float ScaleFor(const Vec2& screen) const;
  // The whole canvas as a rectangle: origin at the screen's bottom-left corner.
  UiLayout RootLayout(const Vec2& screen) const;
  // Everything this canvas would draw now, in draw order.
  void Collect(const Vec2& screen, std::vector<UiDrawItem>& items,
               std::vector<UiPopupItem>& popups) const;

  // Active, enabled canvases of a scene in draw order.
  static std::vector<UiCanvas*> InDrawOrder(const Scene& scene);
  // The drawable size the UI lays out for: set by each overlay draw, and by the event system
  // when it is given one. Starts at the reference resolution.
  static Vec2 screen();
  static void SetScreen(const Vec2& size);
  // Draws every canvas of the scene (what the shared overlay drawer does each frame).
  static void DrawAll(Scene& scene, Overlay& overlay);
  // The owner of an overlay calls this before destroying it (or after losing its GL context):
  // the UI's textures on it are forgotten and made again on the next overlay it draws on, even
  // one that happens to live at the same address.
  static void OverlayGone(Overlay& overlay);
};

}  // namespace qs
