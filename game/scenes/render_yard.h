// A yard for looking at the renderer: blocks of container stacks in every operator's livery,
// concrete floors, asphalt lanes, light masts, a straddle carrier with its ropes and spreader,
// a guide arrow, the quay edge and water, a sun and a camera. Benchmarks time it and the
// sandbox scene can take it over.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/math.h"

namespace qs {

class Scene;
class Camera;
class SceneObject;
class Mesh;
class Material;

struct RenderYardOptions {
  int containers = 3400;
  uint32_t seed = 7;
  // Blocks drawn as closed hulls (see StackedBoxShape); false draws every box whole.
  bool dropCoveredFaces = true;
};

struct RenderYard {
  Camera* camera = nullptr;        // overlooks every stack
  SceneObject* vehicle = nullptr;  // the straddle carrier's root
  SceneObject* containersRoot = nullptr;
  int containers = 0;
  Vec3 centre{0.0f};  // middle of the stacked area, on the ground
};

// Box and yard measures, metres.
struct YardMeasures {
  static constexpr float kGroundY = -69.57f;
  static constexpr Vec3 kContainer40{2.44f, 2.59f, 12.19f};  // x across, y up, z along
  static constexpr float kStackAcross = 2.53f, kStackUp = 2.62f, kStackAlong = 12.77f;
};

RenderYard BuildRenderYard(Scene& scene, const RenderYardOptions& options = {});

// A 40 ft box textured with the container atlas; stacked boxes leave out the unseen bottom.
std::shared_ptr<Mesh> ContainerBoxMesh(bool withBottom = false);
// The same box with only the given faces (meshes::BoxFaces bits, +X -X +Y -Y +Z -Z).
std::shared_ptr<Mesh> ContainerBoxMeshWithFaces(unsigned faces);

// How a box standing in a block is drawn. A block is drawn as a closed hull rather than as
// separate boxes: a face another box hides is left out (the bottom; the roof under a box; a
// long side 9 cm from a neighbour's), and the seams a ray could slip through to the missing
// faces are closed instead: every side reaches 3 cm down to the box below, ends and roofs
// reach across a row seam where a neighbour stands. The few centimetres of stretched texture
// cannot be told from the seam's own shadow, and half of a block's faces go.
struct StackedBoxShape {
  unsigned faces = 0;                 // meshes::BoxFaces bits, +X -X +Y -Y +Z -Z
  float endReach[2] = {0.0f, 0.0f};   // how far the ends reach past the +X and -X sides
  float roofReach[2] = {0.0f, 0.0f};  // the same for the roof
  bool operator<(const StackedBoxShape& o) const;
};
// The shape of the box on tier `tier` (0 on the ground) of a stack `here` boxes high whose
// neighbours across the row seams are `plusX` and `minusX` high (0 at a block's edge).
StackedBoxShape StackedBoxShapeFor(int tier, int here, int plusX, int minusX);
// A 40 ft box drawn in that shape, textured with the container atlas.
std::shared_ptr<Mesh> StackedBoxMesh(const StackedBoxShape& shape);
// One material per operator's livery, so a yard of them is a handful of instanced draws.
std::vector<std::shared_ptr<Material>> ContainerLiveryMaterials();

}  // namespace qs
