// Transform: the place of a scene object in the hierarchy and in the world.
//
// World values are cached and recomputed lazily; any local change marks the transform and its
// whole subtree dirty and sets hasChanged on each, which the physics layer reads (and clears) to
// know which bodies were moved by code between two steps.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/math.h"

namespace qs {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject& owner) : owner_(&owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  SceneObject& gameObject() const { return *owner_; }

  Transform* parent() const { return parent_; }
  // Re-parents; with worldPositionStays the world pose is kept, else the local pose.
  void setParent(Transform* parent, bool worldPositionStays = true);
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return int(children_.size()); }
  Transform* child(int index) const { return children_.at(size_t(index)); }
  int siblingIndex() const;
  // Descendant by name or by path "A/B/C" relative to this transform; inactive ones included.
  Transform* find(std::string_view path) const;
  Transform* root();
  bool isChildOf(const Transform& ancestor) const;

  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  Vec3 localEulerAngles() const { return EulerFromQuat(localRot_); }
  void setLocalPosition(const Vec3& p);
  void setLocalRotation(const Quat& q);
  void setLocalScale(const Vec3& s);
  void setLocalEulerAngles(const Vec3& degrees) { setLocalRotation(QuatFromEuler(degrees)); }
  void setLocalPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 position() const;
  Quat rotation() const;
  Vec3 lossyScale() const;
  Vec3 eulerAngles() const { return EulerFromQuat(rotation()); }
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  void setEulerAngles(const Vec3& degrees) { setRotation(QuatFromEuler(degrees)); }
  void setPositionAndRotation(const Vec3& p, const Quat& q);

  Vec3 forward() const { return rotation() * kForward; }
  Vec3 right() const { return rotation() * kRight; }
  Vec3 up() const { return rotation() * kUp; }

  const Mat4& localToWorld() const;
  Mat4 worldToLocal() const { return glm::inverse(localToWorld()); }
  Vec3 transformPoint(const Vec3& p) const { return Vec3(localToWorld() * Vec4(p, 1)); }
  Vec3 inverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }
  Vec3 transformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 inverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  // Turns +Z toward target with world up as up.
  void lookAt(const Vec3& target, const Vec3& worldUp = kUp);
  // Rotates by Euler angles, in local axes (selfSpace) or world axes.
  void rotate(const Vec3& degrees, bool selfSpace = true);
  void rotateAround(const Vec3& point, const Vec3& axis, float degrees);
  void translate(const Vec3& d, bool selfSpace = true);

  // Set by any change of this transform or an ancestor; consumers clear it.
  bool hasChanged = true;
  // Counts changes of any transform in the process, so that a consumer can tell in one
  // comparison whether anything moved since it last looked.
  static uint64_t changeCount() { return sChangeCount; }

 private:
  friend class SceneObject;
  friend class Scene;
  void markDirty();
  static inline uint64_t sChangeCount = 0;
  void updateWorld() const;
  void detachFromParent();

  SceneObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0.0f};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};

  mutable bool dirty_ = true;
  mutable Mat4 world_{1.0f};
  mutable Quat worldRot_{1, 0, 0, 0};
  mutable Vec3 worldScale_{1.0f};
};

}  // namespace qs
