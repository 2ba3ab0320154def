// Where the scene is drawn when it is not drawn straight into the output: a colour texture and
// a depth buffer at the render scale's size, with a multisampled pair in front when edges are
// multisampled. The renderer then draws the texture over the output with its resolve pass
// (upscale, and the edge filter where one is asked for); the overlay goes on top at the
// output's own resolution, so text stays sharp at any render scale.
#pragma once

#include <cstdint>

namespace qs {

class SceneBuffer {
 public:
  SceneBuffer() = default;
  ~SceneBuffer();
  SceneBuffer(const SceneBuffer&) = delete;
  SceneBuffer& operator=(const SceneBuffer&) = delete;

  // Makes or resizes the buffers; samples above 1 adds the multisampled pair (clamped to what
  // the driver offers). Needs a current GL context.
  void Ensure(int width, int height, int samples);
  // The framebuffer the scene is drawn into.
  uint32_t drawFramebuffer() const { return msFbo_ ? msFbo_ : fbo_; }
  // After drawing: the samples averaged into the texture (nothing to do without them).
  void ResolveSamples();
  uint32_t texture() const { return color_; }
  // The single-sampled framebuffer holding the texture.
  uint32_t resolvedFramebuffer() const { return fbo_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int samples() const { return samples_; }

 private:
  void Release();
  int width_ = 0, height_ = 0, samples_ = 0;
  uint32_t fbo_ = 0, color_ = 0, depth_ = 0;
  uint32_t msFbo_ = 0, msColor_ = 0, msDepth_ = 0;
};

}  // namespace qs
