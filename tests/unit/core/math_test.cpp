/*
 * Pins down the rotation conventions and the transform arithmetic that the rest of the engine
 * builds on. The first tests fix the sense of each axis and the Euler order, later ones check
 * conversions back to angles in the range 0 to 360, and the scene-based ones check that parent and
 * child transforms combine and invert correctly. Angles are in degrees, and results are compared
 * within small tolerances because they pass through floating-point trigonometry.
 */
#include <gtest/gtest.h>

#include "engine/core/math.h"
#include "engine/core/scene.h"

namespace qs {
namespace {

// The tolerance is absolute and applies to each component on its own, so large coordinates may
// need a wider eps.
void ExpectVec(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Math, RotationSensesOfTheRawAxes) {
  // Positive yaw turns +Z toward +X; positive X tips +Z down; positive Z lifts +X toward +Y.
  ExpectVec(QuatFromEuler(0, 90, 0) * kForward, {1, 0, 0});
  // 30 degrees gives sin 30 = 0.5 on X and cos 30 = 0.866 on Z, which also catches a mix-up of
  // degrees and radians.
  ExpectVec(QuatFromEuler(0, 30, 0) * kForward, {0.5f, 0, 0.8660254f});
  ExpectVec(QuatFromEuler(90, 0, 0) * kForward, {0, -1, 0});
  ExpectVec(QuatFromEuler(0, 0, 90) * kRight, {0, 1, 0});
}

TEST(Math, EulerOrderIsZThenXThenY) {
  const Vec3 e(20, 50, 70);
  // The rightmost factor acts first, so this turns about Z, then X, then Y. With three different
  // nonzero angles, another order would give another rotation.
  const Quat manual = AngleAxis(e.y, kUp) * AngleAxis(e.x, kRight) * AngleAxis(e.z, kForward);
  EXPECT_NEAR(AngleBetween(QuatFromEuler(e), manual), 0.0f, 1e-3f);
}

TEST(Math, EulerRoundTripInZeroTo360) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},          {{0, -90, 0}, {0, 270, 0}},
      {{10, 20, 30}, {10, 20, 30}},    {{-10, 370, -30}, {350, 10, 330}},
      {{0, 359.5f, 0}, {0, 359.5f, 0}}, {{45, 180, 0}, {45, 180, 0}},
      {{80, 200, 15}, {80, 200, 15}},  {{0, 720, 0}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.in.x << "," << c.in.y << "," << c.in.z);
    const Vec3 e = EulerFromQuat(QuatFromEuler(c.in));
    for (int i = 0; i < 3; ++i) {
      EXPECT_GE(e[i], 0.0f);
      // 360 itself is excluded: a yaw of 720 has to come back as 0.
      EXPECT_LT(e[i], 360.0f);
    }
    ExpectVec(e, c.out, 2e-3f);
    // Compares the rotations as well, since matching angles alone would not show that they rebuild
    // the input.
    EXPECT_NEAR(AngleBetween(QuatFromEuler(e), QuatFromEuler(c.in)), 0.0f, 1e-2f);
  }
}

TEST(Math, GimbalLockStillGivesTheSameRotation) {
  // With X at 90 the Y and Z turns share one axis, so many angle pairs describe the same rotation.
  // Only the rotation is compared, not the angles.
  const Quat q = QuatFromEuler(90, 30, 40);
  EXPECT_NEAR(AngleBetween(QuatFromEuler(EulerFromQuat(q)), q), 0.0f, 0.05f);
}

TEST(Math, YawOfRotatedObjects) {
  Scene scene("t");
  SceneObject* parent = scene.CreateObject("p");
  SceneObject* child = scene.CreateObject("c", &parent->transform());
  parent->transform().setEulerAngles({0, 100, 0});
  child->transform().setLocalEulerAngles({0, -30, 0});
  // World yaw adds up along the parents: 100 - 30 = 70. The local angle is read back wrapped, so
  // -30 becomes 330.
  EXPECT_NEAR(Yaw(child->transform().rotation()), 70.0f, 1e-3f);
  EXPECT_NEAR(child->transform().localEulerAngles().y, 330.0f, 1e-3f);
  // A tilted object keeps its heading.
  parent->transform().setEulerAngles({10, 250, 5});
  EXPECT_NEAR(parent->transform().eulerAngles().y, 250.0f, 1e-3f);
}

TEST(Math, LookAtTurnsPlusZTowardTheTarget) {
  Scene scene("t");
  Transform& t = scene.CreateObject("o")->transform();
  struct Case {
    Vec3 target;
    float yaw;
  } cases[] = {{{0, 0, 5}, 0}, {{5, 0, 0}, 90}, {{0, 0, -5}, 180}, {{-5, 0, 0}, 270},
               {{3, 4, 3}, 45}};
  for (const Case& c : cases) {
    t.lookAt(c.target);
    // The object stays at the origin, so the normalized target is also the direction to it.
    ExpectVec(t.forward(), glm::normalize(c.target));
    // The difference is taken around the circle, so a yaw just below 360 still matches an expected
    // 0. For (3, 4, 3) the height only tilts the object, and equal X and Z give 45.
    EXPECT_NEAR(DeltaAngle(t.eulerAngles().y, c.yaw), 0.0f, 1e-3f);
    EXPECT_GT(t.up().y, 0.0f);  // world up stays up
  }
}

TEST(Math, AngleHelpers) {
  EXPECT_FLOAT_EQ(Wrap360(-1), 359);
  EXPECT_FLOAT_EQ(Wrap360(360), 0);
  // The signed shortest way round: 350 to 10 is +20 through zero, and the reverse is -20. Exactly
  // half a turn comes out positive.
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(MoveTowards(0, 10, 3), 3);
  EXPECT_FLOAT_EQ(MoveTowards(9, 10, 3), 10);
}

TEST(Math, TransformRoundTripsThroughParents) {
  Scene scene("t");
  SceneObject* a = scene.CreateObject("a");
  SceneObject* b = scene.CreateObject("b", &a->transform());
  a->transform().setPositionAndRotation({10, 2, -3}, QuatFromEuler(0, 90, 0));
  a->transform().setLocalScale({2, 2, 2});
  b->transform().setLocalPosition({0, 0, 1});
  // The local (0, 0, 1) is scaled to (0, 0, 2), turned by 90 degrees of yaw to (2, 0, 0), then
  // moved by (10, 2, -3).
  ExpectVec(b->transform().position(), {12, 2, -3});
  b->transform().setPosition({0, 0, 0});
  ExpectVec(b->transform().position(), {0, 0, 0});
  // Re-parenting keeps the world pose.
  b->transform().setParent(nullptr);
  ExpectVec(b->transform().position(), {0, 0, 0});
  // b had no scale of its own. To keep its size in the world, it takes over the parent's factor of
  // 2 when it leaves.
  ExpectVec(b->transform().lossyScale(), {2, 2, 2});
}

}  // namespace
}  // namespace qs
