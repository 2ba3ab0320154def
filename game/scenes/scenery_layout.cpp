// How the land is found: everything the yard holds, widened to the horizon, then cut back at
// each water area on the side it lies, so the quay ends in a straight wall over the harbour.
// Masts stand a step outside the lanes' long edges wherever that spot is free of every
// surface, stack area, crane run and machine start.
#include "game/scenes/scenery_layout.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "game/levels/yard_data.h"
#include "game/vehicles/common/machine_models.h"

namespace qs::scenery {

void Rect::Grow(float d) {
  x0 -= d, z0 -= d, x1 += d, z1 += d;
}

void Rect::Add(const Rect& o) {
  x0 = std::min(x0, o.x0), z0 = std::min(z0, o.z0), x1 = std::max(x1, o.x1);
  z1 = std::max(z1, o.z1);
}

bool Footprint::Contains(const Vec2& p, float margin) const {
  const float c = std::cos(yaw * kDeg2Rad), s = std::sin(yaw * kDeg2Rad);
  const Vec2 d = p - centre;
  const float lx = d.x * c - d.y * s, lz = d.x * s + d.y * c;
  return std::fabs(lx) <= half.x + margin && std::fabs(lz) <= half.y + margin;
}

Rect Footprint::Bounds() const {
  const float c = std::fabs(std::cos(yaw * kDeg2Rad)), s = std::fabs(std::sin(yaw * kDeg2Rad));
  const float ex = half.x * c + half.y * s, ez = half.x * s + half.y * c;
  return {centre.x - ex, centre.y - ez, centre.x + ex, centre.y + ez};
}

Vec2 Footprint::Along() const {
  const float c = std::cos(yaw * kDeg2Rad), s = std::sin(yaw * kDeg2Rad);
  // The local +Z and +X axes in the world (the inverse of Contains' turn).
  const Vec2 z(s, c), x(c, -s);
  return half.y >= half.x ? z : x;
}

Vec2 Footprint::Across() const {
  const Vec2 a = Along();
  return {a.y, -a.x};
}

float Footprint::Length() const {
  return 2.0f * std::max(half.x, half.y);
}
float Footprint::Width() const {
  return 2.0f * std::min(half.x, half.y);
}

Footprint Of(const BoxArea& a) {
  return {Vec2(a.pose.position.x, a.pose.position.z), Vec2(a.size.x, a.size.z) * 0.5f,
          a.pose.euler.y};
}

Vec2 QuayEdge::At(float t, float inland) const {
  const float across = edge - sign() * inland;
  return alongZ() ? Vec2(across, t) : Vec2(t, across);
}

LandLayout LayOutLand(const YardData& yard, float groundY, float defaultWaterY) {
  LandLayout out;
  out.waterY = defaultWaterY;
  Rect land{-100, -100, 100, 100};
  bool any = false;
  auto add = [&](const Rect& r) {
    if (!any) land = r, any = true;
    land.Add(r);
  };
  for (const SurfaceData& s : yard.surfaces)
    if (s.kind != "water") add(Of(s.area).Bounds());
  if (yard.outOfArea.size.x > 1.0f) add(Of(yard.outOfArea).Bounds());
  for (const auto& [name, pose] : yard.corners)
    add({pose.position.x - 20, pose.position.z - 20, pose.position.x + 20, pose.position.z + 20});
  out.yard = land;
  land.Grow(300.0f);
  std::vector<std::pair<Rect, int>> cuts;
  for (const SurfaceData& s : yard.surfaces) {
    if (s.kind != "water") continue;
    // The water's height is the area's, when it lies under the ground.
    if (s.area.pose.position.y < groundY - 0.1f) out.waterY = s.area.pose.position.y;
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
    cuts.push_back({w, side});
  }
  out.land = land;
  out.yard.x0 = std::max(out.yard.x0, land.x0), out.yard.x1 = std::min(out.yard.x1, land.x1);
  out.yard.z0 = std::max(out.yard.z0, land.z0), out.yard.z1 = std::min(out.yard.z1, land.z1);
  for (const auto& [w, side] : cuts) {
    QuayEdge q;
    q.side = side;
    q.edge = side == 0 ? land.x1 : side == 1 ? land.x0 : side == 2 ? land.z1 : land.z0;
    q.from = q.alongZ() ? std::max(land.z0, w.z0) : std::max(land.x0, w.x0);
    q.to = q.alongZ() ? std::min(land.z1, w.z1) : std::min(land.x1, w.x1);
    out.quays.push_back(q);
  }
  return out;
}

bool MastSpotFree(const YardData& yard, const LandLayout& land, const Vec2& p) {
  if (!land.land.Contains(p.x, p.y)) return false;
  // Pads are only the ground's cover here; stack areas are tested below.
  for (const SurfaceData& s : yard.surfaces)
    if (s.kind != "pad" && Of(s.area).Contains(p, 1.0f)) return false;
  for (const YardArea& a : yard.areas) {
    // The RTG's wheel lanes and legs run well outside its block.
    const float margin = a.name == "rtgBlock" ? 9.0f : 3.0f;
    for (const std::string& c : a.corners) {
      const Pose* pose = yard.corner(c);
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
        // truck lane: keep clear the whole corridor its legs and girders sweep, centred on the
        // crane's own line (its root). The stack builder lays a block's rows along world Z
        // whatever its corner box's yaw, and so the crane drives.
        const Vec3& r = yard.machines[size_t(kRtgCrane)].start.position;
        const Footprint sweep{Vec2(r.x, pose->position.z + along * 0.5f),
                              Vec2(kRtgHalfSpan, along * 0.5f + 6.4f), 0.0f};
        if (sweep.Contains(p, 3.0f)) return false;
      }
    }
  }
  for (int i = 0; i < kVehicleCount; ++i) {
    const Vec3& s = yard.machines[size_t(i)].start.position;
    // The portal crane's jib sweeps 33 m round it, low enough to meet a mast.
    const float clear = i == kPortalCrane ? 36.0f : i == kShipCrane ? 30.0f : 8.0f;
    if (glm::length(Vec2(s.x, s.z) - p) < clear) return false;
  }
  return true;
}

std::vector<Vec2> MastSpots(const YardData& yard, const LandLayout& land, const MastRule& rule) {
  std::vector<Vec2> placed;
  for (const SurfaceData& s : yard.surfaces) {
    if (s.kind != "lane") continue;
    const Footprint f = Of(s.area);
    const bool alongZ = f.half.y >= f.half.x;
    const float len = 2 * (alongZ ? f.half.y : f.half.x);
    const float side = (alongZ ? f.half.x : f.half.y) + rule.out;
    const float cs = std::cos(f.yaw * kDeg2Rad), sn = std::sin(f.yaw * kDeg2Rad);
    for (float t = -len * 0.5f + rule.every * 0.5f; t <= len * 0.5f; t += rule.every)
      for (float sgn : {-1.0f, 1.0f}) {
        const Vec2 local = alongZ ? Vec2(sgn * side, t) : Vec2(t, sgn * side);
        const Vec2 p = f.centre + Vec2(local.x * cs + local.y * sn, -local.x * sn + local.y * cs);
        if (!MastSpotFree(yard, land, p)) continue;
        bool near = false;
        for (const Vec2& q : placed) near |= glm::length(q - p) < rule.every * 0.6f;
        if (!near) placed.push_back(p);
      }
  }
  // A spot on a stack row's pad (at a row's end, where the block's own footprint stops short
  // of the pad) would put a mast in a box's slot: drop it, leaving the others where they were.
  std::erase_if(placed, [&](const Vec2& p) {
    for (const SurfaceData& s : yard.surfaces) {
      const Footprint f = Of(s.area);
      if (s.kind == "pad" && f.Length() >= 100.0f && f.Width() < 20.0f && f.Contains(p, 1.0f))
        return true;
    }
    return false;
  });
  return placed;
}

std::vector<Vec2> PerimeterMastSpots(const YardData& yard, const LandLayout& land,
                                     const PerimeterMastRule& rule) {
  std::vector<Vec2> out;
  if (yard.outOfArea.size.x <= 1.0f) return out;
  Rect play = Of(yard.outOfArea).Bounds();
  play.Grow(rule.outside);
  const float w = play.x1 - play.x0, d = play.z1 - play.z0;
  // Round each side from its corners, so the masts stand evenly along it.
  auto side = [&](const Vec2& a, const Vec2& b, float len) {
    const int n = std::max(1, int(std::lround(len / rule.every)));
    for (int i = 0; i <= n; ++i) {
      const Vec2 p = a + (b - a) * (float(i) / float(n));
      bool dup = false;
      for (const Vec2& q : out) dup |= glm::length(q - p) < 1.0f;
      // On the land, clear of the quay edge by more than a mast's throw over the water.
      if (!dup && land.land.Contains(p.x, p.y)) {
        bool nearWater = false;
        for (const QuayEdge& q : land.quays)
          nearWater |= std::fabs((q.alongZ() ? p.x : p.y) - q.edge) < 15.0f;
        if (!nearWater) out.push_back(p);
      }
    }
  };
  side({play.x0, play.z0}, {play.x1, play.z0}, w);
  side({play.x0, play.z1}, {play.x1, play.z1}, w);
  side({play.x0, play.z0}, {play.x0, play.z1}, d);
  side({play.x1, play.z0}, {play.x1, play.z1}, d);
  return out;
}

std::vector<Vec2> BollardSpots(const YardData& yard, const LandLayout& land,
                               const QuayFurnitureRule& rule) {
  std::vector<Vec2> out;
  for (const QuayEdge& q : land.quays)
    for (float t = q.from + 12.0f; t < q.to - 5.0f; t += rule.bollardEvery) {
      const Vec2 p = q.At(t, rule.bollardInland);
      bool onLane = false;
      for (const SurfaceData& s : yard.surfaces)
        onLane |= s.kind == "lane" && Of(s.area).Contains(p, 1.0f);
      if (!onLane) out.push_back(p);
    }
  return out;
}

std::vector<std::pair<Vec2, int>> FenderSpots(const LandLayout& land,
                                              const QuayFurnitureRule& rule) {
  std::vector<std::pair<Vec2, int>> out;
  for (const QuayEdge& q : land.quays)
    for (float t = q.from + 6.0f; t < q.to - 3.0f; t += rule.fenderEvery)
      out.push_back({q.At(t, 0.0f), q.side});
  return out;
}

}  // namespace qs::scenery
