// A real overlay for tests: keeps textures and the quads drawn, rasterises nothing until asked,
// and then rasterises them on the CPU (straight alpha over an opaque background, bilinear
// texture sampling, texture row 0 at v = 0, clips as axis-aligned rectangles), so tests and the
// preview tool can look at pixels without a GPU.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/render/overlay.h"

namespace qs::test {

class RecordingOverlay : public Overlay {
 public:
  struct Texture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
  };
  struct Drawn {
    OverlayQuad quad;
    bool clipped = false;
    Vec2 clipMin{0, 0}, clipMax{0, 0};
  };

  explicit RecordingOverlay(Vec2 size) : size_(size) {}
  ~RecordingOverlay() override;

  TextureHandle CreateTexture(int width, int height, const uint8_t* rgba) override;
  void UpdateTexture(TextureHandle t, int x, int y, int width, int height,
                     const uint8_t* rgba) override;
  void DestroyTexture(TextureHandle t) override { textures.erase(t); }
  void DrawQuad(const OverlayQuad& q) override;
  void PushClip(const Vec2& min, const Vec2& max) override;
  void PopClip() override;
  Vec2 screenSize() const override { return size_; }

  // RGBA8, top row first (as image files store it).
  std::vector<uint8_t> Rasterise(const Vec4& background) const;
  // The pixel at screen coordinates (origin bottom-left) of a rasterised image.
  Vec4 Pixel(const std::vector<uint8_t>& image, int x, int y) const;
  bool WritePng(const std::string& path, const Vec4& background) const;

  std::vector<Drawn> quads;
  std::map<TextureHandle, Texture> textures;
  int clipDepth() const { return int(clips_.size()); }

 private:
  Vec4 Sample(TextureHandle t, Vec2 uv) const;
  Vec2 size_;
  TextureHandle next_ = 1;
  std::vector<std::pair<Vec2, Vec2>> clips_;
};

}  // namespace qs::test
