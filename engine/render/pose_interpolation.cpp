#include "engine/render/pose_interpolation.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <typeinfo>

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/physics/pose_history.h"

namespace qs {
namespace {

// Process-wide, so that a slot given by one scene's drawn poses never reads as given by
// another's.
uint64_t gFrames = 0;

}  // namespace

void DrawnPoses::Clear() {
  frame_ = ~uint64_t(0);
  matrices_.clear();
  cameras_.clear();
  bodies_ = 0;
  alpha_ = 1.0f;
}

void DrawnPoses::Prepare(Scene& scene, float alpha) {
  Clear();
  PoseHistory* history = scene.findSystem<PoseHistory>();
  if (!history) {
    scene.system<PoseHistory>();
    return;
  }
  alpha_ = std::clamp(alpha, 0.0f, 1.0f);
  frame_ = ++gFrames;
  // Parents come before children, so a body below another moving one overwrites what its
  // parent's motion gave its subtree.
  for (const PoseHistory::Entry& e : history->entries()) {
    RigidBody* body = e.body.get();
    if (!body || body->isKinematic() || !body->gameObject().activeInHierarchy()) continue;
    Transform& t = body->transform();
    const Vec3 p = t.position();
    const Quat q = t.rotation();
    if (p != e.toPosition || q != e.toRotation) continue;  // code has put it somewhere since
    const Vec3 drawnP = glm::mix(e.fromPosition, p, alpha_);
    const Quat drawnQ = glm::slerp(e.fromRotation, q, alpha_);
    if (drawnP == p && drawnQ == q) continue;
    // The rigid motion from the real pose to the drawn one.
    Pose by;
    by.rotation = glm::normalize(drawnQ * glm::inverse(q));
    by.position = drawnP - by.rotation * p;
    const Mat4 byMatrix = glm::translate(Mat4(1.0f), by.position) * glm::mat4_cast(by.rotation);
    Carry(t, by, byMatrix);
    ++bodies_;
  }
}

void DrawnPoses::Carry(Transform& root, const Pose& by, const Mat4& byMatrix) {
  walk_.clear();
  walk_.push_back(&root);
  while (!walk_.empty()) {
    Transform* t = walk_.back();
    walk_.pop_back();
    SceneObject& o = t->gameObject();
    if (!o.activeSelf()) continue;  // nothing under it is drawn
    for (const auto& c : o.components()) {
      // An exact type test: far cheaper than a cast over hundreds of parts a frame, and neither
      // class is derived from (a component's copy is made as its own class).
      const Component& component = *c;
      const std::type_info& type = typeid(component);
      if (type == typeid(MeshRenderer)) {
        auto* r = static_cast<MeshRenderer*>(c.get());
        if (r->drawnSlot_.frame != frame_) {
          r->drawnSlot_.frame = frame_;
          r->drawnSlot_.index = uint32_t(matrices_.size());
          matrices_.emplace_back();
        }
        matrices_[r->drawnSlot_.index] = byMatrix * t->localToWorld();
      } else if (type == typeid(Camera)) {
        auto* cam = static_cast<Camera*>(c.get());
        if (cam->drawnSlot_.frame != frame_) {
          cam->drawnSlot_.frame = frame_;
          cam->drawnSlot_.index = uint32_t(cameras_.size());
          cameras_.emplace_back();
        }
        cameras_[cam->drawnSlot_.index] = {by.position + by.rotation * t->position(),
                                           glm::normalize(by.rotation * t->rotation())};
      }
    }
    for (Transform* child : t->children()) walk_.push_back(child);
  }
}

}  // namespace qs
