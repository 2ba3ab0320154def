#include "engine/render/mesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <unordered_map>
#include <utility>

namespace qs {

uint32_t PackColor(const Vec4& c) {
  auto b = [](float v) { return uint32_t(std::lround(Clamp01(v) * 255.0f)); };
  return b(c.x) | (b(c.y) << 8) | (b(c.z) << 16) | (b(c.w) << 24);
}

Vec4 UnpackColor(uint32_t c) {
  return Vec4(float(c & 255), float((c >> 8) & 255), float((c >> 16) & 255), float(c >> 24)) /
         255.0f;
}

Mesh::~Mesh() {
  if (releaseGpu && gpu.vao) releaseGpu(gpu);
}

void Mesh::Touch() {
  // Unique across all meshes: a cache keyed by (address, version) cannot mistake a new mesh
  // made where a freed one lived for the old one.
  static uint64_t lastVersion = 0;
  version_ = ++lastVersion;
  if (vertices.empty()) {
    min_ = max_ = Vec3(0.0f);
    radius_ = 0.0f;
    return;
  }
  min_ = max_ = vertices[0].position;
  for (const Vertex& v : vertices) {
    min_ = glm::min(min_, v.position);
    max_ = glm::max(max_, v.position);
  }
  const Vec3 c = boundsCenter();
  float r2 = 0.0f;
  for (const Vertex& v : vertices) r2 = std::max(r2, glm::dot(v.position - c, v.position - c));
  radius_ = std::sqrt(r2);
}

void Mesh::Append(const Mesh& other, const Mat4& m, uint32_t color) {
  const uint32_t base = uint32_t(vertices.size());
  const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
  const Vec4 tint = UnpackColor(color);
  for (Vertex v : other.vertices) {
    v.position = Vec3(m * Vec4(v.position, 1.0f));
    v.normal = glm::normalize(nm * v.normal);
    v.color = PackColor(UnpackColor(v.color) * tint);
    vertices.push_back(v);
  }
  for (uint32_t i : other.indices) indices.push_back(base + i);
  Touch();
}

BoxUv BoxUv::Whole() {
  BoxUv b;
  for (Vec4& f : b.face) f = Vec4(0, 0, 1, 1);
  return b;
}

namespace meshes {
namespace {

// Adds a quad a-b-c-d (counter-clockwise seen from outside) with uvs at its corners.
void Quad(Mesh& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Vec2& ta,
          const Vec2& tb, const Vec2& tc, const Vec2& td, uint32_t color = 0xffffffffu) {
  const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  const uint32_t base = uint32_t(m.vertices.size());
  m.vertices.push_back({a, n, ta, color});
  m.vertices.push_back({b, n, tb, color});
  m.vertices.push_back({c, n, tc, color});
  m.vertices.push_back({d, n, td, color});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

Vec2 Ring(float angle) {
  return Vec2(std::cos(angle), std::sin(angle));
}

// A band of quads around the X axis between two (x, radius) profile points; normals smooth
// around the axis, tilted by the profile's slope.
void Band(Mesh& m, int segments, float x0, float r0, float x1, float r1, float v0, float v1,
          uint32_t color) {
  const uint32_t base = uint32_t(m.vertices.size());
  const Vec2 slope = glm::normalize(Vec2(x1 - x0, r1 - r0));
  for (int i = 0; i <= segments; ++i) {
    const float a = 2.0f * kPi * float(i) / float(segments);
    const Vec2 yz = Ring(a);
    // Normal: perpendicular to the profile, pointing away from the axis for an outward band.
    const Vec3 n = glm::normalize(Vec3(-slope.y, slope.x * yz.x, slope.x * yz.y));
    const float u = float(i) / float(segments);
    m.vertices.push_back({Vec3(x0, r0 * yz.x, r0 * yz.y), n, Vec2(u, v0), color});
    m.vertices.push_back({Vec3(x1, r1 * yz.x, r1 * yz.y), n, Vec2(u, v1), color});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = base + uint32_t(2 * i), b = a + 1, c = a + 2, d = a + 3;
    // Orientation chosen so the face normal agrees with n (checked in the mesh tests).
    for (uint32_t k : {a, c, b, b, c, d}) m.indices.push_back(k);
  }
}

// A flat disc (or ring when inner > 0) at x facing +X (facing >0) or -X.
void Disc(Mesh& m, int segments, float x, float inner, float outer, float facing, uint32_t color) {
  const uint32_t base = uint32_t(m.vertices.size());
  const Vec3 n(facing > 0 ? 1.0f : -1.0f, 0, 0);
  for (int i = 0; i <= segments; ++i) {
    const Vec2 yz = Ring(2.0f * kPi * float(i) / float(segments));
    const Vec2 uvOut = Vec2(0.5f) + 0.5f * yz;
    const Vec2 uvIn = Vec2(0.5f) + 0.5f * yz * (outer > 0 ? inner / outer : 0.0f);
    m.vertices.push_back({Vec3(x, inner * yz.x, inner * yz.y), n, uvIn, color});
    m.vertices.push_back({Vec3(x, outer * yz.x, outer * yz.y), n, uvOut, color});
  }
  for (int i = 0; i < segments; ++i) {
    const uint32_t a = base + uint32_t(2 * i), b = a + 1, c = a + 2, d = a + 3;
    if (facing > 0)
      for (uint32_t k : {a, b, c, c, b, d}) m.indices.push_back(k);
    else
      for (uint32_t k : {a, c, b, c, d, b}) m.indices.push_back(k);
  }
}

// Rotation taking the X axis to the Y axis (for round shapes built around X).
Mat4 XToY() {
  return glm::mat4_cast(AngleAxis(90.0f, kForward));
}

}  // namespace

std::shared_ptr<Mesh> Box(const Vec3& size, const BoxUv& uv, unsigned faces) {
  auto m = std::make_shared<Mesh>("box");
  const Vec3 h = size * 0.5f;
  auto face = [&](int f, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    if (!(faces & (1u << f))) return;
    // Raw counter-clockwise corners appear clockwise in the left-handed world, so u runs from
    // the second corner to the first: text in a texture reads the right way round.
    const Vec4 r = uv.face[f];
    Quad(*m, a, b, c, d, {r.z, r.y}, {r.x, r.y}, {r.x, r.w}, {r.z, r.w});
  };
  // Each face: bottom-left, bottom-right, top-right, top-left as seen from outside, Y up (for
  // the top and bottom, +Z up as seen from above and below).
  face(0, {h.x, -h.y, h.z}, {h.x, -h.y, -h.z}, {h.x, h.y, -h.z}, {h.x, h.y, h.z});
  face(1, {-h.x, -h.y, -h.z}, {-h.x, -h.y, h.z}, {-h.x, h.y, h.z}, {-h.x, h.y, -h.z});
  face(2, {-h.x, h.y, -h.z}, {-h.x, h.y, h.z}, {h.x, h.y, h.z}, {h.x, h.y, -h.z});
  face(3, {-h.x, -h.y, h.z}, {-h.x, -h.y, -h.z}, {h.x, -h.y, -h.z}, {h.x, -h.y, h.z});
  face(4, {-h.x, -h.y, h.z}, {h.x, -h.y, h.z}, {h.x, h.y, h.z}, {-h.x, h.y, h.z});
  face(5, {h.x, -h.y, -h.z}, {-h.x, -h.y, -h.z}, {-h.x, h.y, -h.z}, {h.x, h.y, -h.z});
  m->Touch();
  return m;
}

std::shared_ptr<Mesh> Cylinder(float radius, float height, int segments) {
  Mesh around;
  const float hh = height * 0.5f;
  Band(around, segments, -hh, radius, hh, radius, 0.0f, 1.0f, 0xffffffffu);
  Disc(around, segments, hh, 0.0f, radius, 1.0f, 0xffffffffu);
  Disc(around, segments, -hh, 0.0f, radius, -1.0f, 0xffffffffu);
  around.Touch();
  auto m = std::make_shared<Mesh>("cylinder");
  m->Append(around, XToY());
  return m;
}

std::shared_ptr<Mesh> Wheel(float radius, float width, float rimRadius, int segments,
                            const Vec4& tyreColor, const Vec4& rimColor) {
  auto m = std::make_shared<Mesh>("wheel");
  const uint32_t tyre = PackColor(tyreColor), rim = PackColor(rimColor);
  const float hw = width * 0.5f;
  // Profile of the tyre: a slightly rounded tread, then the sidewalls down to the rim.
  const float shoulder = radius * 0.94f, edge = hw * 0.8f;
  Band(*m, segments, -edge, radius, edge, radius, 0.0f, 1.0f, tyre);
  Band(*m, segments, edge, radius, hw, shoulder, 0.0f, 1.0f, tyre);
  Band(*m, segments, -hw, shoulder, -edge, radius, 0.0f, 1.0f, tyre);
  Disc(*m, segments, hw, rimRadius, shoulder, 1.0f, tyre);
  Disc(*m, segments, -hw, rimRadius, shoulder, -1.0f, tyre);
  // The rim sits a little inside the sidewall, with a raised hub.
  const float dish = hw * 0.75f, hub = rimRadius * 0.35f;
  for (float side : {1.0f, -1.0f}) {
    Disc(*m, segments, side * dish, hub, rimRadius, side, rim);
    Disc(*m, segments, side * hw * 0.95f, 0.0f, hub, side, rim);
  }
  Band(*m, segments, -hw * 0.95f, hub, -dish, hub, 0.0f, 1.0f, rim);
  Band(*m, segments, dish, hub, hw * 0.95f, hub, 0.0f, 1.0f, rim);
  m->Touch();
  return m;
}

std::shared_ptr<Mesh> Rope(float length, float radius, int segments) {
  Mesh around;
  Band(around, segments, 0.0f, radius, length, radius, 0.0f, length, 0xffffffffu);
  around.Touch();
  auto m = std::make_shared<Mesh>("rope");
  // X axis to -Y: the rope starts at the origin and hangs down.
  m->Append(around, glm::mat4_cast(AngleAxis(-90.0f, kForward)));
  return m;
}

std::shared_ptr<Mesh> Arrow(float length, float width, float thickness) {
  auto m = std::make_shared<Mesh>("arrow");
  const float headLen = std::min(length * 0.45f, width * 1.2f);
  const float shaft = width * 0.45f, half = width * 0.5f, ty = thickness * 0.5f;
  // Outline in XZ, counter-clockwise seen from above in raw coordinates (X right, Z up).
  const std::vector<Vec2> outline = {{-shaft * 0.5f, 0.0f},
                                     {shaft * 0.5f, 0.0f},
                                     {shaft * 0.5f, length - headLen},
                                     {half, length - headLen},
                                     {0.0f, length},
                                     {-half, length - headLen},
                                     {-shaft * 0.5f, length - headLen}};
  auto P = [&](const Vec2& p, float y) { return Vec3(p.x, y, p.y); };
  // Top and bottom as fans over convex pieces: the shaft rectangle and the head triangle.
  auto cap = [&](float y, bool up) {
    auto tri = [&](Vec2 a, Vec2 b, Vec2 c) {
      const uint32_t base = uint32_t(m->vertices.size());
      const Vec3 n(0, up ? 1.0f : -1.0f, 0);
      for (Vec2 p : {a, b, c})
        m->vertices.push_back({P(p, y), n, Vec2(p.x / width + 0.5f, p.y / length)});
      if (up)
        for (uint32_t k : {0u, 2u, 1u}) m->indices.push_back(base + k);
      else
        for (uint32_t k : {0u, 1u, 2u}) m->indices.push_back(base + k);
    };
    tri(outline[0], outline[1], outline[2]);
    tri(outline[0], outline[2], outline[6]);
    tri(outline[3], outline[4], outline[5]);
  };
  cap(ty, true);
  cap(-ty, false);
  for (size_t i = 0; i < outline.size(); ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % outline.size()];
    Quad(*m, P(b, -ty), P(a, -ty), P(a, ty), P(b, ty), {0, 0}, {1, 0}, {1, 1}, {0, 1});
  }
  m->Touch();
  return m;
}

std::shared_ptr<Mesh> Plane(float sizeX, float sizeZ, float tile, float cell) {
  auto m = std::make_shared<Mesh>("plane");
  const int nx = std::max(1, int(std::ceil(sizeX / cell))),
            nz = std::max(1, int(std::ceil(sizeZ / cell)));
  for (int j = 0; j <= nz; ++j)
    for (int i = 0; i <= nx; ++i) {
      const float x = sizeX * (float(i) / float(nx) - 0.5f),
                  z = sizeZ * (float(j) / float(nz) - 0.5f);
      // u against x keeps the picture the right way round seen from above (see Box); a plane
      // one tile wide shows the tile's width exactly once.
      m->vertices.push_back(
          {{x, 0, z}, {0, 1, 0}, {(sizeX * 0.5f - x) / tile, (z + sizeZ * 0.5f) / tile}});
    }
  for (int j = 0; j < nz; ++j)
    for (int i = 0; i < nx; ++i) {
      const uint32_t a = uint32_t(j * (nx + 1) + i), b = a + uint32_t(nx + 1);
      // Corners a, b (toward +Z), b+1, a+1: counter-clockwise about +Y in raw coordinates.
      for (uint32_t k : {a, b, b + 1, a, b + 1, a + 1}) m->indices.push_back(k);
    }
  m->Touch();
  return m;
}

std::vector<std::shared_ptr<Mesh>> SplitIntoTiles(const Mesh& m, float tile) {
  std::vector<std::shared_ptr<Mesh>> out;
  if (!(tile > 0.0f)) return out;
  struct Piece {
    std::shared_ptr<Mesh> mesh;
    std::unordered_map<uint32_t, uint32_t> remap;  // index in m -> index in the piece
  };
  std::map<std::pair<int, int>, Piece> pieces;
  for (size_t t = 0; t + 2 < m.indices.size(); t += 3) {
    const uint32_t* tri = &m.indices[t];
    Vec3 c(0.0f);
    for (int k = 0; k < 3; ++k) c += m.vertices[tri[k]].position / 3.0f;
    const std::pair<int, int> key{int(std::floor(c.x / tile)), int(std::floor(c.z / tile))};
    Piece& p = pieces[key];
    if (!p.mesh)
      p.mesh = std::make_shared<Mesh>(m.name + " " + std::to_string(key.first) + "," +
                                      std::to_string(key.second));
    for (int k = 0; k < 3; ++k) {
      auto [it, added] = p.remap.try_emplace(tri[k], uint32_t(p.mesh->vertices.size()));
      if (added) p.mesh->vertices.push_back(m.vertices[tri[k]]);
      p.mesh->indices.push_back(it->second);
    }
  }
  for (auto& [key, p] : pieces) {
    p.mesh->Touch();
    out.push_back(std::move(p.mesh));
  }
  return out;
}

}  // namespace meshes
}  // namespace qs
