// The forward renderer's frame, tuned for software rasterisers (weak hardware's stand-in):
// - Shadows: one sun map in two layers. Casters at rest are drawn into a map kept from frame to
//   frame while the light's matrix holds (the covered region moves in whole steps); casters that
//   moved lately are drawn each frame over a copy of it. See ShadowPass. What lies wholly
//   where no shadow can fall (past the fade, outside the map's square) and what is unlit is
//   drawn with a variant of the lit program without the lookup: the same picture, and on a
//   software rasteriser the lookup is among the dearest parts of a pixel.
// - The view: opaque batches sorted small-mesh-first and near-first for the early depth test,
//   cut into pieces of kTrianglesPerFlush triangles with a flush between, so the rasteriser's
//   threads fill one piece while the next is set up; then the sky over what is left uncovered,
//   skipping the rows that only show the haze the view was cleared to; then transparent batches.
// - Quality: the tier's render scale, shadow map and reach, shadow taps, far-detail distance
//   and edge smoothing are applied here each frame. Small lit parts past the detail distance
//   are left out (unlit ones are the game's signs and stay); shadows fade out over the last
//   fifth of their reach instead of ending in a line.
#include "engine/render/renderer.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include "engine/render/gl.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_target.h"
#include "engine/render/render_world.h"
#include "engine/render/shaders.h"
#include "engine/render/window.h"

namespace qs {
namespace {

// Shadow tuning: how far behind the covered sphere casters may stand (cranes are tall), the
// depth slope bias, and the world offset along the normal in shadow texels.
constexpr float kShadowBackDistance = 120.0f;
constexpr float kShadowSlopeBias = 2.0f, kShadowConstantBias = 4.0f;
constexpr float kShadowNormalBiasTexels = 1.5f;
// The shadowed region moves in steps of this share of its radius; a caster is at rest once it
// has stood still through this many shadow passes (half a second at 60 frames a second).
constexpr float kShadowSnap = 1.0f / 16.0f;
constexpr int kShadowSettlePasses = 30;
// Shadows fade out over the last share of their reach, so where they end does not show.
constexpr float kShadowFadeShare = 0.2f;
// Haze below the horizon, as a share of the horizon colour.
constexpr float kGroundHaze = 1.0f;
// The sky's colour is worked out at the corners of this grid over the view: rows are dense so
// the steep gradient just above the horizon stays smooth. The sun's disc (2.6 degrees to the
// edge of its soft rim) is drawn per pixel within this angle of its centre.
constexpr glm::ivec2 kSkyGridCells{16, 48};
constexpr float kSunRectDegrees = 3.0f;
// Triangles submitted between flushes (see DrawBatches): on two llvmpipe threads the full
// yard's frame took 3 to 5 ms less with 4,000 to 8,000 than with one submission a frame.
constexpr int kTrianglesPerFlush = 6000;

struct Plane {
  Vec3 n;
  float d;
};

// The six clip planes of a view-projection matrix, normals pointing inside.
std::array<Plane, 6> FrustumPlanes(const Mat4& m) {
  const Mat4 t = glm::transpose(m);
  const Vec4 rows[6] = {t[3] + t[0], t[3] - t[0], t[3] + t[1],
                        t[3] - t[1], t[3] + t[2], t[3] - t[2]};
  std::array<Plane, 6> out;
  for (int i = 0; i < 6; ++i) {
    const float len = glm::length(Vec3(rows[i]));
    out[size_t(i)] = {Vec3(rows[i]) / len, rows[i].w / len};
  }
  return out;
}

bool SphereVisible(const std::array<Plane, 6>& planes, const Vec3& c, float r) {
  for (const Plane& p : planes)
    if (glm::dot(p.n, c) + p.d < -r) return false;
  return true;
}

// World bounding sphere of a mesh under a model matrix.
void WorldSphere(const Mesh& mesh, const Mat4& m, Vec3& centre, float& radius) {
  centre = Vec3(m * Vec4(mesh.boundsCenter(), 1));
  const float s =
      std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
  radius = mesh.boundingRadius() * s;
}

// Which view directions show exactly the ground haze, to the eighth-bit: the horizon's blend
// into the haze is over (or the two are one colour) and the sun's glow has faded. Worked out
// once per frame for the sky grid's corners. Must agree with SkyColour in the sky shaders.
struct HazeTest {
  explicit HazeTest(const RenderSettings& s)
      : toSun(-glm::normalize(s.sunDirection)),
        blendEnds(s.skyHorizon * kGroundHaze == s.skyHorizon ? 0.0f : -1.0f / 6.0f),
        glowFades(std::pow(
            0.5f / 255.0f / (0.18f * std::max({s.sunColor.x, s.sunColor.y, s.sunColor.z, 1e-6f})),
            0.1f)) {}
  bool operator()(const Vec3& dir) const {
    return dir.y < blendEnds && glm::dot(dir, toSun) < glowFades;
  }
  Vec3 toSun;
  float blendEnds, glowFades;
};

// The view's ray through a point of the screen, from the inverse view-projection.
Vec3 ViewRay(const Mat4& inv, const Vec2& p) {
  const Vec4 n = inv * Vec4(p, -1, 1), f = inv * Vec4(p, 1, 1);
  return glm::normalize(Vec3(f) / f.w - Vec3(n) / n.w);
}

// Whether any of the sun's disc can fall in the view: within the angle of the view's corners
// from its axis, plus the disc's rectangle.
bool SunInView(const Mat4& inv, const Vec3& toSun) {
  const Vec3 axis = ViewRay(inv, Vec2(0.0f));
  float widest = 1.0f;
  for (float x : {-1.0f, 1.0f})
    for (float y : {-1.0f, 1.0f}) widest = std::min(widest, glm::dot(axis, ViewRay(inv, {x, y})));
  const float reach =
      std::acos(std::clamp(widest, -1.0f, 1.0f)) + 1.5f * kSunRectDegrees * kDeg2Rad;
  return glm::dot(axis, toSun) >= std::cos(std::min(reach, kPi));
}

const Material& DefaultMaterial() {
  static const Material m("default");
  return m;
}

}  // namespace

GlRenderer::GlRenderer(Window* window) : window_(window) {}

GlRenderer::~GlRenderer() {
  if (!ready_) return;
  InstallGpuReleaseHooks(false);
  if (pixelQuery_) glDeleteQueries(1, &pixelQuery_);
  glDeleteBuffers(1, &instanceBuffer_);
  glDeleteBuffers(1, &shadowInstanceBuffer_);
  glDeleteBuffers(1, &movingInstanceBuffer_);
  if (movingFbo_) glDeleteFramebuffers(1, &movingFbo_);
  if (movingDepth_) glDeleteTextures(1, &movingDepth_);
  glDeleteVertexArrays(1, &emptyVao_);
  glDeleteTextures(1, &whiteTexture_);
  glDeleteTextures(1, &noShadow_);
  if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
  if (shadowDepth_) glDeleteTextures(1, &shadowDepth_);
}

bool GlRenderer::Init(std::string* error) {
  const std::string softLit = std::string("#define QS_SOFT_SHADOWS 1\n") + shaders::kLitFragment;
  const std::string plainDefine = "#define QS_NO_SHADOWS 1\n";
  const std::string plainVertex = plainDefine + shaders::kLitVertex;
  const std::string plainLit = plainDefine + shaders::kLitFragment;
  const std::string filterResolve =
      std::string("#define QS_EDGE_FILTER 1\n") + shaders::kResolveFragment;
  if (!lit_.Build("lit", shaders::kLitVertex, shaders::kLitFragment, error) ||
      !litSoft_.Build("lit soft", shaders::kLitVertex, softLit.c_str(), error) ||
      !litPlain_.Build("lit unshadowed", plainVertex.c_str(), plainLit.c_str(), error) ||
      !resolve_.Build("resolve", shaders::kResolveVertex, shaders::kResolveFragment, error) ||
      !resolveFilter_.Build("resolve filter", shaders::kResolveVertex, filterResolve.c_str(),
                            error) ||
      !shadow_.Build("shadow", shaders::kShadowVertex, shaders::kShadowFragment, error) ||
      !sky_.Build("sky", shaders::kSkyVertex, shaders::kSkyFragment, error) ||
      !skyGrid_.Build("sky grid", shaders::kSkyGridVertex, shaders::kSkyGridFragment, error) ||
      !overlay_.Init(error))
    return false;
  glGenBuffers(1, &instanceBuffer_);
  glGenBuffers(1, &shadowInstanceBuffer_);
  glGenBuffers(1, &movingInstanceBuffer_);
  glGenVertexArrays(1, &emptyVao_);
  whiteTexture_ = MakeWhiteTexture();
  // Bound for sampling while there is no shadow map: a depth texture everywhere far, so the
  // shadow sampler always has the kind of texture it expects (browsers refuse the draw else).
  const GLuint far = 0xffffffffu;
  glGenTextures(1, &noShadow_);
  glBindTexture(GL_TEXTURE_2D, noShadow_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               &far);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  sampledShadow_ = noShadow_;
  InstallGpuReleaseHooks(true);
  ready_ = true;
  return true;
}

void GlRenderer::OnRender(Scene& scene) {
  if (!ready_) return;
  int w = 0, h = 0;
  if (window_) window_->DrawableSize(&w, &h);
  if (w <= 0 || h <= 0) return;  // minimised
  Render(scene, nullptr, w, h);
  if (!capturePath_.empty()) {
    Image img = ReadFramebuffer(0, w, h);
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;  // pictures are opaque
    captureError_.clear();
    WritePng(img, capturePath_, &captureError_);
    captured_ = true;
    capturePath_.clear();
  }
  if (window_) {
    WaitForFrameCap();
    window_->Present();
  }
}

void GlRenderer::Render(Scene& scene, RenderTarget* target, int width, int height) {
  stats_ = {};
  if (countPixels_) pixelCounts_.clear();
  trianglesSinceFlush_ = 0;
  const uint32_t fbo = target ? target->framebuffer() : 0;
  if (target) width = target->width(), height = target->height();
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  RenderWorld* world = scene.findSystem<RenderWorld>();
  std::vector<Camera*> cams;
  if (world) {
    world->PrepareDrawnPoses();
    cams = world->camerasByDepth();
  }
  // A camera that a later one paints over entirely (the whole viewport, colour cleared) would
  // cost a full frame for nothing: a level's fly-over camera over the machine camera is one.
  for (size_t i = cams.size(); i-- > 0;) {
    const Camera& c = *cams[i];
    const bool covers = c.rect == Vec4(0, 0, 1, 1) && (c.clearFlags == ClearFlags::Skybox ||
                                                       c.clearFlags == ClearFlags::SolidColor);
    if (covers) {
      cams.erase(cams.begin(), cams.begin() + long(i));
      break;
    }
  }
  if (cams.empty()) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // The scene goes into the scene buffer when it is drawn smaller than the output, filtered or
  // multisampled; straight into the output otherwise.
  const QualitySettings& q = quality_;
  const float scale = std::clamp(q.renderScale, 0.25f, 1.0f);
  const int sw = std::max(1, int(std::lround(float(width) * scale)));
  const int sh = std::max(1, int(std::lround(float(height) * scale)));
  const bool multisample = q.edges == EdgeSmoothing::kMultisample && q.samples > 1;
  bool filter = q.edges == EdgeSmoothing::kFilter;
  const bool buffered = !cams.empty() && (sw != width || sh != height || multisample || filter);
  uint32_t sceneFbo = fbo;
  int dw = width, dh = height;
  if (buffered) {
    sceneBuffer_.Ensure(sw, sh, multisample ? q.samples : 1);
    // Without samples to be had, the filter stands in for them.
    if (multisample && sceneBuffer_.samples() < 2) filter = true;
    sceneFbo = sceneBuffer_.drawFramebuffer();
    dw = sw;
    dh = sh;
    const Camera& first = *cams.front();
    const bool covers = first.rect == Vec4(0, 0, 1, 1) && first.clearFlags != ClearFlags::Depth &&
                        first.clearFlags != ClearFlags::Nothing;
    if (!covers) {
      glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo);
      glViewport(0, 0, dw, dh);
      glDisable(GL_SCISSOR_TEST);
      glDepthMask(GL_TRUE);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
  }
  stats_.sceneWidth = dw;
  stats_.sceneHeight = dh;
  stats_.samples = buffered ? sceneBuffer_.samples() : 1;
  litUsed_ = q.shadowTaps > 1 ? &litSoft_ : &lit_;
  for (Camera* c : cams) DrawCamera(*world, *c, dw, dh, sceneFbo);
  stats_.cameras = int(cams.size());
  if (buffered) ResolveScene(fbo, width, height, filter);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, width, height);
  overlay_.Begin(width, height);
  OverlayDrawers::DrawAll(scene, overlay_);
  overlay_.End();
}

void GlRenderer::BuildBatches(std::vector<Item>& items, std::vector<Batch>& out, bool byMeshOnly) {
  // Small meshes first and near instances first: big floors drawn last and far boxes behind
  // near ones fail the early depth test instead of being shaded and then hidden.
  std::sort(items.begin(), items.end(), [byMeshOnly](const Item& a, const Item& b) {
    if (a.mesh != b.mesh) {
      const float ra = a.mesh->boundingRadius(), rb = b.mesh->boundingRadius();
      return ra != rb ? ra < rb : a.mesh < b.mesh;
    }
    if (!byMeshOnly) {
      if (a.material != b.material) return a.material < b.material;
      if (a.receiveShadows != b.receiveShadows) return a.receiveShadows < b.receiveShadows;
    }
    return a.depth < b.depth;
  });
  out.clear();
  instanceData_.clear();
  for (const Item& it : items) {
    const bool same = !out.empty() && out.back().mesh == it.mesh &&
                      (byMeshOnly || (out.back().material == it.material &&
                                      out.back().receiveShadows == it.receiveShadows));
    if (!same)
      out.push_back({it.mesh, it.material, it.receiveShadows, int(instanceData_.size()), 0});
    instanceData_.push_back(matrices_[it.matrix]);
    ++out.back().count;
  }
}

void GlRenderer::UploadInstances(uint32_t buffer) {
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // A fresh store each time: the driver never waits for the previous frame's draws.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instanceData_.size() * sizeof(Mat4)),
               instanceData_.data(), GL_STREAM_DRAW);
}

void GlRenderer::DrawBatches(const std::vector<Batch>& batches, size_t from, size_t to,
                             uint32_t buffer, ShaderProgram& shadowed, bool lit) {
  const ShaderProgram* inUse = nullptr;
  for (size_t i = from; i < to; ++i) {
    const Batch& b = batches[i];
    // Lit batches that no shadow can reach take the program without the lookup.
    ShaderProgram& program = lit && !b.receiveShadows ? litPlain_ : shadowed;
    if (&program != inUse) program.Use(), inUse = &program;
    if (lit && !b.receiveShadows) stats_.shadowFree += b.count;
    BindMesh(*b.mesh);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    if (lit) {
      const Material& m = b.material ? *b.material : DefaultMaterial();
      const Vec4 color = m.GetColor("_Color");
      const Vec3 emission =
          m.HasProperty("_EmissionColor") ? Vec3(m.GetColor("_EmissionColor")) : Vec3(0.0f);
      const Vec2 scale = m.GetTextureScale("_MainTex"), offset = m.GetTextureOffset("_MainTex");
      glUniform4fv(program.Uniform("uColor"), 1, glm::value_ptr(color));
      glUniform1f(program.Uniform("uAlpha"), color.w);
      glUniform3fv(program.Uniform("uEmission"), 1, glm::value_ptr(emission));
      glUniform4f(program.Uniform("uUvTransform"), scale.x, scale.y, offset.x, offset.y);
      glUniform2f(program.Uniform("uSpecular"), m.specular, m.shininess);
      glUniform1f(program.Uniform("uUnlit"), m.unlit ? 1.0f : 0.0f);
      glUniform1f(program.Uniform("uReceiveShadows"),
                  b.receiveShadows && shadowValid_ ? 1.0f : 0.0f);
      glActiveTexture(GL_TEXTURE0);
      glBindTexture(GL_TEXTURE_2D, m.mainTexture ? TextureId(*m.mainTexture) : whiteTexture_);
    }
#ifndef __EMSCRIPTEN__
    const bool counting = lit && countPixels_;
    if (counting) {
      if (!pixelQuery_) glGenQueries(1, &pixelQuery_);
      glBeginQuery(GL_SAMPLES_PASSED, pixelQuery_);
    }
#endif
    // Large batches go in pieces with a flush between: a software rasteriser starts filling
    // pixels for what was flushed while the next piece's vertices are worked out. A GPU
    // takes the extra submissions in its stride.
    const int triangles = std::max(1, int(b.mesh->indices.size() / 3));
    for (int done = 0; done < b.count;) {
      const int room = std::max(1, (kTrianglesPerFlush - trianglesSinceFlush_) / triangles);
      const int n = std::min(b.count - done, room);
      for (uint32_t c = 0; c < 4; ++c)
        glVertexAttribPointer(
            kAttrModel + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
            reinterpret_cast<void*>(size_t(b.first + done) * sizeof(Mat4) + c * 16));
      glDrawElementsInstanced(GL_TRIANGLES, GLsizei(b.mesh->indices.size()), GL_UNSIGNED_INT,
                              nullptr, n);
      done += n;
      ++stats_.drawCalls;
      if (!lit) ++stats_.shadowDrawCalls;
      trianglesSinceFlush_ += n * triangles;
      if (trianglesSinceFlush_ >= kTrianglesPerFlush) Flush();
    }
#ifndef __EMSCRIPTEN__
    if (counting) {
      glEndQuery(GL_SAMPLES_PASSED);
      GLuint64 passed = 0;
      glGetQueryObjectui64v(pixelQuery_, GL_QUERY_RESULT, &passed);
      pixelCounts_[b.material ? b.material->name : "(default)"] += (long long)passed;
    }
#endif
  }
}

void GlRenderer::Flush() {
  glFlush();
  trianglesSinceFlush_ = 0;
  ++stats_.flushes;
}

namespace {

// A depth texture for a shadow map, compared on sampling, and a framebuffer drawing into it.
void MakeShadowTarget(uint32_t& fbo, uint32_t& tex, int size) {
  if (!fbo) glGenFramebuffers(1, &fbo);
  if (!tex) glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
}

}  // namespace

void GlRenderer::BeginShadowDraw(uint32_t fbo, bool clear) {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(0, 0, shadowSize_, shadowSize_);
  glDisable(GL_SCISSOR_TEST);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
  if (clear) glClear(GL_DEPTH_BUFFER_BIT);
  // The outermost ring of texels stays clear: lookups beyond the map land on it and read lit,
  // so the lit shader needs no test of its own for them.
  glEnable(GL_SCISSOR_TEST);
  glScissor(1, 1, shadowSize_ - 2, shadowSize_ - 2);
  // Only faces toward the sun: they are nearest the light wherever a caster is closed, and
  // half the triangles go. The light's view has no flip, so front faces stay counter-clockwise.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(kShadowSlopeBias, kShadowConstantBias);
  shadow_.Use();
  glUniformMatrix4fv(shadow_.Uniform("uLightViewProj"), 1, GL_FALSE,
                     glm::value_ptr(lightViewProj_));
}

float GlRenderer::ShadowReach(const RenderSettings& s) const {
  return std::min(s.shadowDistance, quality_.shadowDistance);
}

bool GlRenderer::ShadowCanFall(const Vec3& centre, float radius, float dist) const {
  if (!shadowValid_ || dist - radius >= shadowFadeEnd_) return false;
  // Beyond the map's square the lookup lands on its clear ring. The margin takes in the
  // texel snap and the normal offset of the lookup, a few texels.
  const Vec4 lc = lightViewProj_ * Vec4(centre, 1.0f);
  const float margin = radius / shadowRadius_ + 8.0f / float(shadowSize_);
  return std::fabs(lc.x) <= 1.0f + margin && std::fabs(lc.y) <= 1.0f + margin;
}

// Shadows in two layers. Casters at rest go into the still map, which is kept from frame to
// frame; casters that moved lately are drawn every frame over a copy of it. The region the map
// covers moves in steps of kShadowSnap, so a driving player's yard is redrawn every few metres
// rather than every frame, and the vehicle alone is drawn each frame.
void GlRenderer::ShadowPass(RenderWorld& world, const Camera& cam, float aspect) {
  const RenderSettings& s = world.settings;
  shadowValid_ = false;
  sampledShadow_ = noShadow_;
  const int mapSize = std::max(8, quality_.shadowMapSize);
  if (!s.shadows || s.shadowMapSize < 8 || quality_.shadowDistance <= 0.0f) {
    shadowKeyValid_ = false;
    return;
  }
  if (shadowSize_ != mapSize) {
    shadowKeyValid_ = false;
    shadowSize_ = mapSize;
    MakeShadowTarget(shadowFbo_, shadowDepth_, shadowSize_);
    MakeShadowTarget(movingFbo_, movingDepth_, shadowSize_);
  }

  // The sphere around the part of the view that shadows cover.
  const DrawnPoses& drawn = world.drawnPoses();
  const Quat camRot = drawn.Rotation(cam);
  const Vec3 p = drawn.Position(cam), f = camRot * kForward, u = camRot * kUp, r = camRot * kRight;
  const float reach = ShadowReach(s);
  float dNear = cam.nearClipPlane;
  float dFar = std::min(cam.farClipPlane, reach);
  const float height = p.y - s.groundHeight;
  if (f.y < -0.05f && height > 0.0f) {
    const float toGround = height / -f.y;
    if (toGround > reach * 0.5f) {
      dNear = std::max(dNear, toGround - reach * 0.5f);
      dFar = std::min(cam.farClipPlane, toGround + reach * 0.5f);
    }
  }
  shadowFadeEnd_ = dFar;
  dFar = std::max(dNear + 0.1f, dFar);
  Vec3 corners[8];
  int k = 0;
  for (float d : {dNear, dFar}) {
    const float hh =
        cam.orthographic ? cam.orthographicSize : d * std::tan(cam.fieldOfView * kDeg2Rad * 0.5f);
    const float hw = hh * aspect;
    for (float sy : {-1.0f, 1.0f})
      for (float sx : {-1.0f, 1.0f}) corners[k++] = p + f * d + r * (sx * hw) + u * (sy * hh);
  }
  Vec3 centre(0.0f);
  for (const Vec3& c : corners) centre += c / 8.0f;
  float radius = 0.0f;
  for (const Vec3& c : corners) radius = std::max(radius, glm::length(c - centre));

  // Centre and size in whole steps, the size with a step to spare for the snapped centre: the
  // light's matrix stays the same while the view moves within a step.
  const Vec3 L = glm::normalize(s.sunDirection);
  const Vec3 up = std::fabs(L.y) > 0.99f ? kForward : kUp;
  const float step = std::max(1.0f, std::ceil(radius * kShadowSnap));
  radius = step * std::ceil(radius / step + 1.0f);
  const Mat4 axes = glm::lookAt(Vec3(0.0f), L, up);
  centre =
      Vec3(glm::inverse(axes) * Vec4(glm::round(Vec3(axes * Vec4(centre, 1)) / step) * step, 1));
  const Mat4 view = glm::lookAt(centre - L * (radius + kShadowBackDistance), centre, up);
  Mat4 proj =
      glm::ortho(-radius, radius, -radius, radius, 0.0f, 2.0f * radius + kShadowBackDistance);
  // Snap to whole texels so the map does not shimmer as the camera moves.
  const Vec4 o = proj * view * Vec4(0, 0, 0, 1);
  const Vec2 texel = Vec2(o) * (float(shadowSize_) * 0.5f);
  const Vec2 snap = (glm::round(texel) - texel) * (2.0f / float(shadowSize_));
  proj[3][0] += snap.x;
  proj[3][1] += snap.y;
  lightViewProj_ = proj * view;
  shadowRadius_ = radius;

  matrices_.clear();
  items_.clear();
  movingItems_.clear();
  for (MeshRenderer* mr : world.renderers()) {
    if (!mr->castShadows || !mr->mesh || mr->mesh->indices.empty()) continue;
    if (mr->sharedMaterial && mr->sharedMaterial->transparent) continue;
    const Mat4& m = drawn.Matrix(*mr);
    Vec3 c;
    float rad;
    WorldSphere(*mr->mesh, m, c, rad);
    const Vec4 lc = lightViewProj_ * Vec4(c, 1);
    const float margin = rad / radius;
    if (std::fabs(lc.x) > 1 + margin || std::fabs(lc.y) > 1 + margin || lc.z > 1 + margin) continue;
    // A caster first seen counts as at rest: a scene that starts still draws one still map.
    MeshRenderer::ShadowMemory& mem = mr->shadowMemory_;
    if (!mem.seen || mem.at != m) mem.stillPasses = mem.seen ? 0 : kShadowSettlePasses;
    mem.seen = true;
    mem.at = m;
    mem.stillPasses = std::min(mem.stillPasses + 1, kShadowSettlePasses);
    const Item it{mr->mesh.get(), nullptr, false, uint32_t(matrices_.size()), lc.z};
    (mem.stillPasses >= kShadowSettlePasses ? items_ : movingItems_).push_back(it);
    matrices_.push_back(m);
  }
  stats_.shadowCasters += int(items_.size() + movingItems_.size());
  stats_.shadowCastersMoving += int(movingItems_.size());
  BuildBatches(items_, batches_, true);
  if (ShadowMapUnchanged()) {
    ++stats_.shadowMapsReused;
  } else {
    UploadInstances(shadowInstanceBuffer_);
    BeginShadowDraw(shadowFbo_, true);
    DrawBatches(batches_, 0, batches_.size(), shadowInstanceBuffer_, shadow_, false);
  }
  sampledShadow_ = shadowDepth_;
  if (!movingItems_.empty()) {
    // The still map copied, ring and all, then the moving casters over it.
    glDisable(GL_SCISSOR_TEST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, movingFbo_);
    glBlitFramebuffer(0, 0, shadowSize_, shadowSize_, 0, 0, shadowSize_, shadowSize_,
                      GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    BuildBatches(movingItems_, movingBatches_, true);
    UploadInstances(movingInstanceBuffer_);
    BeginShadowDraw(movingFbo_, false);
    DrawBatches(movingBatches_, 0, movingBatches_.size(), movingInstanceBuffer_, shadow_, false);
    sampledShadow_ = movingDepth_;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
  glDisable(GL_SCISSOR_TEST);
  Flush();  // the map fills while the view's vertices are worked out
  shadowValid_ = true;
}

// A still scene seen by a still camera casts the same shadows: redrawing the map would cost a
// software rasteriser a third of the frame. Any change to the light's matrix (the camera moved
// the covered region), to a caster's matrix, to the set of casters or to a caster's mesh
// redraws it. Mesh versions are unique across meshes, so a new mesh at a freed one's address
// is still a change.
bool GlRenderer::ShadowMapUnchanged() {
  bool same = shadowKeyValid_ && shadowKeyLight_ == lightViewProj_ &&
              shadowKeyBatches_.size() == batches_.size() &&
              shadowKeyMatrices_.size() == instanceData_.size();
  for (size_t i = 0; same && i < batches_.size(); ++i) {
    const Batch& b = batches_[i];
    same = shadowKeyBatches_[i] == ShadowBatchKey{b.mesh, b.mesh->version(), b.count};
  }
  same = same && std::equal(instanceData_.begin(), instanceData_.end(), shadowKeyMatrices_.begin());
  if (same) return true;
  shadowKeyLight_ = lightViewProj_;
  shadowKeyBatches_.clear();
  for (const Batch& b : batches_) shadowKeyBatches_.push_back({b.mesh, b.mesh->version(), b.count});
  shadowKeyMatrices_ = instanceData_;
  shadowKeyValid_ = true;
  return false;
}

void GlRenderer::DrawSky(const RenderSettings& s, const Mat4& viewProj) {
  const Mat4 inv = glm::inverse(viewProj);
  const Vec3 toSun = -glm::normalize(s.sunDirection);
  const Vec3 haze = s.skyHorizon * kGroundHaze;
  auto use = [&](ShaderProgram& p) {
    p.Use();
    glUniformMatrix4fv(p.Uniform("uInvViewProj"), 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3fv(p.Uniform("uSunDir"), 1, glm::value_ptr(toSun));
    glUniform3fv(p.Uniform("uSunColor"), 1, glm::value_ptr(s.sunColor));
    glUniform3fv(p.Uniform("uZenith"), 1, glm::value_ptr(s.skyZenith));
    glUniform3fv(p.Uniform("uHorizon"), 1, glm::value_ptr(s.skyHorizon));
    glUniform3fv(p.Uniform("uGroundHaze"), 1, glm::value_ptr(haze));
  };
  glBindVertexArray(emptyVao_);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // Rows of cells whose every corner shows the flat haze already cleared to are left out:
  // below the horizon, that is most of the view the sky pass would only depth-test away.
  int firstRow = kSkyGridCells.y, lastRow = -1;
  const HazeTest isHaze(s);
  std::vector<bool> flatLine(size_t(kSkyGridCells.y + 1), true);
  for (int line = 0; line <= kSkyGridCells.y; ++line)
    for (int c = 0; c <= kSkyGridCells.x && flatLine[size_t(line)]; ++c) {
      const Vec2 p = Vec2(float(c), float(line)) / Vec2(kSkyGridCells) * 2.0f - 1.0f;
      flatLine[size_t(line)] = isHaze(ViewRay(inv, p));
    }
  for (int row = 0; row < kSkyGridCells.y; ++row)
    if (!flatLine[size_t(row)] || !flatLine[size_t(row + 1)]) {
      firstRow = std::min(firstRow, row);
      lastRow = row;
    }
  if (firstRow <= lastRow) {
    use(skyGrid_);
    glUniform2i(skyGrid_.Uniform("uCells"), kSkyGridCells.x, kSkyGridCells.y);
    const int perRow = 6 * kSkyGridCells.x;
    glDrawArrays(GL_TRIANGLES, firstRow * perRow, (lastRow - firstRow + 1) * perRow);
    ++stats_.drawCalls;
  }

  // The disc per pixel, in the rectangle around it; over the whole view where that cannot be
  // bounded (the sun beside the eye, an orthographic view) unless the sun is out of view.
  const Vec3 a = glm::normalize(glm::cross(toSun, std::fabs(toSun.y) > 0.99f ? kForward : kUp));
  const Vec3 b = glm::cross(toSun, a);
  const float k = std::tan(kSunRectDegrees * kDeg2Rad);
  Vec4 rect(1, 1, -1, -1);
  bool bounded = true;
  for (float sa : {-1.0f, 1.0f})
    for (float sb : {-1.0f, 1.0f}) {
      const Vec4 c = viewProj * Vec4(toSun + (a * sa + b * sb) * k, 0.0f);
      if (c.w < 1e-3f) bounded = false;
      const Vec2 p = Vec2(c) / c.w;
      rect = Vec4(glm::min(Vec2(rect), p), glm::max(Vec2(rect.z, rect.w), p));
    }
  if (!bounded) rect = SunInView(inv, toSun) ? Vec4(-1, -1, 1, 1) : Vec4(1, 1, -1, -1);
  rect = glm::clamp(rect, Vec4(-1.0f), Vec4(1.0f));
  if (rect.x < rect.z && rect.y < rect.w) {
    use(sky_);
    glUniform4fv(sky_.Uniform("uRect"), 1, glm::value_ptr(rect));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    ++stats_.drawCalls;
  }
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void GlRenderer::SetViewUniforms(ShaderProgram& p, const RenderSettings& s, const Mat4& viewProj,
                                 const Vec3& eye) {
  p.Use();
  const Vec3 toSun = -glm::normalize(s.sunDirection);
  const Vec3 sun = s.sunColor * s.sunIntensity;
  const Vec3 sunFog = glm::mix(s.skyHorizon, s.sunColor, 0.35f);
  glUniformMatrix4fv(p.Uniform("uViewProj"), 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(p.Uniform("uLightViewProj"), 1, GL_FALSE, glm::value_ptr(lightViewProj_));
  glUniform1f(
      p.Uniform("uNormalBias"),
      shadowValid_ ? kShadowNormalBiasTexels * 2.0f * shadowRadius_ / float(shadowSize_) : 0.0f);
  glUniform3fv(p.Uniform("uSunDir"), 1, glm::value_ptr(toSun));
  glUniform3fv(p.Uniform("uSunColor"), 1, glm::value_ptr(sun));
  glUniform3fv(p.Uniform("uAmbientSky"), 1, glm::value_ptr(s.ambientSky));
  glUniform3fv(p.Uniform("uAmbientGround"), 1, glm::value_ptr(s.ambientGround));
  glUniform3fv(p.Uniform("uCameraPos"), 1, glm::value_ptr(eye));
  glUniform3fv(p.Uniform("uFogColor"), 1, glm::value_ptr(s.skyHorizon));
  glUniform3fv(p.Uniform("uSunFogColor"), 1, glm::value_ptr(sunFog));
  glUniform1f(p.Uniform("uFogDensity"), s.fogDensity);
  const float fadeLength = std::max(1.0f, shadowFadeEnd_ * kShadowFadeShare);
  glUniform2f(p.Uniform("uShadowFade"), shadowFadeEnd_ - fadeLength, 1.0f / fadeLength);
  glUniform1f(p.Uniform("uShadowTexel"), shadowSize_ > 0 ? 1.0f / float(shadowSize_) : 0.0f);
  glUniform1i(p.Uniform("uTexture"), 0);
  glUniform1i(p.Uniform("uShadowMap"), 1);
}

void GlRenderer::DrawCamera(RenderWorld& world, Camera& cam, int width, int height, uint32_t fbo) {
  const RenderSettings& s = world.settings;
  const int vx = int(cam.rect.x * float(width)), vy = int(cam.rect.y * float(height));
  const int vw = std::max(1, int(cam.rect.z * float(width)));
  const int vh = std::max(1, int(cam.rect.w * float(height)));
  const float aspect = float(vw) / float(vh);
  const DrawnPoses& drawn = world.drawnPoses();
  const Mat4 viewProj = cam.projectionMatrix(aspect) * drawn.ViewMatrix(cam);

  ShadowPass(world, cam, aspect);

  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  glViewport(vx, vy, vw, vh);
  glEnable(GL_SCISSOR_TEST);  // clears obey the scissor, not the viewport
  glScissor(vx, vy, vw, vh);
  glDepthMask(GL_TRUE);
  switch (cam.clearFlags) {
    case ClearFlags::Skybox: {
      // The sky is drawn over the pixels the scene leaves uncovered, except where it is the
      // flat haze below the horizon: that is cleared to, which costs a software rasteriser
      // next to nothing.
      const Vec3 haze = s.skyHorizon * kGroundHaze;
      glClearColor(haze.x, haze.y, haze.z, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    }
    case ClearFlags::SolidColor:
      glClearColor(cam.backgroundColor.x, cam.backgroundColor.y, cam.backgroundColor.z,
                   cam.backgroundColor.w);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case ClearFlags::Nothing:
      break;
  }
  glDisable(GL_SCISSOR_TEST);

  // Visible renderers: culling mask, per-layer distance, frustum.
  const auto planes = FrustumPlanes(viewProj);
  const Vec3 eye = drawn.Position(cam);
  const float detailFar = quality_.detailDistance;
  matrices_.clear();
  items_.clear();
  std::vector<Item> transparent;
  for (MeshRenderer* mr : world.renderers()) {
    if (!mr->mesh || mr->mesh->indices.empty()) continue;
    const int layer = mr->gameObject().layer;
    if (layer < 0 || layer >= 32 || !(cam.cullingMask & (1u << layer))) continue;
    const Mat4& m = drawn.Matrix(*mr);
    Vec3 c;
    float rad;
    WorldSphere(*mr->mesh, m, c, rad);
    if (!SphereVisible(planes, c, rad)) continue;
    const float limit = cam.layerCullDistances[size_t(layer)];
    const float dist = glm::length(c - eye);
    if (limit > 0.0f && dist > limit) continue;
    // Unlit things are the game's signs (arrows, marks, lamps): they stay at any distance.
    const Material* mat = mr->sharedMaterial.get();
    if (detailFar > 0.0f && rad < quality_.detailRadius && dist - rad > detailFar &&
        !(mat && mat->unlit)) {
      ++stats_.detailCulled;
      continue;
    }
    const bool receives = mr->receiveShadows && !(mat && mat->unlit) && ShadowCanFall(c, rad, dist);
    Item it{mr->mesh.get(), mat, receives, uint32_t(matrices_.size()), dist};
    matrices_.push_back(m);
    (mat && mat->transparent ? transparent : items_).push_back(it);
  }
  stats_.instances += int(items_.size() + transparent.size());
  const size_t opaqueCount = items_.size();
  // One instance store for both passes: the transparent batches come after the opaque ones.
  std::vector<Batch> opaqueBatches, transparentBatches;
  BuildBatches(items_, opaqueBatches, false);
  std::vector<Mat4> opaqueData;
  opaqueData.swap(instanceData_);
  BuildBatches(transparent, transparentBatches, false);
  for (Batch& b : transparentBatches) b.first += int(opaqueCount);
  opaqueData.insert(opaqueData.end(), instanceData_.begin(), instanceData_.end());
  instanceData_.swap(opaqueData);
  UploadInstances(instanceBuffer_);

  ShaderProgram& lit = *litUsed_;
  SetViewUniforms(litPlain_, s, viewProj, eye);
  SetViewUniforms(lit, s, viewProj, eye);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, sampledShadow_);

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  // Counter-clockwise in raw coordinates is clockwise once the view flips Z.
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  DrawBatches(opaqueBatches, 0, opaqueBatches.size(), instanceBuffer_, lit, true);
  if (cam.clearFlags == ClearFlags::Skybox) DrawSky(s, viewProj);
  if (!transparentBatches.empty()) {
    lit.Use();
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, sampledShadow_);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_CULL_FACE);
    DrawBatches(transparentBatches, 0, transparentBatches.size(), instanceBuffer_, lit, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glDisable(GL_CULL_FACE);
  glBindVertexArray(0);
}

void NullRenderer::OnRender(Scene& scene) {
  OverlayDrawers::DrawAll(scene, overlay_);
  ++frames_;
}

}  // namespace qs
