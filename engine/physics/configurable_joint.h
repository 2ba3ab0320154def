// ConfigurableJoint: per-axis motion Locked or Free, connected to a body or to the world.
//
// The three states the game switches between, at any moment and without a jump:
// - connected to nothing with only yMotion Free: the body can only move straight up and down
//   (done with Bullet's linear and angular factors, so a sleeping stack costs no solver rows);
// - every motion Locked and connected to a body: held rigidly at the offset it had when
//   connected. A Bullet constraint carries the dynamics (a trailer feels its load) and after
//   each step the body is put exactly at that offset, so it follows a kinematic hook moved by
//   its transform without lag or drift;
// - the same with a dynamic trailer body.
// World-connected axes are the world's axes. The fields are read before every step, so the
// coupling code just assigns them. Collisions between the two bodies are off while connected.
//
// A load connected to a hook also never collides with the bodies the hook hangs under (a box on
// a spreader and the machine that carries the spreader): held rigidly by an anchor that does not
// give, any touch between the two would push the machine about by its own load. The pairs are
// kept in step with the connection at every fixed step, between the joints' update and the
// Bullet step.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btGeneric6DofSpring2Constraint;
class btCollisionObject;

namespace qs {

class PhysicsWorld;
class RigidBody;

enum class JointMotion { Locked, Free };

class ConfigurableJoint : public ComponentT<ConfigurableJoint> {
 public:
  ConfigurableJoint();
  ConfigurableJoint(const ConfigurableJoint& o);
  ~ConfigurableJoint() override;

  JointMotion xMotion = JointMotion::Locked;
  JointMotion yMotion = JointMotion::Locked;
  JointMotion zMotion = JointMotion::Locked;
  JointMotion angularXMotion = JointMotion::Locked;
  JointMotion angularYMotion = JointMotion::Locked;
  JointMotion angularZMotion = JointMotion::Locked;
  // None means the world.
  Ref<RigidBody> connectedBody;

  void OnEnable() override;
  void OnDisable() override;
  void FixedUpdate() override;
  void RemapRefs(const RefRemapper& remap) override { remap(connectedBody); }

 private:
  friend class PhysicsWorld;
  struct Applied {
    JointMotion m[6] = {JointMotion::Free, JointMotion::Free, JointMotion::Free,
                        JointMotion::Free, JointMotion::Free, JointMotion::Free};
    RigidBody* body = nullptr;  // the jointed body (on this object)
    RigidBody* connected = nullptr;
    bool operator==(const Applied& o) const;
  };
  Applied wanted() const;
  bool allLocked() const;
  // The cheap check made for every joint every step; thousands of standing containers pass it
  // without touching anything but this component.
  bool upToDate() const {
    if (!active_ || xMotion != applied_.m[0] || yMotion != applied_.m[1] ||
        zMotion != applied_.m[2] || angularXMotion != applied_.m[3] ||
        angularYMotion != applied_.m[4] || angularZMotion != applied_.m[5])
      return false;
    // A body that goes away or is rebuilt marks its joints out of date itself.
    return connectedBody.raw() == applied_.connected || wanted() == applied_;
  }

  PhysicsWorld* world_ = nullptr;
  RigidBody* ownBody_ = nullptr;  // the registered body on this object
  int index_ = -1;                // slot in the world's joint list
  Applied applied_;
  bool active_ = false;  // applied_ is in force
  std::unique_ptr<btGeneric6DofSpring2Constraint> constraint_;
  // Pose of this body's Bullet frame in the connected body's Bullet frame, fixed at connect.
  Vec3 offsetPos_{0.0f};
  Quat offsetRot_{1, 0, 0, 0};

  // The hook's owners this body is kept clear of (see the note atop this file).
  void keepClearOfHookOwners();
  void forgetHookOwners();
  struct Clear {
    Ref<RigidBody> body;
    btCollisionObject* bullet;  // its Bullet object when the pair was made
  };
  std::vector<Clear> clearOf_;
  const RigidBody* clearFor_ = nullptr;     // the hook the list was made for
  btCollisionObject* clearFrom_ = nullptr;  // this body's Bullet object then
};

}  // namespace qs
