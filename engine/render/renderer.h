// The renderers: an engine module that draws the active scene at the end of each frame.
//
// GlRenderer, per frame: work out the drawn poses (moving bodies between their last two physics
// poses, see pose_interpolation.h); for each enabled camera in depth order, cull the renderers
// (frustum, layer mask, per-layer distance), render the sun's shadow map from the casters
// around the camera (or keep last frame's when no caster and no part of the region changed), draw
// the opaque renderers grouped by mesh and material as instanced calls, then the sky behind them,
// then the transparent ones; after every camera the overlay drawers; then, when asked, read the
// frame back to a PNG, and present. The quality tier (quality.h) sets how: below full render
// scale, or with edges smoothed, the cameras draw into the scene buffer (scene_buffer.h), which
// is then drawn over the output, upscaled and filtered, before the overlay goes on at the
// output's own resolution. NullRenderer keeps the same contract without a GPU: the
// components register the same way, the overlay drawers run against an overlay that draws nothing.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/render/gl_overlay.h"
#include "engine/render/gl_resources.h"
#include "engine/render/image.h"
#include "engine/render/quality.h"
#include "engine/render/scene_buffer.h"

namespace qs {

class Window;
class RenderTarget;
class RenderWorld;
class Camera;
class Mesh;
class Material;
struct RenderSettings;

struct FrameStats {
  int cameras = 0;
  int drawCalls = 0;  // scene draws of the frame, shadow pass included
  int shadowDrawCalls = 0;
  int instances = 0;  // renderers drawn by the cameras, summed over cameras
  int shadowCasters = 0;
  int shadowMapsReused = 0;     // shadow passes that kept the still map: nothing in it had changed
  int shadowCastersMoving = 0;  // of the casters, those drawn over the still map as they move
  int flushes = 0;              // submissions handed to the driver before the frame's end
  int detailCulled = 0;         // small parts left out for their distance
  int shadowFree = 0;  // of the instances, those drawn without the shadow lookup: none can fall
  int sceneWidth = 0, sceneHeight = 0;  // what the scene was drawn at (the render scale)
  int samples = 1;                      // per pixel of the scene buffer
};

class GlRenderer : public EngineModule {
 public:
  // With a window, OnRender draws into it and presents; needs the window's context current.
  explicit GlRenderer(Window* window = nullptr);
  ~GlRenderer() override;
  // Compiles the shaders and makes the shared buffers; false with a reason.
  bool Init(std::string* error);

  void OnRender(Scene& scene) override;
  // Draws the scene's cameras and the overlay into target (the window's framebuffer of the
  // given size when target is null).
  void Render(Scene& scene, RenderTarget* target, int width = 0, int height = 0);
  // The next presented frame is also written to path as a PNG.
  void CaptureNextFrame(const std::string& path) { capturePath_ = path; }
  // Result of the last capture: empty when it was written, else the reason.
  const std::string& captureError() const { return captureError_; }
  bool captured() const { return captured_; }

  const FrameStats& stats() const { return stats_; }

  // The tier's numbers take effect from the next frame; the scene's own shadow reach is kept
  // where it is shorter. See quality.h.
  void SetQuality(const QualitySettings& q) { quality_ = q; }
  const QualitySettings& quality() const { return quality_; }
  // At most this many presented frames a second (0: no cap): OnRender sleeps out the rest of
  // the frame's share, so a fast machine does not run its cores flat for frames nobody sees.
  void SetFrameCap(double framesPerSecond) { frameCap_ = framesPerSecond; }
  // From now on every presented frame's working time (its wall time less the cap's sleep) goes
  // to a governor for the choice, and the tier it settles on is used; a fixed choice just sets
  // its tier. onQualityChange hears of every change (to store the measured tier, to log).
  void UseQualityGovernor(QualityChoice choice);
  const QualityGovernor* governor() const { return governor_ ? &*governor_ : nullptr; }
  std::function<void(QualityTier tier, const std::string& reason)> onQualityChange;
  GlOverlay& overlay() { return overlay_; }
  // For benchmarks: while set, the pixels each view batch writes are counted by material name
  // (the last frame's), to see where a frame's shading goes. A query a batch, waited for at
  // once: it stalls a GPU, and the browser build has no such count (it keeps this empty).
  void SetCountPixels(bool on) { countPixels_ = on; }
  const std::map<std::string, long long>& pixelCounts() const { return pixelCounts_; }

 private:
  struct Item {
    const Mesh* mesh;
    const Material* material;
    bool receiveShadows;
    uint32_t matrix;  // index into matrices_
    float depth;      // distance from the eye (or the light), for front-to-back order
  };
  struct Batch {
    const Mesh* mesh;
    const Material* material;
    bool receiveShadows;
    int first, count;  // range of instanceData_
  };
  void DrawCamera(RenderWorld& world, Camera& cam, int width, int height, uint32_t fbo);
  void ResolveScene(uint32_t fbo, int width, int height, bool filter);
  // How far along the view shadows reach: the scene's distance or the tier's, the shorter.
  float ShadowReach(const RenderSettings& s) const;
  // Whether any of this frame's shadow can fall on a sphere at eye distance dist: false beyond
  // the fade and outside the map's square, where the lookup would read lit anyway.
  bool ShadowCanFall(const Vec3& centre, float radius, float dist) const;
  void SetViewUniforms(ShaderProgram& p, const RenderSettings& s, const Mat4& viewProj,
                       const Vec3& eye);
  void WaitForFrameCap();
  void ShadowPass(RenderWorld& world, const Camera& cam, float aspect);
  void BuildBatches(std::vector<Item>& items, std::vector<Batch>& out, bool byMeshOnly);
  void UploadInstances(uint32_t buffer);
  void DrawBatches(const std::vector<Batch>& batches, size_t from, size_t to, uint32_t buffer,
                   ShaderProgram& program, bool lit);
  void DrawSky(const RenderSettings& s, const Mat4& viewProj);
  bool ShadowMapUnchanged();
  void Flush();
  void BeginShadowDraw(uint32_t fbo, bool clear);

  Window* window_;
  ShaderProgram lit_, litSoft_, litPlain_, shadow_, sky_, skyGrid_, resolve_, resolveFilter_;
  ShaderProgram* litUsed_ = &lit_;  // this frame's variant of the lit program
  QualitySettings quality_;         // the reference picture until a tier is set
  SceneBuffer sceneBuffer_;
  double frameCap_ = 0;
  double lastPresentSec_ = -1;   // when the cap's schedule put the last frame
  double lastFrameEndSec_ = -1;  // when the last frame was handed over, after any sleep
  std::optional<QualityGovernor> governor_;
  GlOverlay overlay_;
  uint32_t instanceBuffer_ = 0, shadowInstanceBuffer_ = 0, emptyVao_ = 0, whiteTexture_ = 0;
  uint32_t shadowFbo_ = 0, shadowDepth_ = 0;  // casters at rest
  uint32_t movingFbo_ = 0, movingDepth_ = 0;  // a copy, with the moving casters added
  uint32_t movingInstanceBuffer_ = 0;
  uint32_t noShadow_ = 0;
  uint32_t sampledShadow_ = 0;  // the one the view samples this frame
  int shadowSize_ = 0;
  Mat4 lightViewProj_{1.0f};
  float shadowRadius_ = 0.0f;
  float shadowFadeEnd_ = 0.0f;  // eye distance where this frame's shadows have faded out
  bool shadowValid_ = false;
  // What the shadow map last drew: the light's matrix, then per batch the mesh, its version and
  // the instance count, and the casters' matrices in drawing order.
  struct ShadowBatchKey {
    const Mesh* mesh;
    uint64_t version;
    int count;
    bool operator==(const ShadowBatchKey&) const = default;
  };
  bool shadowKeyValid_ = false;
  Mat4 shadowKeyLight_{1.0f};
  std::vector<ShadowBatchKey> shadowKeyBatches_;
  std::vector<Mat4> shadowKeyMatrices_;
  std::vector<Mat4> matrices_;
  std::vector<Mat4> instanceData_;
  std::vector<Item> items_, movingItems_;
  std::vector<Batch> batches_, movingBatches_;
  FrameStats stats_;
  int trianglesSinceFlush_ = 0;
  bool countPixels_ = false;
  uint32_t pixelQuery_ = 0;
  std::map<std::string, long long> pixelCounts_;
  std::string capturePath_, captureError_;
  bool captured_ = false;
  bool ready_ = false;
};

class NullRenderer : public EngineModule {
 public:
  void OnRender(Scene& scene) override;
  NullOverlay& overlay() { return overlay_; }
  long long framesRendered() const { return frames_; }

 private:
  NullOverlay overlay_;
  long long frames_ = 0;
};

}  // namespace qs
