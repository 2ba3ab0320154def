// The skyline stands just past the land's far edge, where the fog has already taken most of
// its colour: from the yard it reads as hazy hills and a town rather than as geometry, and the
// sky meets it without a seam. Toward the harbour it sinks into the coast and leaves the open
// sea's horizon. The clouds are flat sheets seen from below, so they flatten toward the horizon
// as real cloud fields do.
#include "game/scenes/scenery_surroundings.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "game/scenes/scenery_textures.h"

namespace qs::scenery {
namespace {

// The skyline's look, metres.
struct SkylineLook {
  static constexpr float kBeyondLand = 40.0f;  // the hills' foot past the land's edge
  static constexpr float kHillLow = 14.0f, kHillHigh = 70.0f;
  static constexpr int kSegments = 180;
  static constexpr float kCoastFade = 220.0f;  // hills sink to nothing this near the water
  static constexpr int kBuildings = 70;
};

// The clouds: flat sheets overhead, this many, this high, within this far of the yard; and
// banks standing round the yard low over the skyline, where the fog leaves them pale but seen.
struct CloudLook {
  static constexpr int kSheets = 10;
  static constexpr float kLow = 230.0f, kHigh = 420.0f, kReach = 600.0f;
  static constexpr float kSmall = 160.0f, kLarge = 420.0f;
  static constexpr int kBanks = 14;
  static constexpr float kBankNear = 520.0f, kBankFar = 700.0f;
  static constexpr float kBankLow = 70.0f, kBankHigh = 170.0f;
  static constexpr float kBankSmall = 140.0f, kBankLarge = 300.0f;
};

struct Lcg {
  uint64_t s;
  float Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return float(uint32_t(s >> 40)) / float(1 << 24);
  }
  float Range(float a, float b) { return a + (b - a) * Next(); }
};

void AppendBox(Mesh& m, const Vec3& centre, const Vec3& size, const Vec4& colour, float yaw = 0) {
  m.Append(*meshes::Box(size),
           glm::translate(Mat4(1.0f), centre) * glm::mat4_cast(AngleAxis(yaw, kUp)),
           PackColor(colour));
}

void AppendCylinder(Mesh& m, const Vec3& centre, float r, float h, const Vec4& colour) {
  m.Append(*meshes::Cylinder(r, h, 12), glm::translate(Mat4(1.0f), centre), PackColor(colour));
}

// Where a ray from the land's middle leaves the land, and through which side (0 +X, 1 -X,
// 2 +Z, 3 -Z).
Vec2 Exit(const Rect& l, const Vec2& c, const Vec2& d, int* side) {
  float best = 1e9f;
  auto test = [&](float t, int s) {
    if (t > 0 && t < best) best = t, *side = s;
  };
  if (d.x > 1e-6f) test((l.x1 - c.x) / d.x, 0);
  if (d.x < -1e-6f) test((l.x0 - c.x) / d.x, 1);
  if (d.y > 1e-6f) test((l.z1 - c.y) / d.y, 2);
  if (d.y < -1e-6f) test((l.z0 - c.y) / d.y, 3);
  return c + d * best;
}

}  // namespace

void TextureDrift::Update() {
  auto* r = gameObject().GetComponent<MeshRenderer>();
  if (!r || !r->sharedMaterial) return;
  // The shared material: every renderer of this water moves together.
  r->sharedMaterial->setMainTextureOffset(OffsetAt(Time::time()));
}

Vec2 TextureDrift::OffsetAt(double seconds) const {
  auto wrap = [](double v) { return float(v - std::floor(v)); };
  return {wrap(double(velocity.x) * seconds), wrap(double(velocity.y) * seconds)};
}

std::shared_ptr<Mesh> BuildQuayEdge(const YardData& yard, const LandLayout& land, float g) {
  using Q = QuayMeasures;
  auto m = std::make_shared<Mesh>("quay edge");
  const Vec4 wall{0.52f, 0.51f, 0.48f, 1}, coping{0.66f, 0.65f, 0.61f, 1},
      yellow{0.93f, 0.76f, 0.12f, 1}, black{0.10f, 0.10f, 0.11f, 1}, rubber{0.07f, 0.07f, 0.08f, 1},
      iron{0.16f, 0.17f, 0.18f, 1}, algae{0.20f, 0.26f, 0.20f, 1};
  const Rect& l = land.land;
  for (const QuayEdge& q : land.quays) {
    const bool x = q.alongZ();
    const float spanLen = x ? l.z1 - l.z0 : l.x1 - l.x0;
    const float spanMid = x ? (l.z0 + l.z1) * 0.5f : (l.x0 + l.x1) * 0.5f;
    auto at = [&](float t, float inland, float y) {
      const Vec2 p = q.At(t, inland);
      return Vec3(p.x, y, p.y);
    };
    auto size = [&](float along, float across, float h) {
      return x ? Vec3(across, h, along) : Vec3(along, h, across);
    };
    const float depth = g - land.waterY + Q::kWallDepth;
    AppendBox(*m, at(spanMid, 0.5f, g - depth * 0.5f), size(spanLen, 1.0f, depth), wall);
    // A dark tide band on the wall's face just over the water.
    AppendBox(*m, at(spanMid, -0.01f, land.waterY + 0.35f), size(spanLen, 0.04f, 0.7f), algae);
    // The coping along the top, its face painted in warning stripes along the yard's stretch.
    AppendBox(*m, at(spanMid, Q::kCopingW * 0.5f, g + Q::kCopingH * 0.5f - 0.1f),
              size(spanLen, Q::kCopingW, Q::kCopingH), coping);
    int stripe = 0;
    for (float t = q.from; t < q.to; t += Q::kStripe, ++stripe)
      AppendBox(*m, at(t + Q::kStripe * 0.5f, -0.02f, g + Q::kCopingH * 0.5f - 0.1f),
                size(std::min(Q::kStripe, q.to - t), 0.04f, Q::kCopingH),
                stripe % 2 ? black : yellow);
  }
  for (const Vec2& p : BollardSpots(yard, land)) {
    AppendCylinder(*m, {p.x, g + Q::kBollardH * 0.5f, p.y}, Q::kBollardR, Q::kBollardH, iron);
    AppendCylinder(*m, {p.x, g + Q::kBollardH + 0.06f, p.y}, Q::kCapR, 0.12f, iron);
  }
  for (const auto& [p, side] : FenderSpots(land)) {
    const bool x = side < 2;
    const float s = (side == 0 || side == 2) ? 1.0f : -1.0f;
    const Vec3 c = x ? Vec3(p.x + s * Q::kFenderT * 0.5f, g - Q::kFenderH * 0.5f - 0.1f, p.y)
                     : Vec3(p.x, g - Q::kFenderH * 0.5f - 0.1f, p.y + s * Q::kFenderT * 0.5f);
    const Vec3 sz = x ? Vec3(Q::kFenderT, Q::kFenderH, Q::kFenderW)
                      : Vec3(Q::kFenderW, Q::kFenderH, Q::kFenderT);
    AppendBox(*m, c, sz, rubber);
  }
  m->Touch();
  return m;
}

std::shared_ptr<Mesh> BuildSkyline(const LandLayout& land, float g, uint32_t seed) {
  using S = SkylineLook;
  auto m = std::make_shared<Mesh>("skyline");
  const Rect& l = land.land;
  const Vec2 c((l.x0 + l.x1) * 0.5f, (l.z0 + l.z1) * 0.5f);
  auto isQuay = [&](int side) {
    for (const QuayEdge& q : land.quays)
      if (q.side == side) return true;
    return false;
  };
  // How far a point on the land's edge is from the nearest quay side.
  auto coastFade = [&](const Vec2& p) {
    float d = 1e9f;
    for (const QuayEdge& q : land.quays)
      d = std::min(d, std::fabs((q.alongZ() ? p.x : p.y) - q.edge));
    return std::clamp(d / S::kCoastFade, 0.0f, 1.0f);
  };
  const Vec4 hillFoot{0.30f, 0.36f, 0.30f, 1}, hillTop{0.40f, 0.46f, 0.40f, 1};
  std::vector<Vec3> feet, tops;
  std::vector<bool> keep;
  for (int i = 0; i <= S::kSegments; ++i) {
    const float a = 2.0f * kPi * float(i) / float(S::kSegments);
    const Vec2 d(std::cos(a), std::sin(a));
    int side = 0;
    const Vec2 e = Exit(l, c, d, &side);
    const Vec2 p = e + d * S::kBeyondLand;
    const float n = TileFbm(float(i) / 6.0f, 0.5f, S::kSegments / 6, 3, seed);
    const float fade = isQuay(side) ? 0.0f : coastFade(e);
    const float h = (S::kHillLow + (S::kHillHigh - S::kHillLow) * n) * fade;
    feet.push_back({p.x, g - 3.0f, p.y});
    tops.push_back({p.x, g + h, p.y});
    keep.push_back(h > 0.5f);
  }
  for (int i = 0; i < S::kSegments; ++i) {
    if (!keep[size_t(i)] && !keep[size_t(i + 1)]) continue;
    const uint32_t base = uint32_t(m->vertices.size());
    const Vec3 q[4] = {feet[size_t(i)], feet[size_t(i + 1)], tops[size_t(i + 1)], tops[size_t(i)]};
    const Vec3 mid = (q[0] + q[1]) * 0.5f;
    const Vec3 inward = glm::normalize(Vec3(c.x - mid.x, 0, c.y - mid.z));
    for (int k = 0; k < 4; ++k) {
      Vertex v;
      v.position = q[k];
      v.normal = glm::normalize(inward + Vec3(0, 0.6f, 0));
      v.color = PackColor(k < 2 ? hillFoot : hillTop);
      m->vertices.push_back(v);
    }
    // Faces the yard: the outward side is never seen.
    uint32_t a = base, b = base + 1, cc = base + 2;
    if (glm::dot(glm::cross(q[1] - q[0], q[2] - q[0]), inward) < 0) std::swap(b, cc);
    m->indices.insert(m->indices.end(), {a, b, cc});
    uint32_t a2 = base, b2 = base + 2, c2 = base + 3;
    if (glm::dot(glm::cross(q[2] - q[0], q[3] - q[0]), inward) < 0) std::swap(b2, c2);
    m->indices.insert(m->indices.end(), {a2, b2, c2});
  }
  // The town: blocks of flats, sheds and a few towers on the land sides, in front of the hills.
  Lcg rng{uint64_t(seed) * 2654435761ull + 17};
  const Vec4 tones[] = {{0.78f, 0.76f, 0.70f, 1},
                        {0.62f, 0.64f, 0.66f, 1},
                        {0.70f, 0.62f, 0.55f, 1},
                        {0.85f, 0.85f, 0.82f, 1},
                        {0.50f, 0.55f, 0.60f, 1}};
  for (int i = 0; i < S::kBuildings; ++i) {
    const float a = rng.Range(0.0f, 2.0f * kPi);
    const Vec2 d(std::cos(a), std::sin(a));
    int side = 0;
    const Vec2 e = Exit(l, c, d, &side);
    if (isQuay(side) || coastFade(e) < 0.6f) continue;
    const Vec2 p = e + d * rng.Range(8.0f, S::kBeyondLand - 12.0f);
    const bool tower = rng.Next() < 0.15f, shed = !tower && rng.Next() < 0.4f;
    const float w = tower ? rng.Range(12, 20) : shed ? rng.Range(40, 80) : rng.Range(16, 34);
    const float dd = tower ? w : shed ? rng.Range(25, 40) : rng.Range(12, 20);
    const float h = tower ? rng.Range(45, 90) : shed ? rng.Range(10, 18) : rng.Range(14, 36);
    const Vec4 tone = tones[size_t(rng.Next() * 4.999f)];
    const float yaw = std::atan2(d.x, d.y) / kDeg2Rad;
    AppendBox(*m, {p.x, g + h * 0.5f - 1.0f, p.y}, {w, h + 2.0f, dd}, tone, yaw);
  }
  m->Touch();
  return m;
}

std::shared_ptr<Mesh> BuildClouds(const LandLayout& land, float g, uint32_t seed) {
  using C = CloudLook;
  auto m = std::make_shared<Mesh>("clouds");
  const Rect& l = land.yard;
  const Vec2 c((l.x0 + l.x1) * 0.5f, (l.z0 + l.z1) * 0.5f);
  Lcg rng{uint64_t(seed) * 2654435761ull + 3};
  for (int i = 0; i < C::kSheets; ++i) {
    const float a = rng.Range(0.0f, 2.0f * kPi), r = C::kReach * std::sqrt(rng.Next());
    const Vec2 p = c + Vec2(std::cos(a), std::sin(a)) * r;
    const float y = g + rng.Range(C::kLow, C::kHigh);
    const float w = rng.Range(C::kSmall, C::kLarge), d = w * rng.Range(0.35f, 0.6f);
    const float yaw = rng.Range(0.0f, 2.0f * kPi);
    const Vec2 u(std::cos(yaw), std::sin(yaw)), v(-u.y, u.x);
    const uint32_t base = uint32_t(m->vertices.size());
    const Vec2 corners[4] = {
        p - u * (w * 0.5f) - v * (d * 0.5f), p + u * (w * 0.5f) - v * (d * 0.5f),
        p + u * (w * 0.5f) + v * (d * 0.5f), p - u * (w * 0.5f) + v * (d * 0.5f)};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k = 0; k < 4; ++k) {
      Vertex vx;
      vx.position = Vec3(corners[k].x, y, corners[k].y);
      vx.normal = Vec3(0, -1, 0);
      vx.uv = uvs[k];
      m->vertices.push_back(vx);
    }
    // Faces down: cross(b - a, c - a) along -Y.
    for (auto [i0, i1, i2] : {std::array<uint32_t, 3>{0, 1, 2}, std::array<uint32_t, 3>{0, 2, 3}}) {
      const Vec3 e1 = m->vertices[base + i1].position - m->vertices[base + i0].position;
      const Vec3 e2 = m->vertices[base + i2].position - m->vertices[base + i0].position;
      if (glm::cross(e1, e2).y > 0) std::swap(i1, i2);
      m->indices.insert(m->indices.end(), {base + i0, base + i1, base + i2});
    }
  }
  for (int i = 0; i < C::kBanks; ++i) {
    const float a = 2.0f * kPi * (float(i) + rng.Range(0.0f, 0.8f)) / float(C::kBanks);
    const Vec2 out(std::cos(a), std::sin(a));
    const Vec2 p = c + out * rng.Range(C::kBankNear, C::kBankFar);
    const float w = rng.Range(C::kBankSmall, C::kBankLarge), h = w * rng.Range(0.3f, 0.45f);
    const float y0 = g + rng.Range(C::kBankLow, C::kBankHigh);
    const Vec2 side(-out.y, out.x);
    const uint32_t base = uint32_t(m->vertices.size());
    const Vec3 q[4] = {{p.x - side.x * w * 0.5f, y0, p.y - side.y * w * 0.5f},
                       {p.x + side.x * w * 0.5f, y0, p.y + side.y * w * 0.5f},
                       {p.x + side.x * w * 0.5f, y0 + h, p.y + side.y * w * 0.5f},
                       {p.x - side.x * w * 0.5f, y0 + h, p.y - side.y * w * 0.5f}};
    const Vec2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    const Vec3 inward(-out.x, 0, -out.y);
    for (int k = 0; k < 4; ++k) {
      Vertex vx;
      vx.position = q[k];
      vx.normal = inward;
      vx.uv = uvs[k];
      m->vertices.push_back(vx);
    }
    // Faces the yard.
    for (auto [i0, i1, i2] : {std::array<uint32_t, 3>{0, 1, 2}, std::array<uint32_t, 3>{0, 2, 3}}) {
      if (glm::dot(glm::cross(q[i1] - q[i0], q[i2] - q[i0]), inward) < 0) std::swap(i1, i2);
      m->indices.insert(m->indices.end(), {base + i0, base + i1, base + i2});
    }
  }
  m->Touch();
  return m;
}

}  // namespace qs::scenery
