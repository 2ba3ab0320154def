/*
 * Keeps a chosen index inside the option list, mirrors it in the caption, and draws and hit-tests
 * the open list. ListRect and rowHeight hold the geometry that both ItemAt and DrawList use, so a
 * touch resolves to the row drawn under it. Rows are derived from the options on each call, so
 * nothing here caches them.
 */
#include "engine/ui/ui_dropdown.h"

#include <algorithm>

#include "engine/ui/ui_shapes.h"

namespace qs {

void UiDropdown::SetValueWithoutNotify(int v) {
  // An empty list must skip the clamp, whose upper bound would be -1, below its lower one.
  value_ = options.empty() ? 0 : std::clamp(v, 0, int(options.size()) - 1);
  RefreshShownValue();
}

void UiDropdown::SetValue(int v) {
  const int old = value_;
  SetValueWithoutNotify(v);
  // Compared after clamping: with three options and value 2, SetValue(9) stays at 2 and notifies
  // nobody.
  if (value_ != old) onValueChanged.Invoke(value_);
}

void UiDropdown::RefreshShownValue() {
  if (UiText* t = captionText.get())
    t->text = value_ >= 0 && value_ < int(options.size()) ? options[size_t(value_)] : "";
}

void UiDropdown::OnDisable() {
  UiSelectable::OnDisable();
  open_ = false;
}

float UiDropdown::rowHeight(const UiLayout& own) const {
  return itemHeight > 0 ? itemHeight : own.size().y;
}

void UiDropdown::ListRect(const UiLayout& own, Vec2* lo, Vec2* hi) const {
  const float h = rowHeight(own) * float(options.size()) + 2 * listPadding;
  *lo = {own.min.x, own.min.y - h};
  *hi = {own.max.x, own.min.y};
  // Open upward when the list would leave the bottom of the screen.
  UiLayout below = own;
  // Only min is lowered, so the tested box spans widget and list together; its corners also
  // account for rotation and scale.
  below.min = *lo;
  Vec2 a, b;
  below.screenBounds(&a, &b);
  if (a.y < 0) {
    *lo = {own.min.x, own.max.y};
    *hi = {own.max.x, own.max.y + h};
  }
}

int UiDropdown::ItemAt(const UiLayout& own, const Vec2& screen) const {
  Vec2 lo, hi, p;
  ListRect(own, &lo, &hi);
  if (!own.toScreen.inverseApply(screen, &p)) return -1;
  if (p.x < lo.x || p.x > hi.x || p.y < lo.y + listPadding || p.y > hi.y - listPadding) return -1;
  // Rows count down from the top: with padding 4, rows of 30 and hi.y = 0, p.y = -40 gives 36 /
  // 30, row 1. The gaps DrawList leaves between rows still belong to a row.
  const int row = int((hi.y - listPadding - p.y) / rowHeight(own));
  return row >= 0 && row < int(options.size()) ? row : -1;
}

void UiDropdown::DrawList(UiDrawContext& ctx, const UiLayout& own) {
  Vec2 lo, hi;
  ListRect(own, &lo, &hi);
  ctx.shapes.RoundedRect(ctx.overlay, own, lo, hi, cornerRadius, listColor);
  const float rh = rowHeight(own);
  const float ppu = glm::length(own.toScreen.axisX);
  const float gap = 2;  // between rows, so they read as separate choices
  for (size_t i = 0; i < options.size(); ++i) {
    const Vec2 rlo{lo.x + listPadding, hi.y - listPadding - rh * float(i + 1) + gap * 0.5f};
    const Vec2 rhi{hi.x - listPadding, hi.y - listPadding - rh * float(i) - gap * 0.5f};
    ctx.shapes.RoundedRect(ctx.overlay, own, rlo, rhi, cornerRadius * 0.75f,
                           int(i) == value_ ? chosenColor : itemColor);
    TextLayoutRequest rq;
    rq.text = options[i];
    rq.language = captionText ? captionText->effectiveLanguage() : UiText::defaultLanguage();
    // Text is laid out in screen pixels, so canvas sizes are multiplied by ppu: size 24 at 1.5
    // pixels per unit becomes 36.
    rq.pixelSize = fontSize * ppu;
    const float inset = 12;  // text margin inside a row
    rq.box = (rhi - rlo - Vec2(2 * inset, 0)) * ppu;
    rq.alignV = TextAlignV::Middle;
    const TextLayout tl = TextEngine::Get().Layout(rq);
    UiText::DrawLayout(ctx.overlay, tl, own.toScreen, rlo + Vec2(inset, 0), ppu, itemTextColor);
  }
}

}  // namespace qs
