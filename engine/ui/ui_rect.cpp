/*
 * Resolves rectangles into local corners plus a map to screen pixels, and maps screen points back.
 * ParentLayout walks up to the canvas and then applies LayoutIn downwards, each result serving as
 * the parent of the next. Nothing is cached, so changes to anchors or transforms show on the next
 * Resolve, at the cost of a walk per call.
 */
#include "engine/ui/ui_rect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_canvas.h"

namespace qs {

bool Affine2::inverseApply(const Vec2& screen, Vec2* local) const {
  const float det = axisX.x * axisY.y - axisY.x * axisX.y;
  // A zero determinant means the axes have collapsed onto a line or point, so no unique local
  // point exists; *local is then left untouched.
  if (std::fabs(det) < 1e-12f) return false;
  const Vec2 d = screen - origin;
  local->x = (d.x * axisY.y - d.y * axisY.x) / det;
  local->y = (axisX.x * d.y - axisX.y * d.x) / det;
  return true;
}

bool UiLayout::contains(const Vec2& screen) const {
  Vec2 p;
  if (!toScreen.inverseApply(screen, &p)) return false;
  return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
}

void UiLayout::screenBounds(Vec2* lo, Vec2* hi) const {
  const Vec2 c[4] = {corner(0, 0), corner(1, 0), corner(1, 1), corner(0, 1)};
  *lo = *hi = c[0];
  for (const Vec2& p : c) {
    *lo = glm::min(*lo, p);
    *hi = glm::max(*hi, p);
  }
}

UiLayout UiRect::LayoutIn(const UiLayout& parent) const {
  const Vec2 psize = parent.size();
  const Vec2 aMin = parent.min + anchorMin * psize;
  const Vec2 aMax = parent.min + anchorMax * psize;
  // With anchors 0 and 1 the size follows the parent: 400 wide and a sizeDelta of -20 gives 380.
  // With equal anchors the size is sizeDelta alone.
  const Vec2 size = aMax - aMin + sizeDelta;
  const Transform& t = transform();
  const Vec3 lp = t.localPosition();
  const Vec2 pivotPoint = aMin + (aMax - aMin) * pivot + anchoredPosition + Vec2(lp.x, lp.y);

  // Only the turn about Z matters on a flat canvas; it lifts +X toward +Y.
  const Quat& q = t.localRotation();
  // A quaternion turning about Z holds the half angle's sine in z and cosine in w, hence the
  // doubling.
  const float angle = 2.0f * std::atan2(q.z, q.w);
  const float c = std::cos(angle), s = std::sin(angle);
  const Vec3 sc = t.localScale();
  Affine2 local{pivotPoint, Vec2(c, s) * sc.x, Vec2(-s, c) * sc.y};

  UiLayout out;
  // Corners are relative to the pivot, which is the local origin: width 100 with pivot 0.25 spans
  // -25 to 75. Rotation and scale therefore turn about the pivot.
  out.min = -pivot * size;
  out.max = (Vec2(1) - pivot) * size;
  // The local map applies first, then the parent's, so ancestors' rotation and scale carry down.
  out.toScreen = parent.toScreen * local;
  return out;
}

UiCanvas* UiRect::canvas() const {
  for (const Transform* t = &transform(); t; t = t->parent())
    if (UiCanvas* c = t->gameObject().GetComponent<UiCanvas>()) return c;
  return nullptr;
}

UiLayout UiRect::ParentLayout() const {
  // Collect the chain of rects up to the canvas, then resolve it top-down.
  std::vector<const UiRect*> chain;
  // When this object carries the canvas itself, the walk is skipped and the chain stays empty.
  const UiCanvas* root = gameObject().GetComponent<UiCanvas>();
  if (!root)
    for (const Transform* t = transform().parent(); t; t = t->parent()) {
      const SceneObject& o = t->gameObject();
      if (const UiCanvas* c = o.GetComponent<UiCanvas>()) {
        root = c;
        break;
      }
      if (const UiRect* r = o.GetComponent<UiRect>(); r && r->enabled()) chain.push_back(r);
    }
  UiLayout l;
  const Vec2 screen = UiCanvas::screen();
  if (root) {
    l = root->RootLayout(screen);
  } else {
    // Without a canvas, the parent is the bare screen at one unit per pixel.
    l.max = screen;
  }
  // The chain was gathered nearest first, so it is resolved in reverse, outermost rect first.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) l = (*it)->LayoutIn(l);
  return l;
}

UiLayout UiRect::Resolve() const {
  const UiLayout parent = ParentLayout();
  // A rect on the canvas object itself is the whole canvas.
  if (gameObject().GetComponent<UiCanvas>()) return parent;
  return LayoutIn(parent);
}

void UiRect::SetPivotScreenPosition(const Vec2& screen) {
  const UiLayout parent = ParentLayout();
  const UiLayout now = LayoutIn(parent);
  Vec2 target, current;
  // Offsets live in the parent's space, so both points are taken back into it.
  if (!parent.toScreen.inverseApply(screen, &target)) return;
  if (!parent.toScreen.inverseApply(now.toScreen.origin, &current)) return;
  // LayoutIn adds anchoredPosition straight into the pivot point, so this difference moves the
  // pivot exactly onto the target.
  anchoredPosition += target - current;
}

}  // namespace qs
