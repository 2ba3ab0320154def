// RigidBody: a simulated body made of the colliders of its subtree.
//
// Dynamic bodies write their object's transform after each step; kinematic bodies follow it.
// Code that moves a dynamic body's transform teleports the body (velocity kept). The Bullet
// body is made lazily by the PhysicsWorld at the next step, so a copy made by Instantiate gets
// its own. Settings are applied at once when the Bullet body exists and kept until then; mass,
// kinematic flag and centre of mass rebuild the body in place at the next step. A body that is
// disabled leaves the world, and its colliders stand as static ones until it is back.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

class btRigidBody;
class btCollisionShape;
class btCompoundShape;
class btBoxShape;

namespace qs {

class PhysicsWorld;
class Collider;
class ConfigurableJoint;
class WheelCollider;

// Per-axis locks in world axes, combined as bits.
enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

class RigidBody : public ComponentT<RigidBody> {
 public:
  RigidBody();
  explicit RigidBody(float mass);
  RigidBody(const RigidBody& o);
  ~RigidBody() override;

  // A body spawned exactly at rest (a stacked container) can start asleep, so that thousands
  // of them cost nothing until something touches them.
  bool startAsleep = false;

  float mass() const { return mass_; }
  void setMass(float kg);
  bool isKinematic() const { return kinematic_; }
  void setIsKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on);
  float drag() const { return drag_; }
  float angularDrag() const { return angularDrag_; }
  void setDrag(float linear);
  void setAngularDrag(float angular);
  uint32_t constraints() const { return constraints_; }
  void setConstraints(uint32_t freezeBits);

  // Centre of mass in the object's local frame. Unless set, the volume centroid of the solid
  // colliders.
  Vec3 centerOfMass() const { return com_; }
  void setCenterOfMass(const Vec3& local);
  void ResetCenterOfMass();
  Vec3 worldCenterOfMass() const;

  // World velocity of the centre of mass (m/s) and angular velocity (rad/s).
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  Vec3 GetPointVelocity(const Vec3& worldPoint) const;

  void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint,
                          ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void AddRelativeForce(const Vec3& localForce, ForceMode mode = ForceMode::Force);

  bool IsSleeping() const;
  void Sleep();
  void WakeUp();

  // The Bullet body, once made (for benchmarks and tools; game code has no need of it).
  btRigidBody* bulletBody() const { return body_.get(); }
  // The solid collider behind a child of the body's shape, or none.
  Collider* colliderAt(int shapeIndex) const {
    return shapeIndex >= 0 && size_t(shapeIndex) < solids_.size() ? solids_[size_t(shapeIndex)]
                                                                  : nullptr;
  }

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class PhysicsWorld;
  friend class TriggerSystem;
  friend class ConfigurableJoint;
  friend class WheelCollider;
  friend class HitchJoint;
  void applyFactors();
  void applyGravityFlag();  // never wakes the body
  Vec3 effectiveCom() const;

  float mass_ = 1.0f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  uint32_t constraints_ = kFreezeNone;
  bool customCom_ = false;
  Vec3 com_{0.0f};
  Vec3 pendingVelocity_{0.0f};
  Vec3 pendingAngular_{0.0f};

  // Held by the world; never copied.
  PhysicsWorld* world_ = nullptr;
  std::unique_ptr<btRigidBody> body_;
  std::unique_ptr<btCompoundShape> compound_;
  btCollisionShape* shape_ = nullptr;  // compound_, or its only box when that needs no offset
  std::vector<Collider*> solids_;      // by compound child index; null once detached
  std::vector<ConfigurableJoint*> jointRefs_;  // joints applied to or connected to this body
  int index_ = -1;                             // slot in the world's body list
  Vec3 shapeCom_{0.0f};                        // the centre of mass the shape was built around
  Vec3 jointLinear_{1.0f};  // motion a world-connected joint allows, per world axis
  Vec3 jointAngular_{1.0f};
  bool dirty_ = true;
  uint32_t builds_ = 0;  // times the Bullet body was made or rebuilt (hitches follow it)
  bool inDirtyList_ = false;
  int depth_ = 0;  // hierarchy depth: parents are written back before children
  uint64_t order_ = 0;
  bool teleported_ = false;
  uint64_t moverStep_ = 0;  // the step in which this body last moved
  Vec3 prevPos_{0.0f};      // object pose at the end of the previous step, for trigger sweeps
  Quat prevRot_{1, 0, 0, 0};
};

}  // namespace qs
