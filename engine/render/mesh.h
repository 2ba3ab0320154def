// Meshes: indexed triangle lists with normals, uvs and vertex colours, built in code.
//
// Winding: seen from outside, a triangle's corners go counter-clockwise in the raw coordinates,
// i.e. cross(b - a, c - a) points out of the surface. The renderer accounts for the flip of Z
// in its view matrix. The GPU copy is made lazily by the renderer and refreshed when `version`
// changes, so code may edit a mesh's arrays and call Touch().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace qs {

struct Vertex {
  Vec3 position{0.0f};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0.0f};
  uint32_t color = 0xffffffffu;  // RGBA8, R in the low byte; multiplies the material colour
};

// Packs a colour in [0, 1] into a vertex colour.
uint32_t PackColor(const Vec4& c);
Vec4 UnpackColor(uint32_t c);

class Mesh {
 public:
  explicit Mesh(std::string name = "") : name(std::move(name)) {}
  ~Mesh();
  Mesh(const Mesh&) = delete;
  Mesh& operator=(const Mesh&) = delete;

  std::string name;
  std::vector<Vertex> vertices;
  std::vector<uint32_t> indices;

  // Recomputes the bounds and asks for a new GPU copy.
  void Touch();
  const Vec3& boundsMin() const { return min_; }
  const Vec3& boundsMax() const { return max_; }
  // Radius of the sphere around the bounds' centre that holds every vertex.
  float boundingRadius() const { return radius_; }
  Vec3 boundsCenter() const { return (min_ + max_) * 0.5f; }
  uint64_t version() const { return version_; }
  size_t triangleCount() const { return indices.size() / 3; }

  // Appends another mesh moved by m (normals by m's rotation part), tinted by color.
  void Append(const Mesh& other, const Mat4& m = Mat4(1.0f), uint32_t color = 0xffffffffu);

  // GPU objects owned by the renderer's device; opaque here.
  struct Gpu {
    uint32_t vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
  };
  mutable Gpu gpu;
  // Set by the GL device while a context exists, so a mesh freed then frees its GPU copy.
  static inline void (*releaseGpu)(Gpu&) = nullptr;

 private:
  Vec3 min_{0.0f}, max_{0.0f};
  float radius_ = 0.0f;
  uint64_t version_ = 0;
};

// Where each face of a box takes its texture from: a rectangle (u0, v0, u1, v1) per face, in
// the order +X, -X, +Y, -Y, +Z, -Z. u runs along the face's longer horizontal direction.
struct BoxUv {
  Vec4 face[6];
  static BoxUv Whole();
};

namespace meshes {
// Faces of a box, in BoxUv's order; leave out faces nobody can see (a stacked box's bottom).
enum BoxFaces : unsigned { kBoxAllFaces = 0x3f, kBoxNoBottom = 0x3f & ~(1u << 3) };
// Centred box of the given size.
std::shared_ptr<Mesh> Box(const Vec3& size, const BoxUv& uv = BoxUv::Whole(),
                          unsigned faces = kBoxAllFaces);
// Along Y, centred, with caps.
std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments = 24);
// Axle along X, centred: tyre tread and sidewalls in the tyre colour, a recessed rim with a hub
// in the rim colour.
std::shared_ptr<Mesh> Wheel(float radius, float width, float rimRadius, int segments = 24,
                            const Vec4& tyreColor = {0.08f, 0.08f, 0.09f, 1},
                            const Vec4& rimColor = {0.75f, 0.75f, 0.72f, 1});
// Hangs from the origin down -Y over length.
std::shared_ptr<Mesh> Rope(float length, float radius, int segments = 8);
// Points along +Z from the origin: a shaft and a head, thickness along Y.
std::shared_ptr<Mesh> Arrow(float length, float width, float thickness);
// Flat rectangle in the XZ plane facing up, uv repeating once per `tile` metres, cut into
// cells of at most `cell` metres (lighting and fog are worked out at the corners).
std::shared_ptr<Mesh> Plane(float sizeX, float sizeZ, float tile, float cell = 25.0f);
// The triangles of m in square tiles of the XZ plane (`tile` metres, by each triangle's centre),
// one mesh per tile that holds any, in a fixed order: a mesh much wider than a view can then be
// culled and shaded piece by piece. Every triangle lands in exactly one tile.
std::vector<std::shared_ptr<Mesh>> SplitIntoTiles(const Mesh& m, float tile);
}  // namespace meshes

}  // namespace qs
