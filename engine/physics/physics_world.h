// PhysicsWorld: the scene's Bullet world and the bridge between it and the scene graph.
//
// One fixed step, in this order: build what is new or changed (bodies, shapes, static
// colliders); push kinematic and code-moved transforms; apply joint changes; FixedUpdate of the
// components runs in between; push again whatever FixedUpdate moved (joint changes made there
// wait for the next step); the wheels' forces; one Bullet step; joints put their bodies at
// their exact offsets; dynamic transforms written back; triggers tested and their enter/exit
// events dispatched to both objects of each pair.
// Deterministic: one thread, a fixed step, and every list walked in registration order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/scene.h"

class btDefaultCollisionConfiguration;
class btCollisionDispatcher;
class btDbvtBroadphase;
class btSequentialImpulseConstraintSolver;
class btDiscreteDynamicsWorld;
class btDynamicsWorld;
class btCollisionObject;
class btBoxShape;

namespace qs {

class RigidBody;
class Collider;
class ConfigurableJoint;
class WheelCollider;
class HitchJoint;
class TriggerSystem;

struct RaycastHit {
  Vec3 point{0.0f};
  Vec3 normal{0.0f};
  float distance = 0.0f;
  Collider* collider = nullptr;
  RigidBody* rigidbody = nullptr;
};

constexpr uint32_t kAllLayers = 0xffffffffu;

class PhysicsWorld : public SceneSystem {
 public:
  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;

  void BeforeFixedUpdate() override;
  void Step(float dt) override;
  void OnObjectDeleted(SceneObject& obj) override;

  // Closest solid collider along the ray whose object's layer is in layerMask. Triggers are
  // not hit.
  bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               uint32_t layerMask = kAllLayers);

  Vec3 gravity() const;
  void setGravity(const Vec3& g);
  uint64_t steps() const { return steps_; }
  // A hash of the pose and velocity of every body, in registration order.
  uint64_t StateHash() const;
  btDiscreteDynamicsWorld& bullet() { return *world_; }
  int bodyCount() const { return int(bodies_.size()); }

  // Called by the components.
  void addBody(RigidBody* b);
  void removeBody(RigidBody* b);
  void markDirty(RigidBody* b);
  void addCollider(Collider* c);
  void removeCollider(Collider* c);
  void colliderChanged(Collider* c);
  void addJoint(ConfigurableJoint* j);
  void removeJoint(ConfigurableJoint* j);
  void addWheel(WheelCollider* w);
  void removeWheel(WheelCollider* w);
  void addHitch(HitchJoint* h);
  void removeHitch(HitchJoint* h);

 private:
  friend class TriggerSystem;
  void sync();
  void buildPending();
  void resolveColliders();
  void resolve(Collider* c);
  void detach(Collider* c);
  void buildBody(RigidBody* b);
  void destroyBullet(RigidBody* b);
  void makeStatic(Collider* c);
  void placeStatic(Collider* c);
  void pushTransforms();
  void syncJoints();
  void syncHitches();
  void applyJoint(ConfigurableJoint* j);
  void releaseJoint(ConfigurableJoint* j);
  void projectJoints();
  void followKinematicHooks();
  void pullTransforms();
  void runWheels(btDynamicsWorld& world, float dt);
  void markAlsoCarried();
  static void PreTick(btDynamicsWorld* world, float dt);
  btBoxShape* boxShape(const Vec3& half);
  void collectSubtreeColliders(SceneObject& o, RigidBody* owner, std::vector<Collider*>& out);

  Scene& scene_;
  std::unique_ptr<btDefaultCollisionConfiguration> config_;
  std::unique_ptr<btCollisionDispatcher> dispatcher_;
  std::unique_ptr<btDbvtBroadphase> broadphase_;
  std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
  std::unique_ptr<btDiscreteDynamicsWorld> world_;
  std::map<std::array<float, 3>, std::unique_ptr<btBoxShape>> boxes_;
  std::unique_ptr<TriggerSystem> triggers_;

  std::vector<RigidBody*> bodies_;  // registration order
  std::vector<RigidBody*> dirtyBodies_;
  std::vector<Collider*> unresolved_;
  std::vector<Collider*> statics_;  // solid colliders without a body
  std::vector<ConfigurableJoint*> joints_;
  std::vector<ConfigurableJoint*> connectedJoints_;  // those holding a Bullet constraint
  std::vector<WheelCollider*> wheels_;
  std::vector<HitchJoint*> hitches_;
  std::vector<RigidBody*> movers_;  // bodies that moved this step
  uint64_t order_ = 0;
  uint64_t steps_ = 0;
  uint64_t pushedAt_ = 0;  // the transform change count when last pushed
};

namespace Physics {
// Ray cast in the active scene's physics world; false when there is none.
bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
             uint32_t layerMask = kAllLayers);
}  // namespace Physics

}  // namespace qs
