/*
 * Tracks every live canvas and draws those of a scene through one shared overlay drawer. DrawAll
 * takes the screen size from the overlay, sorts the canvases and has each collect its items; Visit
 * walks the object tree, handing each layout down to the children. Graphics are drawn first, then
 * the open drop-down lists. The canvas list and screen size are process-wide and unlocked, so
 * canvases belong on one thread.
 */
#include "engine/ui/ui_canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/render/overlay.h"
#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_graphic.h"
#include "engine/ui/ui_grid_layout.h"
#include "engine/ui/ui_shapes.h"

namespace qs {
namespace {

// Holds plain pointers: both constructors add one and the destructor removes it.
std::vector<UiCanvas*>& Registry() {
  static std::vector<UiCanvas*> canvases;
  return canvases;
}
Vec2 gScreen{1280, 720};

// One drawer for all canvases, so that sort order holds across them whatever the order in which
// they were made.
class CanvasDrawer : public OverlayDrawer {
 public:
  void DrawOverlay(Scene& scene, Overlay& overlay) override { UiCanvas::DrawAll(scene, overlay); }
};
CanvasDrawer gDrawer;

void Visit(const SceneObject& o, const UiCanvas& root, const UiLayout& parent,
           std::vector<UiDrawItem>& items, std::vector<UiPopupItem>& popups) {
  // Returning here drops the whole subtree, not just this object.
  if (!o.activeSelf() || o.destroyPending()) return;
  const UiCanvas* own = o.GetComponent<UiCanvas>();
  if (own && own != &root) return;  // a nested canvas draws on its own
  UiLayout layout = parent;
  // The root keeps the canvas rectangle even if it has a UiRect; an object without an enabled one
  // passes its parent's layout on.
  if (!own)
    if (const UiRect* r = o.GetComponent<UiRect>(); r && r->enabled()) layout = r->LayoutIn(parent);
  // Has to run before the children are visited below, so that they are laid out after it in the
  // same pass.
  if (const UiGridLayout* grid = o.GetComponent<UiGridLayout>(); grid && grid->enabled())
    grid->Arrange(layout.size());
  for (const auto& c : o.components()) {
    if (c->destroyPending() || !c->enabled()) continue;
    if (auto* g = dynamic_cast<UiGraphic*>(c.get())) items.push_back({g, layout});
    if (auto* d = dynamic_cast<UiDropdown*>(c.get()); d && d->isOpen())
      popups.push_back({d, layout});
  }
  for (const Transform* child : o.transform().children())
    Visit(child->gameObject(), root, layout, items, popups);
}

}  // namespace

UiCanvas::UiCanvas() {
  Registry().push_back(this);
  OverlayDrawers::Add(&gDrawer);
}
// Written out so that a copy enters the registry too. A new setting must be added to this list by
// hand or copies lose it.
UiCanvas::UiCanvas(const UiCanvas& o)
    : ComponentT<UiCanvas>(o),
      scaleMode(o.scaleMode),
      referenceResolution(o.referenceResolution),
      matchWidthOrHeight(o.matchWidthOrHeight),
      scaleFactor(o.scaleFactor),
      sortOrder(o.sortOrder) {
  Registry().push_back(this);
}
UiCanvas::~UiCanvas() {
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

float UiCanvas::ScaleFor(const Vec2& screen) const {
  if (scaleMode == ScaleMode::ConstantPixelSize) return scaleFactor;
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0)
    return 1;
  // Blending logarithms makes doubling one axis and halving the other cancel out at 0.5. A 2560 x
  // 720 screen against 1280 x 720 gives logs 1 and 0, so the scale is 2^0.5, about 1.41.
  const float m = Clamp01(matchWidthOrHeight);
  const float lw = std::log2(screen.x / referenceResolution.x);
  const float lh = std::log2(screen.y / referenceResolution.y);
  return std::exp2(lw * (1 - m) + lh * m);
}

UiLayout UiCanvas::RootLayout(const Vec2& screen) const {
  // The floor keeps the division below finite when scaleFactor is zero or negative.
  const float s = std::max(ScaleFor(screen), 1e-6f);
  UiLayout l;
  l.min = {0, 0};
  l.max = screen / s;
  l.toScreen = {{0, 0}, {s, 0}, {0, s}};
  return l;
}

void UiCanvas::Collect(const Vec2& screen, std::vector<UiDrawItem>& items,
                       std::vector<UiPopupItem>& popups) const {
  Visit(gameObject(), *this, RootLayout(screen), items, popups);
}

std::vector<UiCanvas*> UiCanvas::InDrawOrder(const Scene& scene) {
  std::vector<UiCanvas*> out;
  for (UiCanvas* c : Registry())
    if (&c->scene() == &scene && !c->destroyPending() && c->enabled() &&
        c->gameObject().activeInHierarchy())
      out.push_back(c);
  std::stable_sort(out.begin(), out.end(), [](const UiCanvas* a, const UiCanvas* b) {
    if (a->sortOrder != b->sortOrder) return a->sortOrder < b->sortOrder;
    return a->sequence() < b->sequence();
  });
  return out;
}

Vec2 UiCanvas::screen() {
  return gScreen;
}
void UiCanvas::SetScreen(const Vec2& size) {
  // A size with a zero or negative side is ignored and the last usable one stays.
  if (size.x > 0 && size.y > 0) gScreen = size;
}

void UiCanvas::DrawAll(Scene& scene, Overlay& overlay) {
  SetScreen(overlay.screenSize());
  const std::vector<UiCanvas*> canvases = InDrawOrder(scene);
  if (canvases.empty()) return;  // a scene without UI puts nothing on the overlay
  UiShapes& shapes = UiShapes::Get();
  shapes.Bind(overlay);
  UiDrawContext ctx{overlay, shapes};
  std::vector<UiDrawItem> items;
  std::vector<UiPopupItem> popups;
  for (UiCanvas* c : canvases) {
    items.clear();
    popups.clear();
    c->Collect(gScreen, items, popups);
    for (UiDrawItem& it : items) it.graphic->Draw(ctx, it.layout);
    // Lists wait until all graphics of their canvas are drawn, yet a canvas later in the order
    // still covers them.
    for (UiPopupItem& p : popups) p.dropdown->DrawList(ctx, p.layout);
  }
}

void UiCanvas::OverlayGone(Overlay& overlay) {
  UiShapes::Get().Forget(overlay);
  TextEngine::Get().atlas().Forget(overlay);
}

}  // namespace qs
