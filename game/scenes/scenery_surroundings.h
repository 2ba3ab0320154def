// What lies round the yard: the quay's edge (wall, coping, kerb, bollards and fenders as one
// mesh), the moving harbour water, hills and a town on the skyline, and light clouds.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "game/scenes/scenery_layout.h"

namespace qs {

class Mesh;
class Material;
struct YardData;

namespace scenery {

// Slides its renderer's main texture at a steady rate, so the water's surface moves. The
// offset follows the scene clock (not the frames), wrapped to one tile.
class TextureDrift : public ComponentT<TextureDrift> {
 public:
  Vec2 velocity{0.0f};  // tiles a second
  void Update() override;
  // The offset after `seconds`, wrapped to [0, 1).
  Vec2 OffsetAt(double seconds) const;
};

// Measures of the quay's furniture, metres.
struct QuayMeasures {
  static constexpr float kWallDepth = 1.0f;  // below the water line
  static constexpr float kCopingH = 0.35f, kCopingW = 1.2f;
  static constexpr float kStripe = 3.0f;  // warning stripes on the coping's face
  static constexpr float kBollardR = 0.28f, kBollardH = 0.65f, kCapR = 0.38f;
  static constexpr float kFenderW = 1.8f, kFenderT = 0.45f, kFenderH = 2.0f;
};

// The quay walls of every edge, with their furniture, in world coordinates.
std::shared_ptr<Mesh> BuildQuayEdge(const YardData& yard, const LandLayout& land, float groundY);

// The skyline: low hills all round beyond the land, a town and a few tall sheds on the land
// sides. One mesh, in world coordinates.
std::shared_ptr<Mesh> BuildSkyline(const LandLayout& land, float groundY, uint32_t seed = 5);
// Cloud sheets high over the yard, facing down, textured by CloudPuffs.
std::shared_ptr<Mesh> BuildClouds(const LandLayout& land, float groundY, uint32_t seed = 6);

}  // namespace scenery
}  // namespace qs
