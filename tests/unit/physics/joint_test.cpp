// The three joint states a container goes through: standing, hanging, riding.
#include <gtest/gtest.h>

#include "physics_fixture.h"

namespace qs::test {
namespace {

// Drives containers through the physics world and measures how far they stray from the pose they
// should have. The tests attach a container's joint to another body, step the world, record the
// container's pose in that body's frame, then move the body and compare. Tolerances are mostly a
// millimetre or less, so one step of lag or of stray falling shows up. Steps must run before a
// result is read, since a change to a joint or body is only judged by the pose the next fixed step
// leaves.
constexpr float kHalfHeight = 2.59f / 2.0f;

class JointTest : public PhysicsTest {
 protected:
  // Locks the vertical axis, the one a standing container has free, and ties it to the hook's
  // body. Gravity goes off as well, so a test that wants the joint to bear the weight must turn it
  // on again after this call.
  void Hang(SceneObject* c, SceneObject* hook) {
    auto* j = c->GetComponent<ConfigurableJoint>();
    j->yMotion = JointMotion::Locked;
    j->connectedBody = hook->GetComponent<RigidBody>();
    c->GetComponent<RigidBody>()->setUseGravity(false);
  }
  // Undoes all three changes of Hang, gravity included; a caller that wants the container to float
  // must switch gravity off afterwards.
  void Release(SceneObject* c) {
    auto* j = c->GetComponent<ConfigurableJoint>();
    j->yMotion = JointMotion::Free;
    j->connectedBody = nullptr;
    c->GetComponent<RigidBody>()->setUseGravity(true);
  }
};

TEST_F(JointTest, ReleasedContainerFallsStraightRestsOnTheOneBelowAndCannotBePushed) {
  Ground();
  SceneObject* below = Container({0, kHalfHeight, 0}, "Below", true);
  // The centre starts at 1.295 + 2.62 + 4 = 7.915 m and comes to rest at 2.59 + 1.295 = 3.885 m, a
  // drop of about 4.03 m.
  const Vec3 start{0.3f, kHalfHeight + 2.62f + 4.0f, -0.2f};
  SceneObject* top = Container(start, "Top");
  top->transform().setRotation(QuatFromEuler(0, 90, 0));
  SceneObject* hook = Hook(start + Vec3(0, 1.6f, 0));
  Hang(top, hook);
  Steps(5);
  const Quat rot = top->transform().rotation();
  Release(top);
  auto* rb = top->GetComponent<RigidBody>();
  float lowest = top->transform().position().y;
  for (int i = 0; i < 400; ++i) {
    Steps(1);
    const Vec3 p = top->transform().position();
    ASSERT_NEAR(p.x, start.x, 1e-4f) << "step " << i;
    ASSERT_NEAR(p.z, start.z, 1e-4f) << "step " << i;
    ASSERT_LT(AngleBetween(top->transform().rotation(), rot), 0.01f);
    // Kept per step because the final height alone would not show a container that sank into the
    // lower one and was pushed back out.
    lowest = std::min(lowest, p.y);
  }
  const float topOfBelow = below->transform().position().y + kHalfHeight;
  const float bottomOfTop = top->transform().position().y - kHalfHeight;
  EXPECT_NEAR(bottomOfTop, topOfBelow, 0.01f);
  EXPECT_GT(lowest, topOfBelow + kHalfHeight - 0.05f) << "fell through";
  EXPECT_LT(rb->velocity().y, 0.05f);

  const Vec3 rested = top->transform().position();
  for (int i = 0; i < 50; ++i) {
    // Applied anew before every step; as a plain force, 5e6 N on 25000 kg would give 200 m/s²
    // along each axis, so an unlocked container would visibly shift.
    rb->AddForce({5e6f, 0, -5e6f});
    rb->AddTorque({1e7f, 1e7f, 1e7f});
    Steps(1);
  }
  EXPECT_NEAR(top->transform().position().x, rested.x, 1e-4f);
  EXPECT_NEAR(top->transform().position().z, rested.z, 1e-4f);
  EXPECT_LT(AngleBetween(top->transform().rotation(), rot), 0.01f);
}

TEST_F(JointTest, HangingContainerFollowsAKinematicHookExactlyAndDropsStraightWhenReleased) {
  Ground();
  SceneObject* hook = Hook({0, 20, 0});
  SceneObject* c = Container({0.2f, 18.0f, 0.5f});
  // Lets the start pass and one unattached step happen first, so the position taken next is the
  // one from which a jump on connecting is measured.
  Steps(1);
  const Vec3 before = c->transform().position();
  Hang(c, hook);
  Steps(1);
  EXPECT_LT(glm::length(c->transform().position() - before), 1e-4f) << "jumped when connected";
  // Stored in the hook's frame, so transformPoint gives the expected position for whatever pose
  // the hook takes later, including the swing around it during the turn.
  const Vec3 offset = hook->transform().inverseTransformPoint(c->transform().position());
  const Quat relRot = glm::inverse(hook->transform().rotation()) * c->transform().rotation();

  // An ASSERT in this lambda returns from the lambda only, so the loops below run on after a
  // failure and the step number tells the failures apart.
  auto expectOnHook = [&](int step) {
    const Vec3 want = hook->transform().transformPoint(offset);
    ASSERT_LT(glm::length(c->transform().position() - want), 1e-3f) << "step " << step;
    ASSERT_LT(AngleBetween(c->transform().rotation(), hook->transform().rotation() * relRot), 0.05f)
        << "step " << step;
  };
  // 10 m along X in 2 s, then a quarter turn while rising, each pose set by code per step.
  for (int i = 1; i <= 100; ++i) {
    hook->transform().setPosition({0.1f * float(i), 20, 0});
    Steps(1);
    expectOnHook(i);
  }
  for (int i = 1; i <= 50; ++i) {
    // Starts from x = 10, where the first loop ended, and reaches 0.02 * 50 = 1 m of rise and 1.8
    // * 50 = 90 degrees of yaw.
    hook->transform().setPositionAndRotation({10, 20 + 0.02f * float(i), 0},
                                             QuatFromEuler(0, 1.8f * float(i), 0));
    Steps(1);
    expectOnHook(100 + i);
  }
  EXPECT_NEAR(Yaw(c->transform().rotation()), 90.0f, 0.1f);

  Release(c);
  // The hook was still rising and turning in its last step; the checks below demand that none of
  // this becomes sideways drift once the container is let go.
  const Vec3 at = c->transform().position();
  Steps(60);
  EXPECT_NEAR(c->transform().position().x, at.x, 1e-3f);
  EXPECT_NEAR(c->transform().position().z, at.z, 1e-3f);
  EXPECT_LT(c->transform().position().y, at.y - 3.0f);
}

TEST_F(JointTest, ContainerLockedToATrailerRidesWithItThroughAccelerationTurnAndBraking) {
  Ground();
  Vehicle trailer = MakeVehicle({0, VehicleRestHeight(), 0});
  Steps(50);  // settle on the springs
  // The vehicle's box reaches 1.0 m above its root, so adding half the container's height puts its
  // underside exactly on the roof.
  SceneObject* c = Container(trailer.root->transform().position() + Vec3(0, 1.0f + kHalfHeight, 0));
  c->GetComponent<RigidBody>()->setMass(4000.0f);  // an empty box; the truck's springs suit that
  Steps(1);
  auto* j = c->GetComponent<ConfigurableJoint>();
  // Set by hand instead of through Hang, which would switch gravity off; here the container keeps
  // its weight while it rides.
  j->yMotion = JointMotion::Locked;
  j->connectedBody = trailer.body;
  Steps(1);
  const Vec3 offset = trailer.root->transform().inverseTransformPoint(c->transform().position());
  const Quat relRot =
      glm::inverse(trailer.root->transform().rotation()) * c->transform().rotation();
  const float startYaw = Yaw(trailer.root->transform().rotation());
  float worst = 0.0f;
  // The controls are set once and stay on the wheels for the whole phase, while worst carries over
  // from phase to phase, so one bound covers all 500 steps.
  auto ride = [&](int steps, float motor, float brake, float steer) {
    trailer.drive(motor, brake, steer);
    for (int i = 0; i < steps; ++i) {
      Steps(1);
      const Vec3 want = trailer.root->transform().transformPoint(offset);
      worst = std::max(worst, glm::length(c->transform().position() - want));
    }
  };
  ride(150, 3000.0f, 0, 0);
  const float cruise = trailer.speed();
  ride(150, 1500.0f, 0, 25.0f);
  const float turned = DeltaAngle(startYaw, Yaw(trailer.root->transform().rotation()));
  ride(200, 0, 20000.0f, 0);
  EXPECT_GT(cruise, 3.0f) << "the trailer did not get going";
  EXPECT_GT(turned, 20.0f) << "the trailer did not turn";
  // Speed is signed along the vehicle's forward axis, so the absolute value also catches rolling
  // backwards.
  EXPECT_LT(std::fabs(trailer.speed()), 0.1f) << "the trailer did not stop";
  EXPECT_LT(worst, 0.01f);
  EXPECT_LT(AngleBetween(c->transform().rotation(), trailer.root->transform().rotation() * relRot),
            0.05f);
}

TEST_F(JointTest, SwitchingStatesNeverJumps) {
  Ground();
  SceneObject* hook = Hook({0, 12, 0});
  SceneObject* c = Container({0, 9, 0});
  c->GetComponent<RigidBody>()->setUseGravity(false);
  Steps(2);
  for (int round = 0; round < 3; ++round) {
    const Vec3 p = c->transform().position();
    Hang(c, hook);
    Steps(1);
    EXPECT_LT(glm::length(c->transform().position() - p), 1e-4f) << "hang, round " << round;
    const Vec3 q = c->transform().position();
    Release(c);
    // Release has just turned gravity on. At 9.81 m/s² a single step of 0.02 s would drop the
    // container about 3.9 mm, more than the 1 mm allowed below.
    c->GetComponent<RigidBody>()->setUseGravity(false);
    Steps(1);
    EXPECT_LT(glm::length(c->transform().position() - q), 1e-3f) << "release, round " << round;
  }
}

TEST_F(JointTest, DestroyedHookLeavesTheContainerStanding) {
  Ground();
  SceneObject* hook = Hook({0, 12, 0});
  SceneObject* c = Container({0, 9, 0});
  Hang(c, hook);
  // Must follow Hang, which clears it. With gravity on, holding 9 m for five steps proves that the
  // joint carries the container.
  c->GetComponent<RigidBody>()->setUseGravity(true);
  Steps(5);
  EXPECT_NEAR(c->transform().position().y, 9.0f, 1e-3f);
  scene.Destroy(hook);
  // Deletions are flushed at the end of Steps, so the hook is gone only after this call, and the
  // joint is freed afterwards.
  Steps(1);
  c->GetComponent<ConfigurableJoint>()->yMotion = JointMotion::Free;
  // Two seconds, enough for the 9 - 1.295 = 7.705 m fall, which takes about 1.25 s at 9.81 m/s².
  Steps(100);
  EXPECT_NEAR(c->transform().position().y, kHalfHeight, 0.02f);
  EXPECT_NEAR(c->transform().position().x, 0.0f, 1e-4f);
}

TEST_F(JointTest, LoadOnAKinematicSpreaderOfADrivingMachineNeverTrailsIt) {
  Ground();
  Vehicle machine = MakeVehicle({0, VehicleRestHeight(), 0});
  SceneObject* spreader = scene.CreateObject("Spreader", &machine.root->transform());
  spreader->transform().setLocalPosition({0, 6, 0});
  // The spreader has a body of its own although it is a child of the machine, so its motion comes
  // from the parent's transform plus its local position.
  spreader->AddComponent<RigidBody>(500.0f)->setIsKinematic(true);
  Steps(30);  // settle on the springs
  // Lifted clear of the roof, as a spreader carries a box: a box left resting on the machine
  // while held by the machine's own spreader pushes the machine off its wheels.
  SceneObject* c = Container(machine.root->transform().position() + Vec3(0, 4, 0));
  c->GetComponent<RigidBody>()->setMass(4000.0f);
  Hang(c, spreader);
  Steps(1);
  const Vec3 offset = spreader->transform().inverseTransformPoint(c->transform().position());
  machine.drive(3000, 0, 10);
  float worst = 0.0f;
  for (int i = 0; i < 200; ++i) {
    // The machine's controller also works the spreader, by its local position.
    spreader->transform().setLocalPosition({0, 6 + 0.005f * float(i), 0});
    Steps(1);
    // Read after the step, from where the spreader is now. At 3 m/s, trailing by one step would be
    // an error of 0.06 m, far over the 1 mm limit.
    const Vec3 want = spreader->transform().transformPoint(offset);
    worst = std::max(worst, glm::length(c->transform().position() - want));
  }
  // Guards the next check, which a machine that stood still could pass without proving anything.
  EXPECT_GT(machine.speed(), 3.0f);
  EXPECT_LT(worst, 1e-3f);
}

}  // namespace
}  // namespace qs::test
