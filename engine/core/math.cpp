#include "engine/core/math.h"

#include <algorithm>
#include <cmath>

namespace qs {

Quat AngleAxis(float degrees, const Vec3& axis) {
  return glm::angleAxis(degrees * kDeg2Rad, glm::normalize(axis));
}

Quat QuatFromEuler(const Vec3& d) {
  return AngleAxis(d.y, kUp) * AngleAxis(d.x, kRight) * AngleAxis(d.z, kForward);
}

float Wrap360(float degrees) {
  float w = std::fmod(degrees, 360.0f);
  if (w < 0) w += 360.0f;
  // fmod of a tiny negative number can round up to exactly 360.
  if (w >= 360.0f) w = 0.0f;
  return w;
}

Vec3 EulerFromQuat(const Quat& qIn) {
  // For R = Ry * Rx * Rz: R[1][2] = -sin x, R[0][2] = sin y cos x, R[2][2] = cos y cos x,
  // R[1][0] = cos x sin z, R[1][1] = cos x cos z (row, column).
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  auto r = [&](int row, int col) { return m[col][row]; };  // GLM is column-major
  const float sx = std::clamp(-r(1, 2), -1.0f, 1.0f);
  float x = std::asin(sx);
  float y, z;
  if (std::fabs(sx) < 0.99999f) {
    y = std::atan2(r(0, 2), r(2, 2));
    z = std::atan2(r(1, 0), r(1, 1));
  } else {
    // Gimbal lock: only y + z (or y - z) is defined; put it all into y.
    z = 0.0f;
    y = std::atan2(-r(2, 0), r(0, 0));
  }
  return {Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg)};
}

float Yaw(const Quat& q) { return EulerFromQuat(q).y; }

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  const float len = glm::length(forward);
  if (len < 1e-9f) return Quat(1, 0, 0, 0);
  const Vec3 f = forward / len;
  Vec3 r = glm::cross(up, f);
  if (glm::length(r) < 1e-6f) {
    // Looking straight along up: any right vector will do; keep the choice stable.
    r = glm::cross(std::fabs(f.z) < 0.9f ? kForward : kRight, f);
  }
  r = glm::normalize(r);
  const Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns: the rotated +X, +Y, +Z
  return glm::normalize(glm::quat_cast(m));
}

float AngleBetween(const Quat& a, const Quat& b) {
  const float d = std::min(std::fabs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
  return 2.0f * std::acos(d) * kRad2Deg;
}

float AngleBetween(const Vec3& a, const Vec3& b) {
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-9f || lb < 1e-9f) return 0.0f;
  return std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)) * kRad2Deg;
}

float DeltaAngle(float a, float b) {
  float d = Wrap360(b - a);
  if (d > 180.0f) d -= 360.0f;
  return d;
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::fabs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Clamp(float v, float lo, float hi) { return std::min(std::max(v, lo), hi); }
float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
float InverseLerp(float a, float b, float v) { return a == b ? 0.0f : Clamp01((v - a) / (b - a)); }

}  // namespace qs
