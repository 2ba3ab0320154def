// Camera: where the scene is drawn from. Enabled cameras draw in ascending depth, each into
// its viewport rectangle, after clearing what its clear flags say.
//
// The camera looks along its object's +Z with +Y up in the left-handed world; the view matrix
// flips Z so that GL's right-handed clip space sees the same picture.
#pragma once

#include <array>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/drawn_slot.h"

namespace qs {

enum class ClearFlags { Skybox, SolidColor, Depth, Nothing };

struct Ray {
  Vec3 origin{0.0f};
  Vec3 direction{0, 0, 1};
};

class Camera : public ComponentT<Camera> {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height in metres when orthographic
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  float depth = 0.0f;
  ClearFlags clearFlags = ClearFlags::Skybox;
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  Vec4 rect{0, 0, 1, 1};  // viewport as fractions of the target: x, y, width, height
  // Per layer: objects on the layer farther than this are not drawn; 0 means the far plane.
  std::array<float, 32> layerCullDistances{};
  uint32_t cullingMask = 0xffffffffu;  // layers drawn

  Mat4 viewMatrix() const;
  // The view matrix of a camera standing at a world pose (the renderer draws from the drawn one).
  static Mat4 ViewMatrixAt(const Vec3& position, const Quat& rotation);
  Mat4 projectionMatrix(float aspect) const;
  // Screen pixels (origin bottom-left) and depth in metres along the view for a world point,
  // for a target of the given size.
  Vec3 WorldToScreenPoint(const Vec3& world, const Vec2& screenSize) const;
  Ray ScreenPointToRay(const Vec2& screen, const Vec2& screenSize) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class DrawnPoses;
  DrawnSlot drawnSlot_;
};

}  // namespace qs
