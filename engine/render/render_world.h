// The render registry of one scene: its enabled renderers and cameras, kept by the components
// themselves as they are enabled and disabled, and the scene's lighting.
#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/render/pose_interpolation.h"

namespace qs {

class MeshRenderer;
class Camera;

// Light, sky and fog of a scene. The defaults are a clear late-morning sky over the harbour.
struct RenderSettings {
  Vec3 sunDirection = glm::normalize(Vec3(0.5f, -0.6f, -0.6f));  // the way the light travels
  Vec3 sunColor{1.0f, 0.95f, 0.86f};
  float sunIntensity = 1.05f;
  Vec3 ambientSky{0.42f, 0.50f, 0.62f};     // light from above
  Vec3 ambientGround{0.28f, 0.26f, 0.23f};  // light bounced off the yard
  Vec3 skyZenith{0.23f, 0.44f, 0.76f};
  Vec3 skyHorizon{0.70f, 0.80f, 0.90f};
  float fogDensity = 0.0022f;     // per metre, squared-exponential
  float shadowDistance = 120.0f;  // metres of the view that the shadow map covers
  // Height of the ground: a camera looking down at it from high up gets its shadows around the
  // point it looks at rather than in the empty air in front of it.
  float groundHeight = 0.0f;
  int shadowMapSize = 1024;
  bool shadows = true;
};

class RenderWorld : public SceneSystem {
 public:
  explicit RenderWorld(Scene& scene) : scene_(&scene) {}
  Scene& scene() const { return *scene_; }

  RenderSettings settings;

  void Add(MeshRenderer* r);
  void Remove(MeshRenderer* r);
  void Add(Camera* c);
  void Remove(Camera* c);
  const std::vector<MeshRenderer*>& renderers() const { return renderers_; }
  // Enabled cameras in the order they were enabled in.
  const std::vector<Camera*>& cameras() const { return cameras_; }
  // The same, in drawing order: ascending depth, ties in enabling order.
  std::vector<Camera*> camerasByDepth() const;

  // What a renderer calls before it collects what to draw: the drawn poses for this moment of
  // the frame loop (between the latest physics step's two poses). Headless runs never call it.
  const DrawnPoses& PrepareDrawnPoses();
  const DrawnPoses& drawnPoses() const { return drawnPoses_; }

 private:
  Scene* scene_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Camera*> cameras_;
  DrawnPoses drawnPoses_;
};

}  // namespace qs
