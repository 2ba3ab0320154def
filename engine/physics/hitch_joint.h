// HitchJoint: a fifth wheel. Joins this object's body (a trailer) to another (its tractor) at
// one point that never comes apart: the trailer turns on it about the tractor's up axis up to a
// stop on either side, and pitches and rolls on it a little.
//
// The joint is made by the PhysicsWorld once both bodies exist and are dynamic, and made again
// whenever either body is rebuilt (its centre of mass, mass or shape changed): its frames are
// the anchors' poses on each body, so the zero angle is the two standing in line and a
// rebuild does not take a bent pose as straight. Collisions between the two bodies are off.
#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

class btGeneric6DofSpring2Constraint;

namespace qs {

class PhysicsWorld;
class RigidBody;

class HitchJoint : public ComponentT<HitchJoint> {
 public:
  HitchJoint();
  HitchJoint(const HitchJoint& o);
  ~HitchJoint() override;

  Ref<RigidBody> connectedBody;      // the tractor
  Ref<SceneObject> anchor;           // on this body: the kingpin
  Ref<SceneObject> connectedAnchor;  // on the tractor: the fifth wheel's top
  float yawLimit = 85.0f;            // degrees either way
  float pitchLimit = 8.0f;
  float rollLimit = 3.0f;

  // The joint holds in Bullet now.
  bool isJoined() const { return constraint_ != nullptr; }
  // Angle of this body about the connected body's up axis, degrees, positive to the right.
  float articulation() const;

  void OnEnable() override;
  void OnDisable() override;
  void RemapRefs(const RefRemapper& m) override {
    m(connectedBody);
    m(anchor);
    m(connectedAnchor);
  }

 private:
  friend class PhysicsWorld;
  // Makes, keeps or drops the Bullet constraint to match the bodies as they are.
  void sync();
  void release();

  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
  const void* builtA_ = nullptr;  // the Bullet bodies the constraint was made on
  const void* builtB_ = nullptr;
  uint32_t buildsA_ = 0, buildsB_ = 0;
};

}  // namespace qs
