// The 2D overlay: what the UI draws through, after every camera of the frame.
//
// Coordinates are screen pixels of the drawable, origin bottom-left, y up (the same as touch
// and pointer positions). Quads are drawn in call order with alpha blending, no depth test.
// Textures are RGBA8, straight (not premultiplied) alpha; texture 0 is plain white, so a quad
// with texture 0 is a flat colour.
#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace qs {

class Scene;
using TextureHandle = uint32_t;

struct OverlayQuad {
  Vec2 corners[4];            // bottom-left, bottom-right, top-right, top-left
  Vec2 uv0{0, 0}, uv1{1, 1};  // uv of the bottom-left and top-right corners
  Vec4 color{1, 1, 1, 1};     // multiplies the texture
  TextureHandle texture = 0;
};

class Overlay {
 public:
  virtual ~Overlay() = default;
  virtual TextureHandle CreateTexture(int width, int height, const uint8_t* rgba) = 0;
  // Replaces a rectangle of an existing texture (glyph atlases grow this way).
  virtual void UpdateTexture(TextureHandle t, int x, int y, int width, int height,
                             const uint8_t* rgba) = 0;
  virtual void DestroyTexture(TextureHandle t) = 0;
  virtual void DrawQuad(const OverlayQuad& q) = 0;
  // Clips later quads to a screen rectangle (nested clips intersect).
  virtual void PushClip(const Vec2& min, const Vec2& max) = 0;
  virtual void PopClip() = 0;
  virtual Vec2 screenSize() const = 0;
};

// Something that draws into the overlay each frame (the UI canvases do).
class OverlayDrawer {
 public:
  virtual ~OverlayDrawer() = default;
  virtual void DrawOverlay(Scene& scene, Overlay& overlay) = 0;
};

// The drawers the renderer calls, in registration order, after the cameras.
class OverlayDrawers {
 public:
  static void Add(OverlayDrawer* d);
  static void Remove(OverlayDrawer* d);
  static void DrawAll(Scene& scene, Overlay& overlay);
};

}  // namespace qs
