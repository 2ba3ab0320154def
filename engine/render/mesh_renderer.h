// MeshRenderer: draws a mesh with a material at its object's transform. It is in its scene's
// render registry exactly while it is active and enabled, so the renderer never scans the scene.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/render/drawn_slot.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"

namespace qs {

class MeshRenderer : public ComponentT<MeshRenderer> {
 public:
  MeshRenderer() = default;
  MeshRenderer(std::shared_ptr<Mesh> m, std::shared_ptr<Material> mat)
      : mesh(std::move(m)), sharedMaterial(std::move(mat)) {}
  // A copy shares the original's material, even one the original made its own.
  MeshRenderer(const MeshRenderer& o)
      : ComponentT(o),
        mesh(o.mesh),
        sharedMaterial(o.sharedMaterial),
        castShadows(o.castShadows),
        receiveShadows(o.receiveShadows) {}

  std::shared_ptr<Mesh> mesh;
  // Shared by every renderer that uses it: renderers sharing mesh and material draw together.
  std::shared_ptr<Material> sharedMaterial;
  bool castShadows = true;
  bool receiveShadows = true;

  // This renderer's own material: the first call copies the shared one, so changing it (its
  // "_Color", its "_MainTex" offset) changes this renderer only.
  Material* material();

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderWorld;
  friend class GlRenderer;
  friend class DrawnPoses;
  // The shadow pass's memory of this caster: where it last stood, and for how many passes.
  struct ShadowMemory {
    Mat4 at{0.0f};
    int stillPasses = 0;
    bool seen = false;
  };
  ShadowMemory shadowMemory_;
  bool ownsMaterial_ = false;
  size_t registryIndex_ = size_t(-1);
  DrawnSlot drawnSlot_;
};

}  // namespace qs
