/*
 * Builds a camera's view and projection matrices from its transform and lens fields, and uses them
 * to map between world and screen. WorldToScreenPoint and ScreenPointToRay go through the same
 * matrices and viewport rectangle, so a change to one must be mirrored in the other. While
 * enabled, the camera is registered with the scene's RenderWorld.
 */
#include "engine/render/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/render/render_world.h"

namespace qs {

Mat4 Camera::viewMatrix() const {
  const Transform& t = transform();
  return ViewMatrixAt(t.position(), t.rotation());
}

Mat4 Camera::ViewMatrixAt(const Vec3& position, const Quat& rotation) {
  // Rigid inverse of the camera's pose (scale ignored), then Z flipped into GL's view space.
  const Mat4 pose = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
  // The flip acts after the inverse: a point 10 m ahead ends at view z = -10.
  return glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix(float aspect) const {
  if (orthographic) {
    const float h = orthographicSize, w = orthographicSize * aspect;
    return glm::ortho(-w, w, -h, h, nearClipPlane, farClipPlane);
  }
  return glm::perspective(fieldOfView * kDeg2Rad, aspect, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world, const Vec2& size) const {
  const Vec4 view = viewMatrix() * Vec4(world, 1);
  const Vec4 clip = projectionMatrix(size.x * rect.z / (size.y * rect.w)) * view;
  const Vec2 ndc = Vec2(clip) / (clip.w != 0.0f ? clip.w : 1.0f);
  const Vec2 origin = Vec2(rect.x, rect.y) * size, extent = Vec2(rect.z, rect.w) * size;
  // With rect {0.5, 0, 0.5, 1} on 800x600, ndc (0, 0) lands at pixel (600, 300). Depth is negative
  // behind the camera.
  return Vec3(origin + (ndc * 0.5f + 0.5f) * extent, -view.z);
}

Ray Camera::ScreenPointToRay(const Vec2& screen, const Vec2& size) const {
  const Vec2 origin = Vec2(rect.x, rect.y) * size, extent = Vec2(rect.z, rect.w) * size;
  const Vec2 ndc = (screen - origin) / extent * 2.0f - 1.0f;
  const Mat4 inv = glm::inverse(projectionMatrix(extent.x / extent.y) * viewMatrix());
  // Unprojecting a near and a far point serves both projections; the ray starts on the near plane.
  Vec4 n = inv * Vec4(ndc, -1, 1), f = inv * Vec4(ndc, 1, 1);
  const Vec3 pn = Vec3(n) / n.w, pf = Vec3(f) / f.w;
  return {pn, glm::normalize(pf - pn)};
}

void Camera::OnEnable() {
  scene().system<RenderWorld>().Add(this);
}
void Camera::OnDisable() {
  scene().system<RenderWorld>().Remove(this);
}

}  // namespace qs
