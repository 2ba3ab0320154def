// PoseHistory: where each dynamic body that moved in the latest physics step stood when the step
// began and when it ended, so that a frame can be drawn between the two.
//
// The physics world fills it at the end of every step, when the scene has one; only a scene that
// is drawn makes one (see DrawnPoses), so a headless run pays nothing. The step's start is the
// pose the simulation started from: the end of the previous step, or wherever code put the body
// since (a reset), so a teleport is never drawn as a slide. Kinematic bodies are left out: code
// moves them and they stand where it put them. Only the latest step is held, parents before
// children; a body that did not move in it stands at its real pose and needs nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"

namespace qs {

class PoseHistory : public SceneSystem {
 public:
  struct Entry {
    Ref<RigidBody> body;
    Vec3 fromPosition{0.0f};  // object pose when the step began
    Quat fromRotation{1, 0, 0, 0};
    Vec3 toPosition{0.0f};  // and when it ended, as the step wrote it
    Quat toRotation{1, 0, 0, 0};
  };

  explicit PoseHistory(Scene& /*scene*/) {}

  // Called by the physics world once per step, after the bodies' transforms are written back.
  void BeginStep(uint64_t step) {
    step_ = step;
    entries_.clear();
  }
  // The body's transform holds the step's end pose.
  void Add(RigidBody& body, const Vec3& fromPosition, const Quat& fromRotation) {
    const Transform& t = body.transform();
    entries_.push_back(
        {Ref<RigidBody>(&body), fromPosition, fromRotation, t.position(), t.rotation()});
  }

  uint64_t step() const { return step_; }
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  uint64_t step_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace qs
