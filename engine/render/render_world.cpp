/*
 * Keeps a scene's enabled renderers and cameras in two lists and prepares the poses a frame is
 * drawn with. Each renderer stores its own list index, so adding or removing one needs no search;
 * cameras are searched for.
 */
#include "engine/render/render_world.h"

#include <algorithm>

#include "engine/core/frame_loop.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace qs {

void RenderWorld::Add(MeshRenderer* r) {
  if (r->registryIndex_ != size_t(-1)) return;
  r->registryIndex_ = renderers_.size();
  renderers_.push_back(r);
}

void RenderWorld::Remove(MeshRenderer* r) {
  const size_t i = r->registryIndex_;
  if (i == size_t(-1) || i >= renderers_.size() || renderers_[i] != r) return;
  // The last renderer fills the gap, so removal is constant time but does not keep the list's
  // order.
  renderers_[i] = renderers_.back();
  renderers_[i]->registryIndex_ = i;
  renderers_.pop_back();
  // Cleared last: when r is itself the final entry, the lines above have just written i back into
  // it.
  r->registryIndex_ = size_t(-1);
}

void RenderWorld::Add(Camera* c) {
  if (std::find(cameras_.begin(), cameras_.end(), c) == cameras_.end()) cameras_.push_back(c);
}

void RenderWorld::Remove(Camera* c) {
  cameras_.erase(std::remove(cameras_.begin(), cameras_.end(), c), cameras_.end());
}

std::vector<Camera*> RenderWorld::camerasByDepth() const {
  std::vector<Camera*> out = cameras_;
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

const DrawnPoses& RenderWorld::PrepareDrawnPoses() {
  drawnPoses_.Prepare(*scene_, FrameLoop::interpolationAlpha());
  return drawnPoses_;
}

}  // namespace qs
