// Math conventions of the game world.
//
// Y is up, +Z forward, +X right; a positive yaw turns +Z toward +X. Plain GLM rotations about the
// raw axes already have these senses, so game and physics code use ordinary GLM maths and only
// the renderer flips Z. Euler angles are applied Z, then X, then Y (q = qY * qX * qZ) and are read
// back each in [0, 360), which is what "heading" or "yaw" means everywhere in the game.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qs {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDeg2Rad = kPi / 180.0f;
constexpr float kRad2Deg = 180.0f / kPi;

inline const Vec3 kRight{1, 0, 0};
inline const Vec3 kUp{0, 1, 0};
inline const Vec3 kForward{0, 0, 1};

// Rotation from Euler angles in degrees, applied Z, then X, then Y.
Quat QuatFromEuler(const Vec3& degrees);
inline Quat QuatFromEuler(float x, float y, float z) { return QuatFromEuler(Vec3(x, y, z)); }
// Euler angles in degrees, each in [0, 360), such that QuatFromEuler gives the same rotation.
Vec3 EulerFromQuat(const Quat& q);
// The Y Euler angle of a rotation, in [0, 360).
float Yaw(const Quat& q);
Quat AngleAxis(float degrees, const Vec3& axis);
// Rotation whose +Z points along forward and whose +Y is as close to up as possible.
Quat LookRotation(const Vec3& forward, const Vec3& up = kUp);
// Angle in degrees between two rotations, in [0, 180].
float AngleBetween(const Quat& a, const Quat& b);
// Angle in degrees between two vectors, in [0, 180].
float AngleBetween(const Vec3& a, const Vec3& b);

// Wraps degrees into [0, 360).
float Wrap360(float degrees);
// Shortest signed difference from a to b in degrees, in (-180, 180].
float DeltaAngle(float a, float b);
float MoveTowards(float current, float target, float maxDelta);
float Clamp(float v, float lo, float hi);
float Clamp01(float v);
float Lerp(float a, float b, float t);
float InverseLerp(float a, float b, float v);

}  // namespace qs
