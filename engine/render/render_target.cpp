/*
 * Builds an off-screen framebuffer from a colour and a depth renderbuffer, and copies drawn pixels
 * back to memory. The constructor reports no failure itself: complete() asks the driver
 * afterwards. Read passes the target's framebuffer and size to ReadFramebuffer, which also serves
 * framebuffers made elsewhere.
 */
#include "engine/render/render_target.h"

#include "engine/render/gl.h"

#include <algorithm>

namespace qs {

RenderTarget::RenderTarget(int width, int height) : width_(width), height_(height) {
  glGenFramebuffers(1, &fbo_);
  glGenRenderbuffers(1, &color_);
  glGenRenderbuffers(1, &depth_);
  glBindRenderbuffer(GL_RENDERBUFFER, color_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // Back to the window's framebuffer, so later drawing does not land in this target.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

RenderTarget::~RenderTarget() {
  glDeleteFramebuffers(1, &fbo_);
  glDeleteRenderbuffers(1, &color_);
  glDeleteRenderbuffers(1, &depth_);
}

bool RenderTarget::complete(std::string* error) const {
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  if (error) *error = "framebuffer incomplete (status " + std::to_string(status) + ")";
  return false;
}

Image RenderTarget::Read() const {
  return ReadFramebuffer(fbo_, width_, height_);
}

Image ReadFramebuffer(uint32_t framebuffer, int width, int height) {
  Image img;
  img.width = width;
  img.height = height;
  img.rgba.resize(size_t(width) * size_t(height) * 4);
  // Stays bound on return, unlike in complete(), which binds 0 again.
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
  const size_t row = size_t(width) * 4;
  // GL returns the bottom row first, so rows are swapped in pairs from the outside in: with height
  // 5, 0 with 4 and 1 with 3, while row 2 stays.
  for (int y = 0; y < height / 2; ++y)
    std::swap_ranges(img.rgba.begin() + long(size_t(y) * row),
                     img.rgba.begin() + long(size_t(y + 1) * row),
                     img.rgba.begin() + long(size_t(height - 1 - y) * row));
  return img;
}

}  // namespace qs
