// How the ground is laid: one concrete plane covers the land, cut back wherever a water area
// borders it, so that the quay ends in a wall over the harbour; the surfaces lie on it a few
// millimetres apart in height (lanes over pads over the ground), so none of them flickers where
// they overlap. Light masts stand a step outside the lanes' long edges, wherever that spot is
// free of every surface, stack area, crane path and water.
#include "game/scenes/yard_scenery.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/render/material.h"
#include "engine/render/mesh.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_world.h"
#include "engine/render/texture.h"
#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_models.h"

namespace qs {
namespace {

constexpr float kHalfBox = BoxMeasures::kHalfHeight;

std::shared_ptr<Material> Textured(const char* name, std::shared_ptr<Texture> tex,
                                   const Vec4& tint = Vec4(1.0f), float specular = 0.06f) {
  auto m = std::make_shared<Material>(name, tint);
  m->mainTexture = std::move(tex);
  m->specular = specular;
  return m;
}

// A flat rectangle on the XZ plane, axis-aligned.
struct Rect {
  float x0, z0, x1, z1;
  bool Contains(float x, float z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  void Grow(float d) { x0 -= d, z0 -= d, x1 += d, z1 += d; }
  void Add(const Rect& o) {
    x0 = std::min(x0, o.x0), z0 = std::min(z0, o.z0), x1 = std::max(x1, o.x1);
    z1 = std::max(z1, o.z1);
  }
};

// A box area's footprint: its centre, its two half sizes and its yaw.
// Half the RTG crane's span over its legs' outer faces (23.47 m between leg centres, legs 2 m).
constexpr float kRtgHalfSpan = 12.8f;

struct Footprint {
  Vec2 centre, half;
  float yaw;
  bool Contains(const Vec2& p, float margin = 0.0f) const {
    const float c = std::cos(yaw * kDeg2Rad), s = std::sin(yaw * kDeg2Rad);
    const Vec2 d = p - centre;
    // Into the area's own axes: a positive yaw turns its +Z toward +X.
    const float lx = d.x * c - d.y * s, lz = d.x * s + d.y * c;
    return std::fabs(lx) <= half.x + margin && std::fabs(lz) <= half.y + margin;
  }
  Rect Bounds() const {
    const float c = std::fabs(std::cos(yaw * kDeg2Rad)), s = std::fabs(std::sin(yaw * kDeg2Rad));
    const float ex = half.x * c + half.y * s, ez = half.x * s + half.y * c;
    return {centre.x - ex, centre.y - ez, centre.x + ex, centre.y + ez};
  }
};

Footprint Of(const BoxArea& a) {
  return {Vec2(a.pose.position.x, a.pose.position.z), Vec2(a.size.x, a.size.z) * 0.5f,
          a.pose.euler.y};
}

// A prism standing on an outline (x, z) from y0 to y1, with its top; its sides face outward
// whichever way the outline runs.
std::shared_ptr<Mesh> Prism(const std::vector<Vec2>& outline, float y0, float y1,
                            uint32_t sideColour, uint32_t topColour) {
  auto m = std::make_shared<Mesh>("prism");
  Vec2 mid(0.0f);
  for (const Vec2& p : outline) mid += p;
  mid /= float(outline.size());
  auto tri = [&](Vec3 a, Vec3 b, Vec3 c, const Vec3& n, uint32_t col) {
    if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(b, c);
    const uint32_t base = uint32_t(m->vertices.size());
    for (const Vec3& p : {a, b, c}) {
      Vertex v;
      v.position = p;
      v.normal = n;
      v.uv = Vec2(p.x, p.z) * 0.1f;
      v.color = col;
      m->vertices.push_back(v);
    }
    m->indices.insert(m->indices.end(), {base, base + 1, base + 2});
  };
  const size_t n = outline.size();
  for (size_t i = 0; i < n; ++i) {
    const Vec2 a = outline[i], b = outline[(i + 1) % n];
    Vec2 e = b - a;
    Vec3 nrm = glm::normalize(Vec3(e.y, 0, -e.x));
    if (glm::dot(Vec2(nrm.x, nrm.z), (a + b) * 0.5f - mid) < 0) nrm = -nrm;
    tri({a.x, y0, a.y}, {b.x, y0, b.y}, {b.x, y1, b.y}, nrm, sideColour);
    tri({a.x, y0, a.y}, {b.x, y1, b.y}, {a.x, y1, a.y}, nrm, sideColour);
    tri({mid.x, y1, mid.y}, {a.x, y1, a.y}, {b.x, y1, b.y}, kUp, topColour);
  }
  m->Touch();
  return m;
}

class SceneryBuilder {
 public:
  SceneryBuilder(Scene& scene, const YardData& yard)
      : scene_(scene), yard_(yard), k_(scene, scratch_), g_(yard.groundY) {
    root_ = scene.CreateObject("YardScenery");
    scratch_.root = root_;
  }

  SceneObject* Build() {
    RenderSettings& rs = scene_.system<RenderWorld>().settings;
    rs.groundHeight = g_;
    rs.shadowDistance = 150.0f;
    Ground();
    Surfaces();
    Masts();
    Ship();
    Train();
    return root_;
  }

 private:
  SceneObject* Plane(const char* name, const BoxArea& a, float lift, float tile,
                     const std::shared_ptr<Material>& mat) {
    // The plane's length runs along its local Z, which suits the lane texture's lines.
    float w = a.size.x, l = a.size.z, yaw = a.pose.euler.y;
    if (w > l) std::swap(w, l), yaw += 90.0f;
    SceneObject* o = k_.Empty(name, root_, {a.pose.position.x, g_ + lift, a.pose.position.z},
                              AngleAxis(yaw, kUp));
    auto* r = o->AddComponent<MeshRenderer>(meshes::Plane(w, l, tile > 0 ? tile : w, 25.0f), mat);
    r->castShadows = false;
    return o;
  }

  // The land: everything the yard holds, widened to the horizon, cut back at the water.
  void Ground() {
    Rect land{-100, -100, 100, 100};
    bool any = false;
    auto add = [&](const Rect& r) {
      if (!any) land = r, any = true;
      land.Add(r);
    };
    for (const SurfaceData& s : yard_.surfaces)
      if (s.kind != "water") add(Of(s.area).Bounds());
    if (yard_.outOfArea.size.x > 1.0f) add(Of(yard_.outOfArea).Bounds());
    for (const auto& [name, pose] : yard_.corners)
      add({pose.position.x - 20, pose.position.z - 20, pose.position.x + 20, pose.position.z + 20});
    land.Grow(300.0f);
    // Each water area takes the land back to its near edge on the side it lies.
    std::vector<std::pair<Rect, int>> quays;  // the cut, and which side: 0 +X, 1 -X, 2 +Z, 3 -Z
    for (const SurfaceData& s : yard_.surfaces) {
      if (s.kind != "water") continue;
      // The water's height is the area's, when it lies under the ground.
      if (s.area.pose.position.y < g_ - 0.1f) waterY_ = s.area.pose.position.y;
      const Rect w = Of(s.area).Bounds();
      const float cx = (w.x0 + w.x1) * 0.5f, cz = (w.z0 + w.z1) * 0.5f;
      const bool alongZ = (w.z1 - w.z0) >= (w.x1 - w.x0);
      int side;
      if (alongZ) {
        side = cx > (land.x0 + land.x1) * 0.5f ? 0 : 1;
        if (side == 0)
          land.x1 = std::min(land.x1, w.x0);
        else
          land.x0 = std::max(land.x0, w.x1);
      } else {
        side = cz > (land.z0 + land.z1) * 0.5f ? 2 : 3;
        if (side == 2)
          land.z1 = std::min(land.z1, w.z0);
        else
          land.z0 = std::max(land.z0, w.z1);
      }
      quays.push_back({w, side});
    }
    land_ = land;
    auto floor = Textured("ground", textures::Concrete(), {0.86f, 0.85f, 0.82f, 1});
    SceneObject* ground =
        k_.Empty("Ground", root_, {(land.x0 + land.x1) * 0.5f, g_, (land.z0 + land.z1) * 0.5f});
    ground
        ->AddComponent<MeshRenderer>(
            meshes::Plane(land.x1 - land.x0, land.z1 - land.z0, 16.0f, 40.0f), floor)
        ->castShadows = false;

    // The harbour: water out to the horizon beyond each cut, the quay wall and kerb along it.
    auto sea = Textured("water", textures::Water(), Vec4(1.0f), 0.9f);
    sea->shininess = 80.0f;
    auto wall = k_.Paint({0.50f, 0.49f, 0.46f}, 0.05f);
    auto kerb = k_.Paint({0.92f, 0.78f, 0.12f}, 0.2f);
    for (const auto& [w, side] : quays) {
      const bool x = side < 2;
      const float edge = side == 0 ? land.x1 : side == 1 ? land.x0 : side == 2 ? land.z1 : land.z0;
      const float sign = (side == 0 || side == 2) ? 1.0f : -1.0f;
      const float spanLen = x ? land.z1 - land.z0 : land.x1 - land.x0;
      const float spanMid = x ? (land.z0 + land.z1) * 0.5f : (land.x0 + land.x1) * 0.5f;
      const float reach = 2500.0f;  // out to the horizon
      const Vec3 waterAt = x ? Vec3(edge + sign * reach * 0.5f, waterY_, spanMid)
                             : Vec3(spanMid, waterY_, edge + sign * reach * 0.5f);
      k_.Empty("Water", root_, waterAt)
          ->AddComponent<MeshRenderer>(x ? meshes::Plane(reach, spanLen + 2 * reach, 24.0f, 80.0f)
                                         : meshes::Plane(spanLen + 2 * reach, reach, 24.0f, 80.0f),
                                       sea)
          ->castShadows = false;
      const float depth = g_ - waterY_ + 1.0f;
      const Vec3 wallSize = x ? Vec3(1.0f, depth, spanLen) : Vec3(spanLen, depth, 1.0f);
      const Vec3 wallAt = x ? Vec3(edge - sign * 0.5f, g_ - depth * 0.5f, spanMid)
                            : Vec3(spanMid, g_ - depth * 0.5f, edge - sign * 0.5f);
      k_.Box("QuayWall", root_, wallAt, wallSize, wall);
      const Vec3 kerbSize = x ? Vec3(0.3f, 0.25f, spanLen) : Vec3(spanLen, 0.25f, 0.3f);
      const Vec3 kerbAt = x ? Vec3(edge - sign * 0.15f, g_ + 0.125f, spanMid)
                            : Vec3(spanMid, g_ + 0.125f, edge - sign * 0.15f);
      k_.Box("QuayKerb", root_, kerbAt, kerbSize, kerb);
      // Bollards along the yard's own stretch of quay.
      const float from = x ? std::max(land.z0, w.z0) : std::max(land.x0, w.x0);
      const float to = x ? std::min(land.z1, w.z1) : std::min(land.x1, w.x1);
      for (float t = from + 12.0f; t < to - 5.0f; t += 25.0f) {
        const Vec3 at =
            x ? Vec3(edge - sign * 0.8f, g_ + 0.4f, t) : Vec3(t, g_ + 0.4f, edge - sign * 0.8f);
        k_.Cylinder("Bollard", root_, at, 0.3f, 0.8f, k_.dark);
      }
    }
  }

  void Surfaces() {
    auto asphalt = Textured("lane", textures::Asphalt(), Vec4(1.0f), 0.08f);
    auto pad = Textured("pad", textures::Concrete(7), {0.78f, 0.78f, 0.76f, 1});
    auto quay = Textured("quay", textures::Concrete(9), {0.95f, 0.94f, 0.90f, 1});
    // Heights over the ground, centimetres apart so that overlapping surfaces never flicker even
    // seen from far off (the depth buffer resolves a few centimetres at 600 m): a pad that covers
    // a whole part of the yard lies lowest, the pads on it next, the quay over those, the lanes
    // on top, each crossing lane a little above the one before.
    int lane = 0;
    for (const SurfaceData& s : yard_.surfaces) {
      if (s.kind == "lane") {
        Plane("Lane", s.area, 0.09f + 0.01f * float(lane++ % 5), 0.0f, asphalt);
      } else if (s.kind == "pad") {
        const bool wide = s.area.size.x * s.area.size.z > 20000.0f;
        Plane("Pad", s.area, wide ? 0.02f : 0.04f, 12.0f, pad);
      } else if (s.kind == "quay") {
        // The narrow edge strip lies on the quay it borders.
        const bool strip = std::min(s.area.size.x, s.area.size.z) < 2.0f;
        Plane("Quay", s.area, strip ? 0.07f : 0.06f, 10.0f, quay);
      } else if (s.kind == "rail") {
        CraneRails(s.area);
      } else if (s.kind == "track") {
        // Under the train, its rails stand where the wagons' wheels do.
        const Pose* train = yard_.corner("containerTrain");
        const bool carries =
            train && Of(s.area).Contains(Vec2(train->position.x, train->position.z));
        Railway(s.area, carries
                            ? train->position.y - kHalfBox - SceneryMeasures::kWagonDeckAboveRail
                            : g_ + 0.15f);
      }
    }
  }

  // Crane rails: steel on a concrete beam along the area's length; one rail down a narrow area,
  // one at each long edge of a wide one.
  void CraneRails(const BoxArea& a) {
    float w = a.size.x, l = a.size.z, yaw = a.pose.euler.y;
    if (w > l) std::swap(w, l), yaw += 90.0f;
    SceneObject* o = k_.Empty("CraneRails", root_, {a.pose.position.x, g_, a.pose.position.z},
                              AngleAxis(yaw, kUp));
    auto beam = k_.Paint({0.40f, 0.40f, 0.39f}, 0.05f);
    std::vector<float> xs =
        w < 2.0f ? std::vector<float>{0.0f} : std::vector<float>{-w * 0.5f + 0.5f, w * 0.5f - 0.5f};
    for (float x : xs) {
      // Set in the quay: the beam's top between the quay's and the lanes', the rail's over both.
      k_.Box("RailBeam", o, {x, 0.04f, 0}, {0.9f, 0.07f, l}, beam);
      k_.Box("Rail", o, {x, 0.11f, 0}, {0.15f, 0.1f, l}, k_.steel);
    }
  }

  // A standard-gauge railway along an area's length: ballast, sleepers (one merged mesh) and
  // two rails whose top is at `railTop`.
  void Railway(const BoxArea& a, float railTop) {
    float w = a.size.x, l = a.size.z, yaw = a.pose.euler.y;
    if (w > l) std::swap(w, l), yaw += 90.0f;
    SceneObject* o =
        k_.Empty("Railway", root_, {a.pose.position.x, 0, a.pose.position.z}, AngleAxis(yaw, kUp));
    // Rails laid flush with the yard are set in a concrete bed, only their heads showing (over
    // the pads, as the lanes are).
    if (railTop < g_ + 0.2f) {
      k_.Box("TrackBed", o, {0, g_ + 0.045f, 0}, {std::max(w, 3.2f), 0.01f, l},
             k_.Paint({0.36f, 0.36f, 0.35f}, 0.02f));
      for (float x : {-0.7175f, 0.7175f})
        k_.Box("Rail", o, {x, std::max(railTop, g_ + 0.07f) - 0.015f, 0}, {0.08f, 0.03f, l},
               k_.steel);
      return;
    }
    const float sleeperTop = railTop - 0.16f;
    const float ballastTop = std::max(g_ + 0.02f, sleeperTop - 0.12f);
    k_.Box("Ballast", o, {0, (g_ + ballastTop) * 0.5f, 0},
           {std::max(w, 3.6f), std::max(ballastTop - g_, 0.04f), l},
           k_.Paint({0.45f, 0.42f, 0.38f}, 0.02f));
    auto sleepers = std::make_shared<Mesh>("sleepers");
    std::shared_ptr<Mesh> one = meshes::Box({2.6f, 0.2f, 0.26f});
    const uint32_t wood = PackColor({0.30f, 0.27f, 0.24f, 1});
    for (float z = -l * 0.5f + 0.3f; z < l * 0.5f; z += 0.65f)
      sleepers->Append(*one, glm::translate(Mat4(1.0f), Vec3(0, sleeperTop - 0.1f, z)), wood);
    sleepers->Touch();
    k_.Empty("Sleepers", o, Vec3(0.0f))
        ->AddComponent<MeshRenderer>(sleepers, k_.Paint({1, 1, 1}, 0.02f))
        ->castShadows = false;
    for (float x : {-0.7175f, 0.7175f})
      k_.Box("Rail", o, {x, railTop - 0.08f, 0}, {0.08f, 0.16f, l}, k_.steel);
  }

  bool Free(const Vec2& p) const {
    if (!land_.Contains(p.x, p.y)) return false;
    // Pads are only the ground's cover; stack areas are tested below.
    for (const SurfaceData& s : yard_.surfaces)
      if (s.kind != "pad" && Of(s.area).Contains(p, 1.0f)) return false;
    for (const YardArea& a : yard_.areas) {
      // The RTG's wheel lanes and legs run well outside its block.
      const float margin = a.name == "rtgBlock" ? 9.0f : 3.0f;
      for (const std::string& c : a.corners) {
        const Pose* pose = yard_.corner(c);
        if (!pose) continue;
        const float along = float(a.l - 1) * a.z + float(a.splitCount) * a.splitDistance;
        const float across = float(a.w - 1) * a.x;
        const float yaw = pose->euler.y;
        const float cs = std::cos(yaw * kDeg2Rad), sn = std::sin(yaw * kDeg2Rad);
        // The block's middle, from its first stack along its own axes.
        const Vec2 mid =
            Vec2(pose->position.x, pose->position.z) +
            Vec2(across * 0.5f * cs + along * 0.5f * sn, -across * 0.5f * sn + along * 0.5f * cs);
        const Footprint f{mid, Vec2(across * 0.5f + 1.3f, along * 0.5f + 6.4f), yaw};
        if (f.Contains(p, margin)) return false;
        if (a.name == "rtgBlock") {
          // The RTG crane drives the block's length with its legs outside the stacks and the
          // truck lane: keep clear the whole corridor its legs and girders sweep, centred on
          // the crane's own line (its root). The stack builder lays a block's rows along world
          // Z whatever its corner box's yaw, and so the crane drives.
          const Vec3& r = yard_.machines[size_t(kRtgCrane)].start.position;
          const Footprint sweep{Vec2(r.x, pose->position.z + along * 0.5f),
                                Vec2(kRtgHalfSpan, along * 0.5f + 6.4f), 0.0f};
          if (sweep.Contains(p, 3.0f)) return false;
        }
      }
    }
    for (int i = 0; i < kVehicleCount; ++i) {
      const Vec3& s = yard_.machines[size_t(i)].start.position;
      // The portal crane's jib sweeps 33 m round it, low enough to meet a mast.
      const float clear = i == kPortalCrane ? 36.0f : i == kShipCrane ? 30.0f : 8.0f;
      if (glm::length(Vec2(s.x, s.z) - p) < clear) return false;
    }
    return true;
  }

  void Masts() {
    const float height = 25.0f, every = 75.0f, out = 2.0f;
    auto grey = k_.Paint({0.62f, 0.63f, 0.65f}, 0.4f);
    std::vector<Vec2> placed;
    for (const SurfaceData& s : yard_.surfaces) {
      if (s.kind != "lane") continue;
      const Footprint f = Of(s.area);
      const bool alongZ = f.half.y >= f.half.x;
      const float len = 2 * (alongZ ? f.half.y : f.half.x);
      const float side = (alongZ ? f.half.x : f.half.y) + out;
      const float cs = std::cos(f.yaw * kDeg2Rad), sn = std::sin(f.yaw * kDeg2Rad);
      for (float t = -len * 0.5f + every * 0.5f; t <= len * 0.5f; t += every)
        for (float sgn : {-1.0f, 1.0f}) {
          const Vec2 local = alongZ ? Vec2(sgn * side, t) : Vec2(t, sgn * side);
          const Vec2 p = f.centre + Vec2(local.x * cs + local.y * sn, -local.x * sn + local.y * cs);
          if (!Free(p)) continue;
          bool near = false;
          for (const Vec2& q : placed) near |= glm::length(q - p) < every * 0.6f;
          if (near) continue;
          placed.push_back(p);
          SceneObject* mast =
              k_.Cylinder("LightMast", root_, {p.x, g_ + height * 0.5f, p.y}, 0.3f, height, grey);
          mast->AddComponent<BoxCollider>(Vec3(0.6f, height, 0.6f), Vec3(0.0f), false);
          k_.Box("MastHead", mast, {0, height * 0.5f + 0.2f, 0}, {3.2f, 0.3f, 1.2f}, grey);
          for (float lx : {-1.1f, -0.37f, 0.37f, 1.1f})
            k_.Box("Lamp", mast, {lx, height * 0.5f - 0.05f, 0.3f}, {0.6f, 0.2f, 0.5f}, k_.lamp);
        }
    }
  }

  // The container ship: hull, hatch covers under the nine bays, lashing bridges between them,
  // the accommodation and bridge at the stern (-Z), the forecastle at the bow.
  void Ship() {
    const Pose* c = yard_.corner("containerShip");
    if (!c) return;
    const YardArea* area = yard_.area("ship");
    const int cols = area ? area->w : 15, rows = area ? area->l : 9;
    const float dx = area ? area->x : 2.53f, dz = area ? area->z : 12.77f;
    // The stack builder lays the bays' columns along world X and its rows along world Z
    // whatever the corner box's own yaw (in the yard file a quarter turn, so that the box lies
    // along Z): the ship, built across x and along z, stands square to the world.
    SceneObject* ship = k_.Empty("Ship", root_, c->position);
    const float hatchTop = -kHalfBox;  // tier 0 stands on the hatch covers
    const float x0 = -SceneryMeasures::kShipSideMargin;
    const float x1 = float(cols - 1) * dx + SceneryMeasures::kShipSideMargin;
    const float z0 = -dz * 0.5f - 1.0f, z1 = float(rows - 1) * dz + dz * 0.5f + 1.0f;
    const float beam = x1 - x0, xm = (x0 + x1) * 0.5f;
    const float waterY = waterY_ - c->position.y;
    const float deck = hatchTop - 1.4f;  // main deck under the hatch coamings
    // A "hull" area gives the ship's ends; without one it has a stern and a bow of its own.
    float sternLen = 26.0f, bowLen = 34.0f;
    for (const SurfaceData& s : yard_.surfaces)
      if (s.kind == "hull") {
        const Rect h = Of(s.area).Bounds();
        sternLen = std::max(12.0f, z0 - (h.z0 - c->position.z));
        bowLen = std::max(10.0f, (h.z1 - c->position.z) - z1);
      }
    const float zs = z0 - sternLen, zb = z1 + bowLen;
    // Hull outline: a square stern, the parallel body, the bow narrowing to its stem.
    std::vector<Vec2> hull = {{x0 + 2.0f, zs},
                              {x1 - 2.0f, zs},
                              {x1, zs + 8.0f},
                              {x1, z1},
                              {x1 - beam * 0.12f, z1 + bowLen * 0.55f},
                              {xm + 1.2f, zb},
                              {xm - 1.2f, zb},
                              {x0 + beam * 0.12f, z1 + bowLen * 0.55f},
                              {x0, z1},
                              {x0, zs + 8.0f}};
    const uint32_t hullCol = PackColor({0.13f, 0.17f, 0.26f, 1});
    const uint32_t deckCol = PackColor({0.36f, 0.40f, 0.36f, 1});
    auto white = k_.Paint({1, 1, 1}, 0.2f);
    k_.Empty("Hull", ship, Vec3(0.0f))
        ->AddComponent<MeshRenderer>(Prism(hull, waterY - 1.5f, deck, hullCol, deckCol), white);
    // A red boot-top band just over the water.
    k_.Empty("BootTop", ship, Vec3(0.0f))
        ->AddComponent<MeshRenderer>(
            Prism(hull, waterY - 0.2f, waterY + 0.6f, PackColor({0.62f, 0.12f, 0.10f, 1}),
                  PackColor({0.62f, 0.12f, 0.10f, 1})),
            white);

    // Hatch covers, one per bay, a hand's breadth short of the next.
    auto cover = k_.Paint({0.24f, 0.36f, 0.30f}, 0.15f);
    auto lashing = k_.Paint({0.85f, 0.85f, 0.80f}, 0.2f);
    const float coverW = float(cols - 1) * dx + 2.6f;
    for (int r = 0; r < rows; ++r) {
      const float z = float(r) * dz;
      k_.Box("HatchCover", ship, {xm, hatchTop - 0.3f, z}, {coverW, 0.6f, dz - 0.7f}, cover);
      k_.Box("Coaming", ship, {xm, (deck + hatchTop - 0.6f) * 0.5f, z},
             {coverW - 0.6f, hatchTop - 0.6f - deck, dz - 1.2f}, cover);
      if (r + 1 < rows)
        k_.Box("LashingBridge", ship, {xm, hatchTop + 1.0f, z + dz * 0.5f},
               {beam - 1.0f, 2.0f, 0.3f}, lashing);
    }
    // One solid under all the hatch covers: a box set down on the ship rests on it.
    SceneObject* solid = k_.Empty("ShipDeckSolid", ship, {xm, hatchTop - 1.0f, (z0 + z1) * 0.5f});
    solid->AddComponent<BoxCollider>(Vec3(beam, 2.0f, z1 - z0), Vec3(0.0f), false);

    // Accommodation at the stern with the bridge on top (its front orange, so the crane
    // drivers see it), and the funnel behind.
    const float houseFront = z0 - 1.5f, houseLen = 12.0f, houseH = 20.0f;
    SceneObject* house =
        k_.Box("Accommodation", ship, {xm, deck + houseH * 0.5f, houseFront - houseLen * 0.5f},
               {beam - 8.0f, houseH, houseLen}, k_.Paint({0.93f, 0.93f, 0.90f}, 0.2f));
    house->AddComponent<BoxCollider>(Vec3(beam - 8.0f, houseH, houseLen), Vec3(0.0f), false);
    k_.Box("BridgeDeck", ship, {xm, deck + houseH + 1.6f, houseFront - 3.0f}, {beam, 3.2f, 6.0f},
           k_.Paint({0.95f, 0.52f, 0.12f}, 0.25f));
    k_.Box("BridgeWindows", ship, {xm, deck + houseH + 1.9f, houseFront + 0.02f},
           {beam - 2.0f, 1.2f, 0.1f}, k_.glass);
    const float funnelZ = std::max(houseFront - houseLen - 3.0f, zs + 3.0f);
    k_.Box("Funnel", ship, {xm, deck + houseH + 3.0f, funnelZ}, {5.0f, 9.0f, 4.0f},
           k_.Paint({0.15f, 0.15f, 0.17f}, 0.2f));
    k_.Box("Forecastle", ship, {xm, deck + 1.6f, z1 + bowLen * 0.3f},
           {beam * 0.85f, 3.2f, bowLen * 0.45f}, k_.Paint({0.36f, 0.40f, 0.36f}, 0.1f));
  }

  // The train: flat wagons along +Z from the corner, each one merged mesh, on their railway.
  void Train() {
    const Pose* c = yard_.corner("containerTrain");
    if (!c) return;
    const YardArea* area = yard_.area("train");
    const int wagons = area && area->l > 1 ? area->l : SceneryMeasures::kWagons;
    const float pitch = area && area->l > 1 ? area->z : SceneryMeasures::kWagonPitch;
    const float deckTop = -kHalfBox;
    const float railTop = deckTop - SceneryMeasures::kWagonDeckAboveRail;
    // A box's length runs along its own x, so the corner's yaw is the track's plus 90: the
    // wagons, built along the train's own z, take the track's direction.
    SceneObject* train = k_.Empty("Train", root_, c->position, AngleAxis(c->euler.y - 90.0f, kUp));

    auto wagon = std::make_shared<Mesh>("wagon");
    auto box = [&](const Vec3& at, const Vec3& size, const Vec4& col) {
      wagon->Append(*meshes::Box(size), glm::translate(Mat4(1.0f), at), PackColor(col));
    };
    const Vec4 frame{0.28f, 0.20f, 0.16f, 1}, bogie{0.12f, 0.12f, 0.13f, 1},
        steel{0.55f, 0.55f, 0.55f, 1}, yellow{0.92f, 0.76f, 0.12f, 1};
    const float frameLen = pitch - 1.2f;  // buffers make up the rest: the wagons meet
    box({0, deckTop - 0.2f, 0}, {2.9f, 0.4f, frameLen}, frame);
    box({0, deckTop - 0.55f, 0}, {0.5f, 0.4f, frameLen - 1.0f}, frame);
    for (float sz : {-1.0f, 1.0f}) {
      for (float sx : {-1.0f, 1.0f})
        box({sx * 0.87f, deckTop - 0.55f, sz * (frameLen * 0.5f + 0.3f)}, {0.35f, 0.35f, 0.6f},
            steel);
      // Container pins at a 40 ft box's corners.
      for (float sx : {-1.0f, 1.0f})
        box({sx * 1.13f, deckTop + 0.05f, sz * 6.0f}, {0.2f, 0.1f, 0.2f}, yellow);
      const float bz = sz * (frameLen * 0.5f - 3.2f);
      box({0, railTop + 0.55f, bz}, {2.2f, 0.5f, 2.9f}, bogie);
      for (float wz : {-0.9f, 0.9f})
        for (float sx : {-0.72f, 0.72f})
          wagon->Append(*meshes::Cylinder(0.46f, 0.14f, 14),
                        glm::translate(Mat4(1.0f), Vec3(sx, railTop + 0.46f, bz + wz)) *
                            glm::mat4_cast(AngleAxis(90.0f, kForward)),
                        PackColor(bogie));
    }
    wagon->Touch();
    auto mat = k_.Paint({1, 1, 1}, 0.15f);
    for (int i = 0; i < wagons; ++i) {
      SceneObject* w = k_.Empty("Wagon" + std::to_string(i), train, {0, 0, float(i) * pitch});
      w->AddComponent<MeshRenderer>(wagon, mat);
      w->AddComponent<BoxCollider>(Vec3(2.9f, 0.4f, frameLen), Vec3(0, deckTop - 0.2f, 0), false);
    }
    // Its own stretch of railway, unless the yard lays a track under it.
    for (const SurfaceData& s : yard_.surfaces)
      if (s.kind == "track" && Of(s.area).Contains(Vec2(c->position.x, c->position.z))) return;
    const float len = float(wagons - 1) * pitch + 80.0f;
    BoxArea a;
    a.pose.position = c->position + Vec3(0, 0, float(wagons - 1) * pitch * 0.5f);
    a.pose.euler = c->euler - Vec3(0.0f, 90.0f, 0.0f);
    a.size = Vec3(3.6f, 0.0f, len);
    Railway(a, c->position.y + railTop);
  }

  Scene& scene_;
  const YardData& yard_;
  MachineModel scratch_;
  modelkit::Kit k_;
  float g_;
  float waterY_ = g_ - SceneryMeasures::kWaterBelowGround;
  SceneObject* root_ = nullptr;
  Rect land_{-1e9f, -1e9f, 1e9f, 1e9f};
};

}  // namespace

SceneObject* BuildYardScenery(Scene& scene, const YardData& yard) {
  SceneryBuilder b(scene, yard);
  return b.Build();
}

}  // namespace qs
