// Oriented boxes: the exact shape test behind triggers and collider bounds.
#pragma once

#include "engine/core/math.h"

namespace qs {

struct Bounds {
  Vec3 min{0.0f};
  Vec3 max{0.0f};
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 size() const { return max - min; }
  Vec3 extents() const { return (max - min) * 0.5f; }
  bool Contains(const Vec3& p) const {
    return p.x >= min.x && p.y >= min.y && p.z >= min.z && p.x <= max.x && p.y <= max.y &&
           p.z <= max.z;
  }
  bool Intersects(const Bounds& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y &&
           min.z <= o.max.z && max.z >= o.min.z;
  }
  void Encapsulate(const Bounds& o) {
    min = glm::min(min, o.min);
    max = glm::max(max, o.max);
  }
};

struct Obb {
  Vec3 center{0.0f};
  Quat rotation{1, 0, 0, 0};
  Vec3 half{0.0f};  // half extents along the box's own axes

  Bounds bounds() const;
};

// Separating-axis test; touching faces count as overlapping.
bool Overlaps(const Obb& a, const Obb& b);

// The box part way (t in [0, 1]) along a straight move from a to b.
Obb Interpolate(const Obb& a, const Obb& b, float t);

}  // namespace qs
