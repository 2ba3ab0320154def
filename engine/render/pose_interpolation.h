// DrawnPoses: the poses a frame is drawn with, so that motion stepped at 50 Hz looks smooth at
// 60 Hz or more.
//
// Physics writes a moving body's transform once a step; a frame that falls between two steps
// draws the body between its step's start and end poses, at alpha = the frame loop's leftover
// time / the step (lerp for the position, slerp for the rotation). That is the real motion
// delayed by one step, advancing evenly from frame to frame. The body's whole subtree is drawn
// carried along rigidly (its parts, a kinematic part under it at the pose code gave it this
// frame, a camera riding it, anything hung under it); a body below another moving body uses its
// own poses.
//
// Why an override read by the renderer alone, rather than putting the drawn poses into the
// transforms for the render pass and back after it: Transform's setters re-normalise the
// rotation, so a pose put back is not always the same to the last bit (a third of rotations
// differ), and every set marks the whole subtree changed, which the physics world reads as a
// teleport of the bodies in it. Rules, triggers, scripts and autoplay must see exactly what they
// would in a headless run; with the override nothing they can read is touched.
//
// Rules it keeps:
// - A body moved by code since the step (its real pose is no longer the step's end) is drawn
//   where code put it; a body put somewhere by code before a step starts that step there. A
//   teleport is never drawn as a slide.
// - Cost: only the latest step's moved bodies and their subtrees are walked; thousands of
//   sleeping boxes cost nothing. Nothing at all happens unless a renderer asks for drawn poses.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/mesh_renderer.h"

namespace qs {

class Scene;

class DrawnPoses {
 public:
  // Works out the drawn poses from the scene's latest physics step at alpha in [0, 1] (0 the
  // step's start, 1 its end). The first call makes the scene keep a pose history from its next
  // step on; until then everything is drawn at its real pose.
  void Prepare(Scene& scene, float alpha);
  // Everything is drawn at its real pose until the next Prepare.
  void Clear();

  // World matrix the renderer draws r with.
  const Mat4& Matrix(const MeshRenderer& r) const {
    return r.drawnSlot_.frame == frame_ ? matrices_[r.drawnSlot_.index]
                                        : r.transform().localToWorld();
  }
  // World pose the camera draws from.
  Vec3 Position(const Camera& c) const {
    return c.drawnSlot_.frame == frame_ ? cameras_[c.drawnSlot_.index].position
                                        : c.transform().position();
  }
  Quat Rotation(const Camera& c) const {
    return c.drawnSlot_.frame == frame_ ? cameras_[c.drawnSlot_.index].rotation
                                        : c.transform().rotation();
  }
  Mat4 ViewMatrix(const Camera& c) const { return Camera::ViewMatrixAt(Position(c), Rotation(c)); }

  // Bodies drawn off their real pose this frame, and the renderers and cameras they carry.
  int bodies() const { return bodies_; }
  int renderers() const { return int(matrices_.size()); }
  int cameras() const { return int(cameras_.size()); }
  float alpha() const { return alpha_; }

 private:
  struct Pose {
    Vec3 position;
    Quat rotation;
  };
  // Carries the subtree under t (t included) by the rigid motion `by`.
  void Carry(Transform& t, const Pose& by, const Mat4& byMatrix);

  // Never matches a slot: slots are given frames from 1 on.
  uint64_t frame_ = ~uint64_t(0);
  std::vector<Mat4> matrices_;  // per stamped renderer
  std::vector<Pose> cameras_;   // per stamped camera
  std::vector<Transform*> walk_;
  int bodies_ = 0;
  float alpha_ = 1.0f;
};

}  // namespace qs
