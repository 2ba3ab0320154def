/*
 * Draws the image in its state-tinted, faded colour, showing only the filled part. Plain
 * rectangles shrink their geometry, while the other shapes are drawn whole under a clip.
 */
#include "engine/ui/ui_image.h"

#include "engine/ui/ui_shapes.h"

namespace qs {

void UiImage::Draw(UiDrawContext& ctx, const UiLayout& l) {
  const float fill = Clamp01(fillAmount);
  const Vec4 c = drawColor();
  if (fill <= 0 || c.w <= 0) return;
  Vec2 lo = l.min, hi = l.max;
  Vec2 uv0 = uvMin, uv1 = uvMax;
  const bool vertical = fillMethod == FillMethod::Vertical;
  if (shape == Shape::Rectangle) {
    if (vertical) {
      hi.y = lo.y + (hi.y - lo.y) * fill;
      // The texture range shrinks by the same share as the rectangle, so the picture is cut, not
      // squeezed: a fill of 0.25 on a 200-unit height leaves 50 units and a quarter of the range.
      uv1.y = uv0.y + (uv1.y - uv0.y) * fill;
    } else {
      hi.x = lo.x + (hi.x - lo.x) * fill;
      uv1.x = uv0.x + (uv1.x - uv0.x) * fill;
    }
    UiShapes::Quad(ctx.overlay, l.toScreen, lo, hi, uv0, uv1, c, texture);
    return;
  }
  // Shapes keep their outline and are cut by a clip instead.
  const bool clipped = fill < 1;
  if (clipped) {
    UiLayout cut = l;
    (vertical ? cut.max.y : cut.max.x) =
        vertical ? lo.y + (hi.y - lo.y) * fill : lo.x + (hi.x - lo.x) * fill;
    Vec2 a, b;
    // The clip is the screen-aligned box around the cut rectangle, so on a rotated image it is
    // wider than the cut itself.
    cut.screenBounds(&a, &b);
    ctx.overlay.PushClip(a, b);
  }
  switch (shape) {
    case Shape::RoundedRectangle:
      ctx.shapes.RoundedRect(ctx.overlay, l, lo, hi, cornerRadius, c);
      break;
    case Shape::Circle:
      ctx.shapes.Ellipse(ctx.overlay, l, lo, hi, c);
      break;
    case Shape::Arrow:
      ctx.shapes.Arrow(ctx.overlay, l, lo, hi, c);
      break;
    case Shape::Rectangle:
      break;
  }
  // Must mirror the push above, or the clip would stay on for later drawing.
  if (clipped) ctx.overlay.PopClip();
}

}  // namespace qs
