/*
 * Joins and leaves the scene's RenderWorld on enable and disable, and makes a private material on
 * demand.
 */
#include "engine/render/mesh_renderer.h"

#include "engine/core/scene.h"
#include "engine/render/render_world.h"

namespace qs {

Material* MeshRenderer::material() {
  if (!ownsMaterial_) {
    // Without a shared material, a default-constructed one becomes its own.
    sharedMaterial =
        sharedMaterial ? std::make_shared<Material>(*sharedMaterial) : std::make_shared<Material>();
    ownsMaterial_ = true;
  }
  return sharedMaterial.get();
}

void MeshRenderer::OnEnable() {
  scene().system<RenderWorld>().Add(this);
}
void MeshRenderer::OnDisable() {
  scene().system<RenderWorld>().Remove(this);
}

}  // namespace qs
