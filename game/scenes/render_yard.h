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
  // Stacked boxes leave out the faces the boxes on them cover (see StackedBoxFaces).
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

// Which faces of a stacked box may be seen: never its bottom, nor its roof under another box
// (3 cm below it). The sides stay even between neighbours 9 cm apart: a ray that slips into
// such a seam must end on a box face, or the sky shows through the stack in thin lines.
unsigned StackedBoxFaces(bool boxAbove);
// One material per operator's livery, so a yard of them is a handful of instanced draws.
std::vector<std::shared_ptr<Material>> ContainerLiveryMaterials();

}  // namespace qs
