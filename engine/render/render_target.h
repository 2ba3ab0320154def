// Off-screen render targets (a colour and a depth buffer in a framebuffer object) and reading
// back what was drawn, from a target or from the window's own framebuffer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/image.h"

namespace qs {

class RenderTarget {
 public:
  // Needs a current GL context.
  RenderTarget(int width, int height);
  ~RenderTarget();
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  int width() const { return width_; }
  int height() const { return height_; }
  uint32_t framebuffer() const { return fbo_; }
  // False with the GL status when the driver refused the buffers.
  bool complete(std::string* error) const;
  Image Read() const;

 private:
  int width_, height_;
  uint32_t fbo_ = 0, color_ = 0, depth_ = 0;
};

// Pixels of a framebuffer (0 is the window's), flipped so rows run top to bottom.
Image ReadFramebuffer(uint32_t framebuffer, int width, int height);

}  // namespace qs
