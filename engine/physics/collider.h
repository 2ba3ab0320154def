// Colliders: the shapes bodies are made of, and our own trigger volumes.
//
// A solid collider becomes a child of its body's compound shape (the body is the nearest
// RigidBody on its object or an ancestor); without a body it is a static object in the world.
// A trigger never enters Bullet's simulation: the PhysicsWorld tests it against the bodies'
// boxes itself after each step, so sleeping stacks stay asleep around it.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/obb.h"

class btCollisionObject;
class btBoxShape;

namespace qs {

class PhysicsWorld;
class RigidBody;

class Collider : public Component {
 public:
  Collider();
  ~Collider() override;

  bool isTrigger() const { return isTrigger_; }
  void setIsTrigger(bool trigger);

  // The body this collider is part of, or none for a static collider.
  RigidBody* attachedRigidbody() const { return attached_; }
  // The world box of this collider as the transforms stand now.
  virtual Obb worldBox() const = 0;
  // World axis-aligned bounds.
  Bounds bounds() const { return worldBox().bounds(); }

  void OnEnable() override;
  void OnDisable() override;

 protected:
  Collider(const Collider& o);
  // Size or centre changed: the owner's shape must be rebuilt.
  void shapeChanged();

 private:
  friend class PhysicsWorld;
  friend class TriggerSystem;
  bool isTrigger_ = false;

  // Held by the world; never copied.
  PhysicsWorld* world_ = nullptr;
  RigidBody* attached_ = nullptr;
  int solidIndex_ = -1;  // child index in the owner's compound
  std::unique_ptr<btCollisionObject> staticObject_;
  uint64_t order_ = 0;               // registration order, for deterministic event order
  std::vector<Collider*> insideOf_;  // the triggers that hold this collider
  int triggerIndex_ = -1;            // slot in the trigger list when this is a trigger
  uint64_t stamp_ = 0;               // last trigger pass that tested this collider
};

class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  BoxCollider(const Vec3& size, const Vec3& center = Vec3(0.0f), bool trigger = false);
  BoxCollider(const BoxCollider& o) = default;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<BoxCollider>(*this); }

  const Vec3& size() const { return size_; }
  const Vec3& center() const { return center_; }
  void setSize(const Vec3& s);
  void setCenter(const Vec3& c);

  Obb worldBox() const override;

 private:
  Vec3 size_{1.0f};
  Vec3 center_{0.0f};
};

}  // namespace qs
