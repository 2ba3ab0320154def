// The overlay on GL: quads are gathered into one vertex array and drawn in as few calls as
// their order allows (a new call when the texture or the clip changes). Clips are screen
// rectangles, applied with the scissor test.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/render/gl_resources.h"
#include "engine/render/overlay.h"

namespace qs {

class GlOverlay : public Overlay {
 public:
  GlOverlay();
  ~GlOverlay() override;
  bool Init(std::string* error);

  TextureHandle CreateTexture(int width, int height, const uint8_t* rgba) override;
  void UpdateTexture(TextureHandle t, int x, int y, int width, int height,
                     const uint8_t* rgba) override;
  void DestroyTexture(TextureHandle t) override;
  void DrawQuad(const OverlayQuad& q) override;
  void PushClip(const Vec2& min, const Vec2& max) override;
  void PopClip() override;
  Vec2 screenSize() const override { return size_; }

  // Around the drawers of one frame, into the bound framebuffer of that size.
  void Begin(int width, int height);
  void End();
  int drawCallsLastFrame() const { return drawCalls_; }
  size_t textureCount() const { return textures_.size(); }

 private:
  struct Vert {
    Vec2 pos, uv;
    Vec4 color;
  };
  struct Clip {
    Vec2 min, max;
  };
  void Flush();
  void ApplyClip();

  ShaderProgram program_, flatProgram_;  // textured quads; quads of a plain colour
  uint32_t vao_ = 0, vbo_ = 0, ibo_ = 0, white_ = 0;
  std::unordered_map<TextureHandle, uint32_t> textures_;
  TextureHandle nextHandle_ = 1;
  std::vector<Vert> verts_;
  std::vector<Clip> clips_;
  TextureHandle batchTexture_ = 0;
  Vec2 size_{0, 0};
  int drawCalls_ = 0;
  bool inFrame_ = false;
  bool flatInUse_ = false;  // which of the two programs is bound
};

// For runs without a GPU: hands out handles and ignores drawing, so the UI behaves the same.
class NullOverlay : public Overlay {
 public:
  TextureHandle CreateTexture(int, int, const uint8_t*) override { return next_++; }
  void UpdateTexture(TextureHandle, int, int, int, int, const uint8_t*) override {}
  void DestroyTexture(TextureHandle) override {}
  void DrawQuad(const OverlayQuad&) override { ++quads_; }
  void PushClip(const Vec2&, const Vec2&) override { ++depth_; }
  void PopClip() override {
    if (depth_ > 0) --depth_;
  }
  Vec2 screenSize() const override;
  long long quadsDrawn() const { return quads_; }

 private:
  TextureHandle next_ = 1;
  long long quads_ = 0;
  int depth_ = 0;
};

}  // namespace qs
