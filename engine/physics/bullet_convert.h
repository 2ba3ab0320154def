// Conversions between the engine's GLM types and Bullet's. Both use the same axes and
// handedness, so these are plain copies.
#pragma once

#include <btBulletDynamicsCommon.h>

#include "engine/core/math.h"

namespace qs {

inline btVector3 ToBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToGlm(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion ToBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToGlm(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
  return btTransform(ToBt(q), ToBt(p));
}

}  // namespace qs
