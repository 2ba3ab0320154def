/*
 * Converts between a 0..1 value and the handle's place on the track. UpdateHandle writes value and
 * size into the handle's anchors, and OnDrag inverts that formula to turn a finger position back
 * into a value. OnPointerDown must run first, because it sets the grab_ offset that OnDrag
 * subtracts.
 */
#include "engine/ui/ui_scrollbar.h"

#include "engine/core/scene_object.h"

namespace qs {

void UiScrollbar::SetValueWithoutNotify(float v) {
  value_ = Clamp01(v);
  UpdateHandle();
}

void UiScrollbar::SetValue(float v) {
  const float old = value_;
  SetValueWithoutNotify(v);
  if (value_ != old) onValueChanged.Invoke(value_);
}

void UiScrollbar::SetSize(float s) {
  size_ = Clamp01(s);
  UpdateHandle();
}

void UiScrollbar::UpdateHandle() {
  UiRect* h = handleRect.get();
  if (!h) return;
  // The handle can travel only the track left over by its size: value 0.5 and size 0.2 span 0.4 to
  // 0.6.
  const float start = value_ * (1 - size_), end = start + size_;
  const int axis = direction == Direction::LeftToRight ? 0 : 1;
  h->anchorMin = {0, 0};
  h->anchorMax = {1, 1};
  h->anchorMin[axis] = start;
  h->anchorMax[axis] = end;
  h->anchoredPosition = {0, 0};
  h->sizeDelta = {0, 0};
}

bool UiScrollbar::TrackPosition(const Vec2& screen, float* t) const {
  const UiRect* r = gameObject().GetComponent<UiRect>();
  if (!r) return false;
  const UiLayout l = r->Resolve();
  Vec2 p;
  if (!l.toScreen.inverseApply(screen, &p)) return false;
  const int axis = direction == Direction::LeftToRight ? 0 : 1;
  const float len = l.max[axis] - l.min[axis];
  if (len <= 0) return false;
  *t = (p[axis] - l.min[axis]) / len;
  return true;
}

void UiScrollbar::OnPointerDown(const UiPointerEvent& e) {
  float t = 0;
  if (!TrackPosition(e.position, &t)) return;
  const float start = value_ * (1 - size_);
  if (t >= start && t <= start + size_) {
    // Remembering the grab point keeps the handle from jumping when it is pressed off its centre.
    grab_ = t - start;
  } else {
    grab_ = size_ * 0.5f;
    OnDrag(e);
  }
}

void UiScrollbar::OnDrag(const UiPointerEvent& e) {
  float t = 0;
  if (!TrackPosition(e.position, &t)) return;
  // A handle as long as the track has nowhere to go.
  if (size_ >= 1) return;
  // Solves start = value * (1 - size) for value: t 0.7, grab 0.1 and size 0.2 give 0.6 / 0.8 =
  // 0.75. A finger beyond the track's ends is clamped by SetValue.
  SetValue((t - grab_) / (1 - size_));
}

}  // namespace qs
