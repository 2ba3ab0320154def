/*
 * Gives oriented boxes their axis-aligned bounds, an overlap test and in-between poses. The
 * overlap test tries the face axes of both boxes, then the cross products of their edges, and
 * stops at the first axis that separates them.
 */
#include "engine/physics/obb.h"

#include <cmath>

namespace qs {

Bounds Obb::bounds() const {
  const glm::mat3 r = glm::mat3_cast(rotation);
  Vec3 e{0.0f};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) e[i] += std::fabs(r[j][i]) * half[j];
  return Bounds{center - e, center + e};
}

bool Overlaps(const Obb& a, const Obb& b) {
  // The classic 15-axis test in a's frame; the epsilon keeps near-parallel edge axes from
  // producing false separations.
  constexpr float kEps = 1e-5f;
  const glm::mat3 ra = glm::mat3_cast(a.rotation);
  const glm::mat3 rb = glm::mat3_cast(b.rotation);
  float R[3][3], AR[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      R[i][j] = glm::dot(ra[i], rb[j]);
      AR[i][j] = std::fabs(R[i][j]) + kEps;
    }
  const Vec3 d = b.center - a.center;
  const float t[3] = {glm::dot(d, ra[0]), glm::dot(d, ra[1]), glm::dot(d, ra[2])};
  const Vec3& ea = a.half;
  const Vec3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    const float rA = ea[i];
    const float rB = eb[0] * AR[i][0] + eb[1] * AR[i][1] + eb[2] * AR[i][2];
    if (std::fabs(t[i]) > rA + rB) return false;
  }
  for (int j = 0; j < 3; ++j) {
    const float rA = ea[0] * AR[0][j] + ea[1] * AR[1][j] + ea[2] * AR[2][j];
    // t is already in a's frame, so R carries it onto b's axis j.
    const float tj = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(tj) > rA + eb[j]) return false;
  }
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      // The axis is a's edge i crossed with b's edge j, so those two edges add nothing to the
      // radii.
      const float rA = ea[i1] * AR[i2][j] + ea[i2] * AR[i1][j];
      const float rB = eb[j1] * AR[i][j2] + eb[j2] * AR[i][j1];
      const float tl = t[i2] * R[i1][j] - t[i1] * R[i2][j];
      if (std::fabs(tl) > rA + rB) return false;
    }
  }
  return true;
}

Obb Interpolate(const Obb& a, const Obb& b, float t) {
  return Obb{a.center + (b.center - a.center) * t, glm::slerp(a.rotation, b.rotation, t),
             a.half + (b.half - a.half) * t};
}

}  // namespace qs
