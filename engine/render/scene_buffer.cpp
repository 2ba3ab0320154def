/*
 * Keeps the offscreen buffers the scene is drawn into, rebuilding them only when the size or the
 * usable sample count changes. Drawing goes to the multisampled framebuffer when there is one, and
 * ResolveSamples must then run before the colour texture is read; otherwise drawing lands in the
 * texture directly.
 */
#include "engine/render/scene_buffer.h"

#include "engine/render/gl.h"

#include <algorithm>

namespace qs {

SceneBuffer::~SceneBuffer() {
  Release();
}

void SceneBuffer::Release() {
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (color_) glDeleteTextures(1, &color_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
  if (msColor_) glDeleteRenderbuffers(1, &msColor_);
  if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
  // Zeroed names make a second call harmless and let msFbo_ tell whether multisampling is on.
  fbo_ = color_ = depth_ = msFbo_ = msColor_ = msDepth_ = 0;
  width_ = height_ = samples_ = 0;
}

void SceneBuffer::Ensure(int width, int height, int samples) {
  GLint most = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &most);
  samples = samples > 1 ? std::min(samples, int(most)) : 1;
  if (samples < 2) samples = 1;
  // Compares the clamped count: a request for 8 where the driver allows 4 matches the stored 4, so
  // repeated calls don't rebuild.
  if (width == width_ && height == height_ && samples == samples_ && fbo_) return;
  Release();
  width_ = width;
  height_ = height;
  samples_ = samples;
  glGenTextures(1, &color_);
  glBindTexture(GL_TEXTURE_2D, color_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  // Linear: the resolve pass upscales with the filter's own blend.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // Edge filter taps at the rim reach outside the texture; clamping keeps them from wrapping to
  // the opposite side.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &fbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color_, 0);
  // With multisampling, depth testing happens in msFbo_, so fbo_ gets colour only.
  if (samples == 1) {
    glGenRenderbuffers(1, &depth_);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  } else {
    glGenFramebuffers(1, &msFbo_);
    glGenRenderbuffers(1, &msColor_);
    glGenRenderbuffers(1, &msDepth_);
    glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneBuffer::ResolveSamples() {
  if (!msFbo_) return;
  // The scissor also clips blits, so one left on would leave stale pixels outside its box.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
  // A multisampled blit can't scale, hence equal rectangles; upscaling waits for the resolve pass.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

}  // namespace qs
