// The world as a whole: repeatable runs, ray casts with layer masks, copies made by
// Instantiate, bodies and colliders coming and going.
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "physics_fixture.h"

namespace qs::test {
namespace {

// A small yard: a stack, a vehicle that drives and turns into it, a container swung on a hook
// and released, and a trigger on the way.
uint64_t RunYard(float steer, int steps) {
  PhysicsScene f;
  f.Ground();
  // Centres 2.62 m apart leave a 0.03 m gap between containers 2.59 m high; the lowest, at 1.295
  // m, just touches the ground.
  for (int t = 0; t < 3; ++t) f.Container({0, 1.295f + 2.62f * float(t), 20}, "Stack", true);
  auto v = f.MakeVehicle({0, PhysicsScene::VehicleRestHeight(), 0});
  SceneObject* hook = f.Hook({6, 12, 0});
  SceneObject* hung = f.Container({6, 10, 0}, "Hung");
  auto* j = hung->GetComponent<ConfigurableJoint>();
  j->yMotion = JointMotion::Locked;
  j->connectedBody = hook->GetComponent<RigidBody>();
  SceneObject* mark = f.scene.CreateObject("Mark");
  mark->transform().setPosition({0, 1, 10});
  // Four metres square and centred at z = 10, it spans z = 8 to 12, between the vehicle's start at
  // z = 0 and the stack at z = 20.
  mark->AddComponent<BoxCollider>(Vec3(4, 2, 4), Vec3(0.0f), true);
  v.drive(3000, 0, steer);
  for (int i = 0; i < steps; ++i) {
    // Computed from the step number rather than added up, so the hook's path is the same in each
    // run: at step 150 it is at x = 7.5.
    hook->transform().setPosition({6 + 0.01f * float(i), 12, 0});
    // With 300 steps the load is let go at step 150, so the hash covers both the hanging half and
    // the free fall after it.
    if (i == steps / 2) {
      j->yMotion = JointMotion::Free;
      j->connectedBody = nullptr;
    }
    f.Steps(1);
  }
  return f.world.StateHash();
}

TEST(PhysicsDeterminism, IdenticalRunsGiveIdenticalStates) {
  const uint64_t a = RunYard(5.0f, 300);
  const uint64_t b = RunYard(5.0f, 300);
  // The hashes must match exactly, with no tolerance. Each run builds its own scene in the same
  // process, so state leaking from the first into the second would show here.
  EXPECT_EQ(a, b);
  // The hash does see the run: another steer angle gives another state.
  EXPECT_NE(a, RunYard(6.0f, 300));
}

class WorldTest : public PhysicsTest {};

TEST_F(WorldTest, RaycastHitsTheNearestColliderOnTheAskedLayers) {
  Ground();
  SceneObject* c = Container({0, 1.295f, 0}, "Box", true);
  c->layer = 3;
  SceneObject* arm = scene.CreateObject("Arm", &c->transform());
  arm->layer = 5;
  // Local to the box at 1.295, so the arm's centre is at 4.295 and its top face at 4.795, above
  // the container's top at 2.59.
  arm->transform().setLocalPosition({0, 3, 0});
  arm->AddComponent<BoxCollider>(Vec3(1.0f));
  Steps(1);
  struct Case {
    uint32_t mask;
    const char* hit;
    float y;
  } cases[] = {
      {kAllLayers, "Arm", 4.795f},
      {~(1u << 5), "Box", 2.59f},
      {1u << 0, "Ground", 0.0f},
      {0u, nullptr, 0.0f},
  };
  // The ray goes straight down from y = 20, so a hit at height y must report a distance of 20 - y.
  // Masking out layer 5 makes the ray pass through the arm to the box below it.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.mask);
    RaycastHit hit;
    const bool got = world.Raycast({0, 20, 0}, {0, -1, 0}, 100.0f, hit, k.mask);
    ASSERT_EQ(got, k.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.collider->gameObject().name, k.hit);
    EXPECT_NEAR(hit.point.y, k.y, 1e-3f);
    EXPECT_NEAR(hit.distance, 20.0f - k.y, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    // The arm has no body of its own: its hit reports the container's, the body of its parent. The
    // ground has none, so null is expected.
    EXPECT_EQ(hit.rigidbody,
              std::string(k.hit) == "Ground" ? nullptr : c->GetComponent<RigidBody>());
  }
  RaycastHit hit;
  // The highest face, the arm's at 4.795, is 15.2 m below the start, so a reach of 10 m falls
  // short.
  EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, -1, 0}, 10.0f, hit)) << "beyond its reach";
  EXPECT_FALSE(world.Raycast({0, 20, 0}, {0, 0, 0}, 10.0f, hit)) << "no direction";
}

TEST_F(WorldTest, InstantiatedCopiesGetBodiesOfTheirOwnAndRemappedJoints) {
  Ground();
  // An inactive template: a hook with a container hanging from it.
  SceneObject* tmpl = scene.CreateObject("Crane");
  SceneObject* hook = Hook({0, 0, 0});
  hook->transform().setParent(&tmpl->transform(), false);
  hook->transform().setLocalPosition({0, 12, 0});
  SceneObject* box = Container({0, 0, 0}, "Load");
  box->transform().setParent(&tmpl->transform(), false);
  box->transform().setLocalPosition({0, 10, 0});
  auto* j = box->GetComponent<ConfigurableJoint>();
  j->yMotion = JointMotion::Locked;
  j->connectedBody = hook->GetComponent<RigidBody>();
  // Switched off before the first step, so the template's hook has no Bullet body when it is
  // checked below.
  tmpl->SetActive(false);
  Steps(1);
  EXPECT_EQ(hook->GetComponent<RigidBody>()->bulletBody(), nullptr);

  SceneObject* a = scene.Instantiate(*tmpl, {0, 0, 0}, Quat(1, 0, 0, 0));
  SceneObject* b = scene.Instantiate(*tmpl, {30, 0, 0}, Quat(1, 0, 0, 0));
  a->SetActive(true);
  b->SetActive(true);
  Steps(50);
  for (SceneObject* copy : {a, b}) {
    auto* copyHook = copy->transform().find("Hook")->gameObject().GetComponent<RigidBody>();
    auto* copyBox = copy->transform().find("Load");
    ASSERT_NE(copyHook->bulletBody(), nullptr);
    EXPECT_NE(copyHook->bulletBody(), hook->GetComponent<RigidBody>()->bulletBody());
    // The copied joint must point at the hook copied with it; still aimed at the template's hook,
    // it would be tied to something with no Bullet body.
    EXPECT_EQ(copyBox->gameObject().GetComponent<ConfigurableJoint>()->connectedBody.get(),
              copyHook);
    // Each load hangs from its own hook.
    EXPECT_NEAR(copyBox->position().y, 10.0f, 1e-3f);
  }
  // Two copies with a hook and a load each make four; neither the ground nor the inactive template
  // adds to the count.
  EXPECT_EQ(world.bodyCount(), 4 + 0);
}

TEST_F(WorldTest, CollidersJoinAndLeaveTheirBodyAndStaticOnesFollowTheirTransform) {
  Ground();
  SceneObject* o = scene.CreateObject("Thing");
  o->transform().setPosition({0, 5, 0});
  auto* rb = o->AddComponent<RigidBody>(100.0f);
  o->AddComponent<BoxCollider>(Vec3(1.0f));
  SceneObject* part = scene.CreateObject("Part", &o->transform());
  part->transform().setLocalPosition({2, 0, 0});
  auto* partBox = part->AddComponent<BoxCollider>(Vec3(1.0f));
  Steps(1);
  EXPECT_EQ(partBox->attachedRigidbody(), rb);
  // The centre of mass sits between the two equal boxes.
  EXPECT_NEAR(rb->worldCenterOfMass().x, 1.0f, 1e-4f);
  // Deactivating the part takes its box out of the compound, so the centre of mass returns from x
  // = 1 to the remaining box at x = 0.
  part->SetActive(false);
  Steps(1);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 0.0f, 1e-4f);
  // Without a body, a collider is static and moves only when its transform does.
  scene.Destroy(rb);
  part->SetActive(true);
  Steps(1);
  EXPECT_EQ(partBox->attachedRigidbody(), nullptr);
  // Only the parent is moved. The part, 2 m along x from it, lands at x = 12 with its top at y =
  // 1, and its static collider has to follow. The ray at x = 12 misses the parent's own box, which
  // ends at 10.5.
  o->transform().setPosition({10, 0.5f, 0});
  Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(world.Raycast({12, 10, 0}, {0, -1, 0}, 20.0f, hit));
  EXPECT_EQ(hit.collider, partBox);
  EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
  EXPECT_NEAR(partBox->bounds().center().x, 12.0f, 1e-4f);
  EXPECT_NEAR(partBox->bounds().size().y, 1.0f, 1e-4f);
}

TEST_F(WorldTest, SleepingStacksStayAsleepUntilTouched) {
  Ground();
  std::vector<SceneObject*> stack;
  for (int t = 0; t < 4; ++t)
    stack.push_back(Container({0, 1.295f + 2.62f * float(t), 0}, "S", true));
  Steps(100);
  for (SceneObject* s : stack) EXPECT_TRUE(s->GetComponent<RigidBody>()->IsSleeping());
  // A container dropped onto the top wakes the stack, which settles and sleeps again.
  SceneObject* dropped = Container({0, 1.295f + 2.62f * 4 + 2.0f, 0}, "Dropped");
  // The fall takes about 0.65 s, or 33 steps of 0.02 s, so after 40 the box has landed but nothing
  // has had time to go back to sleep.
  Steps(40);  // about the time it takes to fall 2 m
  EXPECT_FALSE(stack.back()->GetComponent<RigidBody>()->IsSleeping());
  Steps(400);
  for (SceneObject* s : stack) EXPECT_TRUE(s->GetComponent<RigidBody>()->IsSleeping());
  EXPECT_TRUE(dropped->GetComponent<RigidBody>()->IsSleeping());
  // Measured from the box beneath, not from the ground, so small settling lower in the stack does
  // not count. One full height between centres means it rests flat on top.
  EXPECT_NEAR(dropped->transform().position().y - stack.back()->transform().position().y, 2.59f,
              0.01f);
}

TEST_F(WorldTest, KinematicAndBackWithoutAJump) {
  Ground();
  SceneObject* o = scene.CreateObject("Machine");
  o->transform().setPosition({0, 10, 0});
  auto* rb = o->AddComponent<RigidBody>(500.0f);
  o->AddComponent<BoxCollider>(Vec3(1.0f));
  Steps(30);
  const float fallen = o->transform().position().y;
  ASSERT_LT(fallen, 9.0f);
  // After 30 steps the body is falling at nearly 6 m/s; turning kinematic has to stop that motion.
  rb->setIsKinematic(true);
  Steps(20);
  EXPECT_NEAR(o->transform().position().y, fallen, 1e-4f) << "a kinematic body does not fall";
  o->transform().setPosition({3, 8, 0});
  Steps(1);
  EXPECT_NEAR(rb->worldCenterOfMass().x, 3.0f, 1e-4f) << "and follows its transform";
  rb->setIsKinematic(false);
  Steps(1);
  EXPECT_NEAR(o->transform().position().x, 3.0f, 1e-4f);
  // One step of fresh fall is about 4 mm, well within the tolerance. Fall speed kept from before
  // the switch, nearly 6 m/s, would move it about 0.12 m and fail.
  EXPECT_NEAR(o->transform().position().y, 8.0f, 0.05f);
  Steps(150);
  EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f) << "dynamic again, it falls to rest";
}

TEST(PhysicsQueries, RaycastGoesToTheActiveScene) {
  // The scene manager's state is static, so it is cleared before and after the test to keep scenes
  // from carrying over between tests.
  SceneManager::ClearForTests();
  RaycastHit hit;
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit)) << "no scene, no hit";
  SceneManager::Register("bare", [](Scene& s) { s.CreateObject("Nothing"); });
  SceneManager::LoadSceneNow("bare");
  EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  // A query on a scene without physics must answer no without creating a PhysicsWorld as a side
  // effect.
  EXPECT_EQ(SceneManager::active()->findSystem<PhysicsWorld>(), nullptr) << "asking made a world";
  SceneManager::Register(
      "ray", [](Scene& s) { s.CreateObject("Floor")->AddComponent<BoxCollider>(Vec3(10, 1, 10)); });
  SceneManager::LoadSceneNow("ray");
  // No frame is ticked in this test, so the pending starts are run by hand before the ray is cast.
  SceneManager::active()->StartPending();
  // The direction has length 2 on purpose: the distance must still come back in metres, 5 - 0.5 =
  // 4.5 to the floor's top, not 2.25.
  ASSERT_TRUE(Physics::Raycast({0, 5, 0}, {0, -2, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 4.5f, 1e-4f);
  EXPECT_EQ(hit.collider->gameObject().name, "Floor");
  SceneManager::ClearForTests();
}

// Moves its object in FixedUpdate, as a crane controller moves its kinematic hook.
class Lifter : public ComponentT<Lifter> {
 public:
  void FixedUpdate() override { transform().translate({0, 0.1f, 0}); }
};

TEST(PhysicsFrameLoop, WhatFixedUpdateMovesIsSimulatedInTheSameStep) {
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
  SceneManager::Register("lift", [](Scene& s) {
    SceneObject* hook = s.CreateObject("Hook");
    hook->AddComponent<RigidBody>(10.0f)->setIsKinematic(true);
    hook->AddComponent<BoxCollider>(Vec3(1.0f));
    hook->AddComponent<Lifter>();
    SceneObject* load = s.CreateObject("Load");
    load->transform().setPosition({0, -2, 0});
    load->AddComponent<RigidBody>(10.0f);
    load->AddComponent<BoxCollider>(Vec3(1.0f));
    auto* j = load->AddComponent<ConfigurableJoint>();
    j->connectedBody = hook->GetComponent<RigidBody>();
    // Without gravity the load has no weight to stretch the joint, so any offset from the hook is
    // lag.
    load->GetComponent<RigidBody>()->setUseGravity(false);
  });
  SceneManager::LoadSceneNow("lift");
  // Each tick is one fixed step, so ten lifts of 0.1 m bring the hook from 0 to 1 and the load
  // from -2 to -1. A body that took its transform only after the simulation would still be at 0.9.
  for (int i = 0; i < 10; ++i) FrameLoop::Tick(0.02);
  Scene& s = *SceneManager::active();
  auto* hook = s.Find("Hook")->GetComponent<RigidBody>();
  auto* load = s.Find("Load");
  EXPECT_NEAR(hook->transform().position().y, 1.0f, 1e-4f);
  EXPECT_NEAR(hook->worldCenterOfMass().y, 1.0f, 1e-4f) << "the body lags its transform";
  EXPECT_NEAR(load->transform().position().y, -1.0f, 1e-3f) << "the load lags its hook";
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
}

TEST_F(WorldTest, ForcesLocksAndModes) {
  struct Case {
    const char* what;
    uint32_t locks;
    std::function<void(RigidBody&)> push;
    Vec3 velocity;     // expected after one step
    Vec3 angularSign;  // expected sign of the angular velocity per axis (0: none)
  } cases[] = {
      {"velocity change ignores mass",
       kFreezeNone,
       [](RigidBody& b) {
         b.AddForce({2, 0, 0}, ForceMode::VelocityChange);
       },
       {2, 0, 0},
       {0, 0, 0}},
      {"impulse divides by mass",
       kFreezeNone,
       [](RigidBody& b) {
         // 400 N s on the 200 kg body gives 2 m/s.
         b.AddForce({0, 0, 400}, ForceMode::Impulse);
       },
       {0, 0, 2},
       {0, 0, 0}},
      {"force acts over the step",
       kFreezeNone,
       [](RigidBody& b) {
         // 10000 N on 200 kg is 50 m/s^2, which over one step of 0.02 s gives 1 m/s.
         b.AddForce({0, 10000, 0});
       },
       {0, 1, 0},
       {0, 0, 0}},
      {"acceleration ignores mass",
       kFreezeNone,
       [](RigidBody& b) {
         b.AddForce({50, 0, 0}, ForceMode::Acceleration);
       },
       {1, 0, 0},
       {0, 0, 0}},
      {"off-centre push turns the body",
       kFreezeNone,
       [](RigidBody& b) {
         // The lever arm (1, 0, 0) crossed with a push along +Z points along -Y, hence the
         // negative sign expected. The linear velocity is the same as for a central impulse.
         b.AddForceAtPosition({0, 0, 400}, b.worldCenterOfMass() + Vec3(1, 0, 0),
                              ForceMode::Impulse);
       },
       {0, 0, 2},
       {0, -1, 0}},
      {"locked rotation keeps it square",
       kFreezeRotation,
       [](RigidBody& b) {
         b.AddForceAtPosition({0, 0, 400}, b.worldCenterOfMass() + Vec3(1, 0, 0),
                              ForceMode::Impulse);
       },
       {0, 0, 2},
       {0, 0, 0}},
      {"locked X loses that part of a push",
       kFreezePositionX,
       [](RigidBody& b) {
         b.AddForce({2, 0, 1}, ForceMode::VelocityChange);
       },
       {0, 0, 1},
       {0, 0, 0}},
      {"torque about Y",
       kFreezeNone,
       [](RigidBody& b) {
         b.AddTorque({0, 1, 0}, ForceMode::VelocityChange);
       },
       {0, 0, 0},
       {0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene f;
    SceneObject* o = f.scene.CreateObject("Body");
    auto* b = o->AddComponent<RigidBody>(200.0f);
    b->setUseGravity(false);
    b->setAngularDrag(0.0f);
    b->setConstraints(c.locks);
    o->AddComponent<BoxCollider>(Vec3(1, 1, 1));
    // This step lets the body take in its collider before a push reads worldCenterOfMass(). The
    // push then acts during the single step that follows, which the expected velocities rely on.
    f.Steps(1);
    c.push(*b);
    f.Steps(1);
    EXPECT_LT(glm::length(b->velocity() - c.velocity), 1e-3f)
        << b->velocity().x << " " << b->velocity().y << " " << b->velocity().z;
    for (int k = 0; k < 3; ++k) {
      const float w = b->angularVelocity()[k];
      // Where a turn is expected only its direction and a minimum rate are checked: multiplying by
      // the sign makes -1 demand a rate below -0.1 rad/s. The other axes must stay still.
      if (c.angularSign[k] == 0)
        EXPECT_NEAR(w, 0.0f, 1e-4f) << "axis " << k;
      else
        EXPECT_GT(w * c.angularSign[k], 0.1f) << "axis " << k;
    }
  }
}

}  // namespace
}  // namespace qs::test
