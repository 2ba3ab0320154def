/*
 * Caches each transform's world pose and recomputes it lazily. The setters store local values and
 * call markDirty over the subtree; the next world query runs updateWorld, which asks the parent
 * for its world values and so refreshes dirty ancestors from the top down. World-space setters
 * convert their argument into the parent's space and end in the local setters. Re-parenting
 * rewrites the links, marks the subtree dirty and then hands the owner the active state from
 * before the move.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/scene_object.h"

namespace qs {

void Transform::markDirty() {
  // Always the whole subtree: consumers clear hasChanged on any node at any time.
  dirty_ = true;
  hasChanged = true;
  // Counts transforms, not calls: moving one with three descendants adds 4.
  ++sChangeCount;
  for (Transform* c : children_) c->markDirty();
}

void Transform::updateWorld() const {
  if (!dirty_) return;
  Mat4 local = glm::translate(Mat4(1.0f), localPos_) * glm::mat4_cast(localRot_) *
               glm::scale(Mat4(1.0f), localScale_);
  if (parent_) {
    world_ = parent_->localToWorld() * local;
    worldRot_ = glm::normalize(parent_->rotation() * localRot_);
    // Per-axis product that ignores rotation, hence lossy: under a parent scaled (2, 1, 1), a
    // child turned 90 degrees about z still reports (2, 1, 1), though world_ stretches it along
    // its own y.
    worldScale_ = parent_->lossyScale() * localScale_;
  } else {
    world_ = local;
    worldRot_ = localRot_;
    worldScale_ = localScale_;
  }
  dirty_ = false;
}

const Mat4& Transform::localToWorld() const {
  updateWorld();
  return world_;
}

Vec3 Transform::position() const {
  updateWorld();
  return Vec3(world_[3]);
}

Quat Transform::rotation() const {
  updateWorld();
  return worldRot_;
}

Vec3 Transform::lossyScale() const {
  updateWorld();
  return worldScale_;
}

void Transform::setLocalPosition(const Vec3& p) {
  localPos_ = p;
  markDirty();
}

void Transform::setLocalRotation(const Quat& q) {
  localRot_ = glm::normalize(q);
  markDirty();
}

void Transform::setLocalScale(const Vec3& s) {
  localScale_ = s;
  markDirty();
}

void Transform::setLocalPositionAndRotation(const Vec3& p, const Quat& q) {
  localPos_ = p;
  localRot_ = glm::normalize(q);
  markDirty();
}

void Transform::setPosition(const Vec3& p) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p);
}

void Transform::setRotation(const Quat& q) {
  setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q);
}

void Transform::setPositionAndRotation(const Vec3& p, const Quat& q) {
  if (parent_) {
    setLocalPositionAndRotation(parent_->inverseTransformPoint(p),
                                glm::inverse(parent_->rotation()) * q);
  } else {
    setLocalPositionAndRotation(p, q);
  }
}

void Transform::lookAt(const Vec3& target, const Vec3& worldUp) {
  const Vec3 d = target - position();
  if (glm::length(d) < 1e-9f) return;
  setRotation(LookRotation(d, worldUp));
}

void Transform::rotate(const Vec3& degrees, bool selfSpace) {
  const Quat r = QuatFromEuler(degrees);
  // A factor on the right turns about the transform's own axes, one on the left about world axes.
  if (selfSpace) {
    setLocalRotation(localRot_ * r);
  } else {
    setRotation(r * rotation());
  }
}

void Transform::rotateAround(const Vec3& point, const Vec3& axis, float degrees) {
  const Quat r = AngleAxis(degrees, axis);
  setPositionAndRotation(point + r * (position() - point), r * rotation());
}

void Transform::translate(const Vec3& d, bool selfSpace) {
  setPosition(position() + (selfSpace ? rotation() * d : d));
}

// Leaves dirty_ alone, so the caller must mark the transform dirty itself. Later siblings move
// down one index and keep their order.
void Transform::detachFromParent() {
  if (!parent_) return;
  auto& sib = parent_->children_;
  sib.erase(std::remove(sib.begin(), sib.end(), this), sib.end());
  parent_ = nullptr;
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
  if (parent == parent_) return;
  // Refuse cycles: a transform cannot become a child of its own descendant.
  if (parent && (parent == this || parent->isChildOf(*this))) return;
  // Read while the old links stand: a dirty cache computed after the move would use the new
  // parent.
  const Vec3 wp = position();
  const Quat wr = rotation();
  const Vec3 ws = lossyScale();
  const bool wasActive = owner_->activeInHierarchy();
  detachFromParent();
  parent_ = parent;
  if (parent) parent->children_.push_back(this);
  if (worldPositionStays) {
    if (parent) {
      localPos_ = parent->inverseTransformPoint(wp);
      localRot_ = glm::normalize(glm::inverse(parent->rotation()) * wr);
      const Vec3 ps = parent->lossyScale();
      // World scale 6 under a parent scale of 2 gives 3; an axis where the parent is 0 takes the
      // world value, avoiding a division by zero.
      localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : ws.x, ps.y != 0 ? ws.y / ps.y : ws.y,
                         ps.z != 0 ? ws.z / ps.z : ws.z);
    } else {
      localPos_ = wp;
      localRot_ = wr;
      localScale_ = ws;
    }
  }
  markDirty();
  owner_->onHierarchyActiveMaybeChanged(wasActive);
}

int Transform::siblingIndex() const {
  if (!parent_) return 0;
  const auto& s = parent_->children_;
  return int(std::find(s.begin(), s.end(), this) - s.begin());
}

// Each part is matched against direct children only, and the first match is final: with two
// children named A, "A/B" looks for B under the first alone. An empty path returns this transform.
Transform* Transform::find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_) {
      if (c->owner_->name == part) {
        next = c;
        break;
      }
    }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
  }
  return const_cast<Transform*>(cur);
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

bool Transform::isChildOf(const Transform& ancestor) const {
  for (const Transform* p = parent_; p; p = p->parent_)
    if (p == &ancestor) return true;
  return false;
}

}  // namespace qs
