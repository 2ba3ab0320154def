/*
 * Keeps one process-wide list of overlay drawers and calls each in the order it was added.
 */
#include "engine/render/overlay.h"

#include <algorithm>
#include <vector>

namespace qs {
namespace {
std::vector<OverlayDrawer*> gDrawers;
}

void OverlayDrawers::Add(OverlayDrawer* d) {
  // Adding a registered drawer again keeps its first place, so DrawAll calls it once.
  if (std::find(gDrawers.begin(), gDrawers.end(), d) == gDrawers.end()) gDrawers.push_back(d);
}
void OverlayDrawers::Remove(OverlayDrawer* d) {
  gDrawers.erase(std::remove(gDrawers.begin(), gDrawers.end(), d), gDrawers.end());
}
void OverlayDrawers::DrawAll(Scene& scene, Overlay& overlay) {
  for (OverlayDrawer* d : gDrawers) d->DrawOverlay(scene, overlay);
}

}  // namespace qs
