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
  // The automatic truck's trailer, parked in the apron lane, is blocked as a stack is.
  BoxArea autoTrailer;
  autoTrailer.pose = yard.autoTrailerStart;
  autoTrailer.size = Vec3(t_.trailerWidth, 1.0f, t_.trailerLength);
  block(autoTrailer);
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

  // The port truck's trailer stands in the middle cross lane, which routes across the yard pass
  // through beside it. Left out of the clearances (the lane beside it costs what open ground
  // costs, or the routes would go the long way round the yard), it is blocked with a wider
  // margin instead: a long truck's pursuit cuts the corner past it, and a trailer knocked
  // askew is one no machine can load any more. A grid route knows the root line only: a
  // route that turns close past either end would swing the nose into it.
  if (skipMachine != kPortTruck) {
    const Vec2 c(yard.trailerStart.position.x, yard.trailerStart.position.z);
    const Vec2 half = Vec2(t_.trailerWidth, t_.trailerLength) * 0.5f;
    // End-on, the routes keep a long body's overhang off it and off the tractor ahead of it.
    Block(c, half + Vec2(t_.halfWidth + t_.trailerMargin, t_.trailerEndMargin),
          yard.trailerStart.euler.y, &blocked_);
    // Nobody stands closer beside a trailer than this (a stack's neighbour in its row is
    // closer): a lead-in along its side keeps the body off it.
    Block(c, half + Vec2(t_.trailerInside), yard.trailerStart.euler.y, &inside_);
  }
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

void YardRoutes::BlockBox(Vec2 centre, Vec2 half, float yawDeg) {
  const float grow = t_.halfWidth + t_.hardMargin;
  Block(centre, half + Vec2(grow), yawDeg, &blocked_);
  Block(centre, half + Vec2(t_.insideGrow), yawDeg, &inside_);
  // The clearance round it: the distance to the grown box, in its own axes.
  const float yaw = yawDeg * kDeg2Rad;
  const float c = std::cos(yaw), s = std::sin(yaw);
  const float reach = std::max(half.x, half.y) + grow + t_.softRange;
  const int x0 = std::max(0, int((centre.x - reach - origin_.x) / t_.cell));
  const int x1 = std::min(w_ - 1, int((centre.x + reach - origin_.x) / t_.cell));
  const int y0 = std::max(0, int((centre.y - reach - origin_.y) / t_.cell));
  const int y1 = std::min(h_ - 1, int((centre.y + reach - origin_.y) / t_.cell));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const size_t i = size_t(y * w_ + x);
      const Vec2 d = Centre(int(i)) - centre;
      const float lx = std::fabs(d.x * c - d.y * s) - half.x - grow;
      const float lz = std::fabs(d.x * s + d.y * c) - half.y - grow;
      const float dist = glm::length(Vec2(std::max(lx, 0.0f), std::max(lz, 0.0f)));
      clearance_[i] = std::min(clearance_[i], dist);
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

namespace qs {

namespace {
Vec2 UnitOr(Vec2 v, Vec2 fallback) {
  const float l = glm::length(v);
  return l > 1e-6f ? v / l : fallback;
}
// `v` turned by `rad` to the right (a heading of +Z turns toward +X).
Vec2 TurnRight(Vec2 v, float rad) {
  const float c = std::cos(rad), s = std::sin(rad);
  return {v.x * c + v.y * s, -v.x * s + v.y * c};
}
}  // namespace

bool YardRoutes::BodyClear(Vec2 p, Vec2 fwd, float halfLength, float halfWidth) const {
  const Vec2 right(fwd.y, -fwd.x);
  for (float a = -halfLength; a <= halfLength + 1e-3f; a += 1.0f)
    for (float b : {-halfWidth, 0.0f, halfWidth})
      if (Inside(p + fwd * a + right * b)) return false;
  return true;
}

std::vector<float> YardRoutes::DistanceTo(const std::vector<int>& goals) const {
  const float inf = std::numeric_limits<float>::max();
  std::vector<float> d(inside_.size(), inf);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  for (int g : goals)
    if (g >= 0) d[size_t(g)] = 0, open.push({0.0f, g});
  const int dx[8] = {1, -1, 0, 0, 1, 1, -1, -1}, dy[8] = {0, 0, 1, -1, 1, -1, 1, -1};
  while (!open.empty()) {
    const auto [di, i] = open.top();
    open.pop();
    if (di > d[size_t(i)]) continue;
    const int x = i % w_, y = i / w_;
    for (int k = 0; k < 8; ++k) {
      const int nx = x + dx[k], ny = y + dy[k];
      if (nx < 0 || ny < 0 || nx >= w_ || ny >= h_) continue;
      const int j = ny * w_ + nx;
      if (inside_[size_t(j)]) continue;
      const float nd = di + (k < 4 ? 1.0f : 1.4142f) * t_.cell;
      if (nd < d[size_t(j)]) d[size_t(j)] = nd, open.push({nd, j});
    }
  }
  return d;
}

PoseRoute YardRoutes::PlanPose(Vec2 from, Vec2 fromFwd, Vec2 to, Vec2 toFwd,
                               const PoseRouteTuning& pt) const {
  PoseRoute out;
  fromFwd = UnitOr(fromFwd, Vec2(0, 1));
  toFwd = UnitOr(toFwd, Vec2(0, 1));
  const Vec2 toRight(toFwd.y, -toFwd.x);
  // Everything below is the turning centre's; the body runs from its tail to its nose about it.
  const float c = pt.centreAhead;
  const Vec2 start = from + fromFwd * c, end = to + toFwd * c;
  const float nose = pt.halfLength - c, tail = pt.halfLength + c;
  auto bodyClearAt = [&](Vec2 p, Vec2 f, float halfWidth) {
    return BodyClear(p + f * ((nose - tail) * 0.5f), f, (nose + tail) * 0.5f, halfWidth);
  };
  auto bodyClear = [&](Vec2 p, Vec2 f) { return bodyClearAt(p, f, pt.halfWidth); };
  float startWidth = pt.halfWidth;
  while (startWidth > 0.0f && !bodyClearAt(start, fromFwd, startWidth))
    startWidth = std::max(0.0f, startWidth - 0.2f);
  // The goal line must itself be drivable, or no pose on it is worth reaching.
  std::vector<int> goalCells;
  for (float s = 0; s <= pt.goalBack; s += t_.cell) {
    const int i = Index(end - toFwd * s);
    if (i >= 0 && !inside_[size_t(i)]) goalCells.push_back(i);
  }
  if (goalCells.empty()) return out;
  const std::vector<float> h = DistanceTo(goalCells);
  const float inf = std::numeric_limits<float>::max();
  auto heuristic = [&](Vec2 p) {
    const int i = Index(p);
    return i < 0 || h[size_t(i)] == inf ? inf : h[size_t(i)];
  };
  if (heuristic(start) == inf) return out;
  // The run-in onto the line: from a pose roughly along it and behind its end, steering onto it
  // as the follower will (pure pursuit on the line, no tighter than the middle arc) until it runs
  // on the line. The points it passes, every step, in `run`; false if it does not settle on the
  // line before its end or the body touches anything.
  std::vector<std::pair<Vec2, Vec2>> run;  // centre and heading
  auto runIn = [&](Vec2 p, Vec2 f) {
    run.clear();
    float along = glm::dot(p - end, toFwd);
    if (along > -pt.runInMin || along < -pt.runInMax) return false;
    if (glm::dot(f, toFwd) < std::cos(pt.runInHeading * kDeg2Rad)) return false;
    if (std::fabs(glm::dot(p - end, toRight)) > pt.runInLateral) return false;
    const float maxCurv = 1.0f / pt.radii[1];
    float sinceLast = 0;
    for (float s = 0; s < pt.runInMax; s += 1.0f) {
      along = glm::dot(p - end, toFwd);
      const float lat = glm::dot(p - end, toRight);
      const float headingErr = std::asin(std::clamp(glm::dot(f, toRight), -1.0f, 1.0f));
      if (along > -0.5f) return false;
      if (std::fabs(lat) < pt.goalLateral && std::fabs(headingErr) < pt.goalHeading * kDeg2Rad) {
        // Settled right after a step's point: that point is the settled one.
        if (run.empty() || glm::length(run.back().first - p) > 1e-3f) run.push_back({p, f});
        return true;
      }
      const Vec2 aim = end + toFwd * (along + pt.runInLook);
      const Vec2 d = aim - p;
      const Vec2 right(f.y, -f.x);
      const float curv = std::clamp(2.0f * glm::dot(d, right) / glm::dot(d, d), -maxCurv, maxCurv);
      const Vec2 f2 = TurnRight(f, curv);
      p += UnitOr(f + f2, f);
      f = f2;
      if (!bodyClear(p, f)) return false;
      if ((sinceLast += 1.0f) >= pt.step) run.push_back({p, f}), sinceLast = 0;
    }
    return false;
  };
  auto atGoal = [&](Vec2 p, Vec2 f) {
    if (!runIn(p, f)) return false;
    // From there straight on along the line to its end.
    const Vec2 q = run.empty() ? p : run.back().first;
    const float along = glm::dot(q - end, toFwd);
    for (float s = 0; s < -along; s += 1.0f)
      if (!bodyClear(q + toFwd * s, toFwd)) return false;
    return true;
  };

  struct Node {
    Vec2 p, f;
    float g;
    int parent;
    int dir;          // 0 the start, -1 backing up, +1 forward
    float reversed;   // metres backed up so far
    float travelled;  // metres from the start
  };
  std::vector<Node> nodes;
  nodes.push_back({start, fromFwd, 0.0f, -1, 0, 0.0f, 0.0f});
  const int bins = pt.headings;
  // States are told apart on a coarser grid than the obstacles': cells of keyCell metres.
  const int kw = int(std::ceil(float(w_) * t_.cell / pt.keyCell)),
            kh = int(std::ceil(float(h_) * t_.cell / pt.keyCell));
  auto key = [&](const Node& n) -> long long {
    const int kx = int(std::floor((n.p.x - origin_.x) / pt.keyCell));
    const int ky = int(std::floor((n.p.y - origin_.y) / pt.keyCell));
    if (kx < 0 || ky < 0 || kx >= kw || ky >= kh) return -1;
    const int i = ky * kw + kx;
    float a = std::atan2(n.f.x, n.f.y);
    if (a < 0) a += 2.0f * kPi;
    const int b = int(a / (2.0f * kPi) * float(bins) + 0.5f) % bins;
    return (static_cast<long long>(i) * bins + b) * 2 + (n.dir > 0 ? 1 : 0);
  };
  std::vector<unsigned char> closed(size_t(kw) * size_t(kh) * size_t(bins) * 2, 0);
  using Entry = std::pair<float, int>;
  std::priority_queue<Entry, std::vector<Entry>, std::greater<>> open;
  open.push({pt.greed * heuristic(start), 0});
  // Motions: forward arcs at each radius either way and straight on; backing up straight or
  // on one arc either way.
  struct Motion {
    float curvature;  // 1/m, + to the right
    int dir;
    float costPerMetre;
  };
  std::vector<Motion> motions{{0.0f, 1, 1.0f}};
  for (int k = 0; k < 3; ++k)
    for (float side : {1.0f, -1.0f})
      motions.push_back({side / pt.radii[k], 1, 1.0f + pt.tightCost[k]});
  for (float curv : {0.0f, 1.0f / pt.reverseRadius, -1.0f / pt.reverseRadius})
    motions.push_back({curv, -1, pt.reverseCost});

  int found = -1, expansions = 0;
  while (!open.empty() && expansions < pt.maxExpansions) {
    const int ni = open.top().second;
    open.pop();
    const Node n = nodes[size_t(ni)];
    const long long k = key(n);
    if (k < 0 || closed[size_t(k)]) continue;
    closed[size_t(k)] = 1;
    ++expansions;
    if (n.dir >= 0 && atGoal(n.p, n.f)) {
      found = ni;
      break;
    }
    for (const Motion& m : motions) {
      if (m.dir < 0 && (n.dir > 0 || n.reversed + pt.step > pt.maxReverse)) continue;
      Vec2 p = n.p, f = n.f;
      bool clear = true;
      float soft = 0;
      const int sub = int(std::ceil(pt.step));
      const float ds = pt.step / float(sub) * float(m.dir);
      const float width = n.travelled + pt.step <= pt.departure ? startWidth : pt.halfWidth;
      for (int s = 0; s < sub && clear; ++s) {
        const Vec2 f2 = TurnRight(f, m.curvature * ds);
        p += UnitOr(f + f2, f) * ds;
        f = f2;
        clear = bodyClearAt(p, f, width);
        const float near = std::max(0.0f, t_.softRange - Clearance(p));
        soft += pt.softWeight * near * near / t_.softRange / float(sub);
      }
      if (!clear) continue;
      Node child{
          p, f, 0.0f, ni, m.dir, n.reversed + (m.dir < 0 ? pt.step : 0.0f), n.travelled + pt.step};
      child.g = n.g + pt.step * (m.costPerMetre + soft);
      if (n.dir < 0 && m.dir > 0) child.g += pt.switchCost;
      const long long ck = key(child);
      if (ck < 0 || closed[size_t(ck)]) continue;
      const float hc = heuristic(p);
      if (hc == inf) continue;
      nodes.push_back(child);
      open.push({child.g + pt.greed * hc, int(nodes.size()) - 1});
    }
  }
  if (found < 0) return out;
  std::vector<int> chain;
  for (int i = found; i >= 0; i = nodes[size_t(i)].parent) chain.push_back(i);
  std::reverse(chain.begin(), chain.end());
  out.route.push_back(from);
  out.headings.push_back(fromFwd);
  for (size_t i = 1; i < chain.size(); ++i) {
    const Node& n = nodes[size_t(chain[i])];
    out.route.push_back(n.p - n.f * c);
    out.headings.push_back(n.f);
    if (n.dir < 0) out.reversePoints = i;
  }
  // The run-in, then on along the line to its end.
  const Node& last = nodes[size_t(found)];
  float runLength = 0;
  Vec2 prev = last.p;
  for (const auto& [q, f] : run) {
    runLength += glm::length(q - prev);
    out.route.push_back(q - f * c);
    out.headings.push_back(f);
    prev = q;
  }
  const float along = glm::dot(prev - end, toFwd);
  for (float s = along + pt.step; s < -0.5f; s += pt.step)
    out.route.push_back(to + toFwd * s), out.headings.push_back(toFwd);
  // The end itself, in place of a last point less than half a metre short of it (no leg
  // longer than a step and that).
  if (out.route.size() > 1 && glm::dot(to - out.route.back(), toFwd) < 0.5f)
    out.route.back() = to, out.headings.back() = toFwd;
  else if (glm::length(out.route.back() - to) > 0.1f)
    out.route.push_back(to), out.headings.push_back(toFwd);
  out.cost = last.g + runLength - along;
  out.ok = true;
  return out;
}

}  // namespace qs
