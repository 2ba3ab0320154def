// Textures: RGBA8 pixels kept on the CPU and copied to the GPU by the renderer when `version`
// changes. Rows run bottom to top (row 0 is v = 0), as GL samples them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace qs {

class Texture {
 public:
  Texture(int width, int height, std::string name = "");
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  std::string name;
  bool repeat = true;   // else clamp to edge
  bool mipmaps = true;  // trilinear when set, else bilinear
  int width() const { return width_; }
  int height() const { return height_; }
  std::vector<uint8_t>& pixels() { return pixels_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  Vec4 GetPixel(int x, int y) const;
  void SetPixel(int x, int y, const Vec4& c);
  // Fills a rectangle [x0, x1) x [y0, y1), clipped to the texture.
  void FillRect(int x0, int y0, int x1, int y1, const Vec4& c);
  // Asks for a new GPU copy after the pixels changed.
  void Touch() { ++version_; }
  uint64_t version() const { return version_; }

  struct Gpu {
    uint32_t id = 0;
    uint64_t version = 0;
  };
  mutable Gpu gpu;
  static inline void (*releaseGpu)(Gpu&) = nullptr;

 private:
  int width_, height_;
  std::vector<uint8_t> pixels_;
  uint64_t version_ = 1;
};

// The colours an operator paints its boxes in.
struct Livery {
  std::string name;
  Vec4 body;     // walls and doors
  Vec4 marking;  // the logo band on the sides and the doors
  int logo = 0;  // 0 band, 1 disc, 2 diamond, 3 stripes: the logo's shape
};

namespace textures {
// The liveries of the operators whose boxes stand in the yard.
const std::vector<Livery>& Liveries();

// Layout of a container texture, as uv rectangles (u0, v0, u1, v1): the long sides, the door
// end, the front end and the roof. Use with BoxUv for a box whose length runs along Z.
struct ContainerAtlas {
  static constexpr Vec4 kSide{0.0f, 0.5f, 1.0f, 1.0f};
  static constexpr Vec4 kDoors{0.0f, 0.0f, 0.5f, 0.5f};
  static constexpr Vec4 kFront{0.5f, 0.0f, 0.75f, 0.5f};
  static constexpr Vec4 kRoof{0.75f, 0.0f, 1.0f, 0.5f};
};
// Corrugated walls with the operator's logo and a box number, ribbed doors with locking bars.
std::shared_ptr<Texture> Container(const Livery& livery, uint32_t seed = 1);
// Many boxes' textures in one, so a level holds one texture (and uploads one) instead of one a
// livery: each box painted as Container paints it, shrunk `shrink` times (a power of two) by
// averaging, in its own cell with a gutter of `gutter` repeated edge pixels so the mipmaps do
// not bleed one livery into the next. Cells fill rows of at most `maxWidth` pixels.
struct ContainerSheet {
  struct Box {
    Livery livery;
    uint32_t seed = 1;
  };
  std::shared_ptr<Texture> texture;
  // Per box, in order: the uv scale (x, y) and offset (z, w) that map ContainerAtlas onto its
  // cell, for Material::SetTextureScale / SetTextureOffset of "_MainTex".
  std::vector<Vec4> cells;
};
ContainerSheet ContainerSheetFor(const std::vector<ContainerSheet::Box>& boxes, int shrink = 2,
                                 int gutter = 4, int maxWidth = 2048);
// Grey asphalt with a dashed white centre line and solid edge lines along v, one lane per tile.
std::shared_ptr<Texture> Asphalt(uint32_t seed = 2);
// Tileable rippled water.
std::shared_ptr<Texture> Water(uint32_t seed = 3);
// Concrete slabs with joints, for the quay and the block floors.
std::shared_ptr<Texture> Concrete(uint32_t seed = 4);
// Two colours, left and right halves (tests and markers).
std::shared_ptr<Texture> Split(const Vec4& left, const Vec4& right, int size = 8);
}  // namespace textures

}  // namespace qs
