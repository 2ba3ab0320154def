#include "game/autoplay/yard_routes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>

#include "game/levels/yard_data.h"

namespace qs {

YardRoutes::YardRoutes(const YardData& yard, int skipMachine, const RouteTuning& tuning)
    : t_(tuning) {
  const BoxArea& area = yard.outOfArea;
  origin_ =
      Vec2(area.pose.position.x - area.size.x * 0.5f, area.pose.position.z - area.size.z * 0.5f);
  w_ = int(std::ceil(area.size.x / t_.cell));
  h_ = int(std::ceil(area.size.z / t_.cell));
  blocked_.assign(size_t(w_) * size_t(h_), 0);
  inside_.assign(size_t(w_) * size_t(h_), 0);

  const float grow = t_.halfWidth + t_.hardMargin;
  auto block = [&](const BoxArea& b) {
    const Vec2 c(b.pose.position.x, b.pose.position.z);
    Block(c, Vec2(b.size.x * 0.5f + grow, b.size.z * 0.5f + grow), b.pose.euler.y, &blocked_);
    Block(c, Vec2(b.size.x * 0.5f + t_.insideGrow, b.size.z * 0.5f + t_.insideGrow), b.pose.euler.y,
          &inside_);
  };
  for (const YardArea& a : yard.areas) {
    if (a.name == "unbuilt") continue;
    for (const std::string& c : a.corners)
      if (const Pose* p = yard.corner(c)) block(StackFootprint(a, *p));
  }
  for (int i = 0; i < kVehicleCount; ++i) {
    if (i == skipMachine) continue;
    const MachinePlacement& m = yard.machines[size_t(i)];
    for (const BoxArea& f : m.footprint) block(PlaceBox(m.start, f));
  }
  for (const BoxArea& f : yard.autoTruck.footprint) block(PlaceBox(yard.autoTruck.start, f));
  for (const SurfaceData& s : yard.surfaces)
    if (s.kind == "track" || s.kind == "water" || s.kind == "hull") block(s.area);
  // The edge of the playing area.
  for (int x = 0; x < w_; ++x) blocked_[size_t(x)] = blocked_[size_t((h_ - 1) * w_ + x)] = 1;
  for (int y = 0; y < h_; ++y) blocked_[size_t(y * w_)] = blocked_[size_t(y * w_ + w_ - 1)] = 1;

  // Distance to the nearest blocked cell, in cells (two passes of a 3-4 chamfer).
  const float inf = std::numeric_limits<float>::max() / 4;
  clearance_.assign(blocked_.size(), inf);
  for (size_t i = 0; i < blocked_.size(); ++i)
    if (blocked_[i]) clearance_[i] = 0;
  auto relax = [&](int x, int y, int dx, int dy, float cost) {
    const int nx = x + dx, ny = y + dy;
    if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) return;
    float& here = clearance_[size_t(y * w_ + x)];
    here = std::min(here, clearance_[size_t(ny * w_ + nx)] + cost);
  };
  for (int y = 0; y < h_; ++y)
    for (int x = 0; x < w_; ++x) {
      relax(x, y, -1, 0, 1.0f), relax(x, y, 0, -1, 1.0f);
      relax(x, y, -1, -1, 1.4142f), relax(x, y, 1, -1, 1.4142f);
    }
  for (int y = h_ - 1; y >= 0; --y)
    for (int x = w_ - 1; x >= 0; --x) {
      relax(x, y, 1, 0, 1.0f), relax(x, y, 0, 1, 1.0f);
      relax(x, y, 1, 1, 1.4142f), relax(x, y, -1, 1, 1.4142f);
    }
  for (float& c : clearance_) c *= t_.cell;
}

void YardRoutes::Block(Vec2 centre, Vec2 half, float yawDeg, std::vector<unsigned char>* mask) {
  const float yaw = yawDeg * kDeg2Rad;
  const float c = std::cos(yaw), s = std::sin(yaw);
  // The box's extent along the world axes bounds the cells to test.
  const float ex = std::fabs(c) * half.x + std::fabs(s) * half.y;
  const float ez = std::fabs(s) * half.x + std::fabs(c) * half.y;
  const int x0 = std::max(0, int((centre.x - ex - origin_.x) / t_.cell));
  const int x1 = std::min(w_ - 1, int((centre.x + ex - origin_.x) / t_.cell));
  const int y0 = std::max(0, int((centre.y - ez - origin_.y) / t_.cell));
  const int y1 = std::min(h_ - 1, int((centre.y + ez - origin_.y) / t_.cell));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const Vec2 d = Centre(y * w_ + x) - centre;
      // Into the box's own axes (a yaw turns +X toward -Z).
      const float lx = d.x * c - d.y * s, lz = d.x * s + d.y * c;
      if (std::fabs(lx) <= half.x && std::fabs(lz) <= half.y) (*mask)[size_t(y * w_ + x)] = 1;
    }
}

void YardRoutes::BlockContact(Vec2 contact, float radius) {
  const float grow = radius + t_.halfWidth + t_.hardMargin;
  const float reach = grow + t_.softRange;
  const int x0 = std::max(0, int((contact.x - reach - origin_.x) / t_.cell));
  const int x1 = std::min(w_ - 1, int((contact.x + reach - origin_.x) / t_.cell));
  const int y0 = std::max(0, int((contact.y - reach - origin_.y) / t_.cell));
  const int y1 = std::min(h_ - 1, int((contact.y + reach - origin_.y) / t_.cell));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const size_t i = size_t(y * w_ + x);
      const float d = glm::length(Centre(int(i)) - contact);
      if (d <= grow) blocked_[i] = 1;
      if (d <= radius + t_.insideGrow) inside_[i] = 1;
      clearance_[i] = std::min(clearance_[i], std::max(0.0f, d - grow));
    }
}

int YardRoutes::Index(Vec2 p) const {
  const int x = int(std::floor((p.x - origin_.x) / t_.cell));
  const int y = int(std::floor((p.y - origin_.y) / t_.cell));
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return -1;
  return y * w_ + x;
}

Vec2 YardRoutes::Centre(int i) const {
  return origin_ + Vec2((float(i % w_) + 0.5f) * t_.cell, (float(i / w_) + 0.5f) * t_.cell);
}

bool YardRoutes::Blocked(Vec2 p) const {
  const int i = Index(p);
  return i < 0 || blocked_[size_t(i)] != 0;
}

bool YardRoutes::Inside(Vec2 p) const {
  const int i = Index(p);
  return i < 0 || inside_[size_t(i)] != 0;
}

float YardRoutes::Clearance(Vec2 p) const {
  const int i = Index(p);
  return i < 0 ? 0.0f : clearance_[size_t(i)];
}

int YardRoutes::NearestFree(int from) const {
  if (from < 0) return -1;
  if (!blocked_[size_t(from)]) return from;
  // Breadth first over blocked cells until a free one appears.
  std::vector<unsigned char> seen(blocked_.size(), 0);
  std::queue<int> q;
  q.push(from);
  seen[size_t(from)] = 1;
  while (!q.empty()) {
    const int i = q.front();
    q.pop();
    if (!blocked_[size_t(i)]) return i;
    const int x = i % w_, y = i / w_;
    const int n[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (const auto& d : n) {
      const int nx = x + d[0], ny = y + d[1];
      if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
      const int j = ny * w_ + nx;
      if (!seen[size_t(j)]) seen[size_t(j)] = 1, q.push(j);
    }
  }
  return -1;
}

std::vector<Vec2> YardRoutes::Plan(Vec2 from, Vec2 to) const {
  const int start = NearestFree(Index(from)), goal = NearestFree(Index(to));
  if (start < 0 || goal < 0) return {};
  const float inf = std::numeric_limits<float>::max();
  std::vector<float> g(blocked_.size(), inf);
  std::vector<int> parent(blocked_.size(), -1);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  const Vec2 goalP = Centre(goal);
  auto h = [&](int i) { return glm::length(Centre(i) - goalP); };
  g[size_t(start)] = 0;
  open.push({h(start), start});
  const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open.empty()) {
    const auto [f, i] = open.top();
    open.pop();
    if (i == goal) break;
    if (f - h(i) > g[size_t(i)] + 1e-3f) continue;  // a stale entry
    const int x = i % w_, y = i / w_;
    for (int k = 0; k < 8; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
      const int j = ny * w_ + nx;
      if (blocked_[size_t(j)]) continue;
      const float step = (k < 4 ? 1.0f : 1.4142f) * t_.cell;
      const float near = std::max(0.0f, t_.softRange - clearance_[size_t(j)]);
      const float cost = step * (1.0f + t_.softWeight * near * near / t_.softRange);
      if (g[size_t(i)] + cost < g[size_t(j)]) {
        g[size_t(j)] = g[size_t(i)] + cost;
        parent[size_t(j)] = i;
        open.push({g[size_t(j)] + h(j), j});
      }
    }
  }
  if (g[size_t(goal)] == inf) return {};
  std::vector<Vec2> cells;
  for (int i = goal; i >= 0; i = parent[size_t(i)]) cells.push_back(Centre(i));
  std::reverse(cells.begin(), cells.end());

  // Every pointSpacing metres along the cells, with the exact ends.
  std::vector<Vec2> route{from};
  float run = 0;
  for (size_t k = 1; k < cells.size(); ++k) {
    run += glm::length(cells[k] - cells[k - 1]);
    if (run >= t_.pointSpacing) route.push_back(cells[k]), run = 0;
  }
  if (glm::length(route.back() - to) > 0.5f)
    route.push_back(to);
  else
    route.back() = to;
  // The grid's steps and diagonals smoothed into curves a long machine can follow: each point
  // moves toward the middle of its neighbours, never onto a blocked cell; the ends stay.
  for (int pass = 0; pass < t_.smoothPasses; ++pass)
    for (size_t i = 1; i + 1 < route.size(); ++i) {
      const Vec2 mid = (route[i - 1] + route[i + 1]) * 0.5f;
      const Vec2 moved = route[i] + (mid - route[i]) * t_.smoothWeight;
      if (!Blocked(moved) || Blocked(route[i])) route[i] = moved;
    }
  return route;
}

}  // namespace qs
