// The wheel model: drive, reverse, brakes, steering, wheel spin and locked wheels; braked rigs
// that stand still.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "engine/physics/hitch_joint.h"
#include "physics_fixture.h"

namespace qs::test {
namespace {

class WheelTest : public PhysicsTest {};

struct Drive {
  float startSpeed = 0;  // m/s forward, wheels rolling with it
  float motor = 0, brake = 0, steer = 0;
  int steps = 150;
  float slopeDegrees = 0;  // ground tipped so that forward is downhill
};

struct Seen {
  float speed0 = 0, speedMid = 0, speed = 0;  // at start, half way, end
  float rpm = 0;
  float surface = 0;  // wheel surface speed of a driven wheel at the end
  float headingChange = 0;
  float travelled = 0;  // along the vehicle's forward axis
  bool grounded = false;
  float worstSurfaceGap = 0;  // largest (body speed - wheel surface speed) seen
};

TEST_F(WheelTest, DrivingCases) {
  struct Case {
    const char* what;
    Drive run;
    std::function<void(const Seen&)> expect;
  } cases[] = {
      {"motor torque forward",
       {0, 2000, 0, 0, 150, 0},
       [](const Seen& s) {
         EXPECT_GT(s.rpm, 0);
         EXPECT_GT(s.speedMid, 0.5f);
         EXPECT_GT(s.speed, s.speedMid + 0.5f);
         // Within grip the wheel rolls with the ground, with no phantom spin on top.
         EXPECT_NEAR(s.surface, s.speed, 0.02f * s.speed + 0.05f);
       }},
      {"motor torque reverse",
       {0, -2000, 0, 0, 150, 0},
       [](const Seen& s) {
         EXPECT_LT(s.rpm, 0);
         EXPECT_LT(s.speed, -1.0f);
       }},
      {"braking to rest",
       {12, 0, 6000, 0, 250, 0},
       [](const Seen& s) {
         EXPECT_LT(s.speedMid, 6.0f);
         EXPECT_NEAR(s.speed, 0.0f, 0.02f);
         EXPECT_EQ(s.rpm, 0.0f);
       }},
      {"rolling downhill without a brake",
       {0, 0, 0, 0, 250, 4},
       [](const Seen& s) { EXPECT_GT(s.travelled, 1.0f); }},
      {"holding downhill with a small brake",
       {0, 0, 1000, 0, 250, 4},
       [](const Seen& s) {
         EXPECT_LT(std::fabs(s.travelled), 0.01f);
         EXPECT_EQ(s.rpm, 0.0f);
       }},
      {"steering right with a positive angle",
       {4, 800, 0, 20, 150, 0},
       [](const Seen& s) {
         EXPECT_GT(s.headingChange, 10.0f);
         EXPECT_LT(s.headingChange, 180.0f);
       }},
      {"steering left with a negative angle",
       {4, 800, 0, -20, 150, 0},
       [](const Seen& s) { EXPECT_LT(s.headingChange, -10.0f); }},
      {"wheel spin when torque exceeds grip",
       {0, 40000, 0, 0, 50, 0},
       [](const Seen& s) { EXPECT_GT(s.surface, s.speed + 2.0f); }},
      {"locked wheels under a huge brake",
       {15, 0, 1e6f, 0, 40, 0},
       [](const Seen& s) {
         EXPECT_EQ(s.rpm, 0.0f);
         EXPECT_GT(s.worstSurfaceGap, 5.0f);
         EXPECT_LT(s.speed, s.speed0 - 2.0f);  // sliding still slows it
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case in its own scene, so nothing carries over.
    PhysicsScene f;
    const float slope = c.run.slopeDegrees;
    SceneObject* g = f.Ground();
    g->transform().setRotation(QuatFromEuler(slope, 0, 0));  // +X tip: forward (+Z) goes down
    const float h = VehicleRestHeight();
    Vehicle v = f.MakeVehicle({0, h, 0});
    v.root->transform().setRotation(QuatFromEuler(slope, 0, 0));
    f.Steps(1);
    // Settle on the springs, held, before the case starts.
    v.drive(0, 1e5f, 0);
    f.Steps(75);
    v.body->setVelocity(v.root->transform().forward() * c.run.startSpeed);
    Seen s;
    s.speed0 = c.run.startSpeed;
    const Vec3 p0 = v.root->transform().position();
    const float yaw0 = Yaw(v.root->transform().rotation());
    if (c.run.startSpeed != 0) {
      // Let the wheels pick up the rolling speed first.
      v.drive(0, 0, 0);
      f.Steps(3);
      s.speed0 = v.speed();
    }
    v.drive(c.run.motor, c.run.brake, c.run.steer);
    for (int i = 0; i < c.run.steps; ++i) {
      f.Steps(1);
      if (i == c.run.steps / 2) s.speedMid = v.speed();
      s.worstSurfaceGap = std::max(s.worstSurfaceGap, v.speed() - v.wheels[2]->surfaceSpeed());
    }
    s.speed = v.speed();
    s.rpm = v.wheels[2]->rpm();
    s.surface = v.wheels[2]->surfaceSpeed();
    s.grounded = v.wheels[2]->isGrounded();
    s.headingChange = DeltaAngle(yaw0, Yaw(v.root->transform().rotation()));
    s.travelled = glm::dot(v.root->transform().position() - p0, v.root->transform().forward());
    EXPECT_TRUE(s.grounded);
    c.expect(s);
  }
}

// A semi-trailer: a body on two rear axles whose nose rests on a tractor's fifth wheel, so that
// the nose's share of its weight never reaches its own wheels.
struct Trailer {
  SceneObject* root;
  RigidBody* body;
  SceneObject* kingpin;
  std::vector<WheelCollider*> wheels;
};

Trailer MakeTrailer(PhysicsScene& f, const Vec3& pos) {
  const auto& p = wheel_tuning::Preset("port truck");
  Trailer t;
  t.root = f.scene.CreateObject("Trailer");
  t.root->transform().setPosition(pos);
  t.body = t.root->AddComponent<RigidBody>(8000.0f);
  t.root->AddComponent<BoxCollider>(Vec3(2.4f, 0.5f, 10.0f), Vec3(0, 0.5f, 0));
  t.kingpin = f.scene.CreateObject("Kingpin", &t.root->transform());
  t.kingpin->transform().setLocalPosition({0, 0.0f, 4.0f});
  const Vec3 mounts[4] = {
      {-1.1f, -1.0f, -3.0f}, {1.1f, -1.0f, -3.0f}, {-1.1f, -1.0f, -4.4f}, {1.1f, -1.0f, -4.4f}};
  for (const Vec3& m : mounts) {
    SceneObject* w = f.scene.CreateObject("TrailerWheel" + std::to_string(t.wheels.size()),
                                          &t.root->transform());
    w->transform().setLocalPosition(m);
    t.wheels.push_back(w->AddComponent<WheelCollider>());
    wheel_tuning::Apply(p, *t.wheels.back());
  }
  return t;
}

// Braked, a rig stands where it stopped: the held wheels' grip is static friction, and what the
// hitch carries may not push the rig along a little every step (it slid at about 0.4 km/h). On a
// slope the hitch's pull down the hill acts in Bullet's solve, after the tyres have held for the
// step, so a braked rig there still gives way by a step's worth of that pull: about 1-2 cm a
// second on 4 degrees, against the 12 cm it slid before. Released on the slope, it rolls away.
TEST_F(WheelTest, BrakedRigsStandStill) {
  struct Case {
    const char* what;
    float tractorBrake, trailerBrake;
    float slopeDegrees;  // the ground tipped so that the tractor's forward goes downhill
    float mostMoved;     // metres in the 5 s; negative: it must roll at least that far
  } cases[] = {
      {"tractor and trailer braked", 1e4f, 1e4f, 0, 0.005f},
      {"only the trailer braked", 0.0f, 1e4f, 0, 0.005f},
      {"only the tractor braked", 1e4f, 0.0f, 0, 0.005f},
      {"tractor and trailer braked on a slope", 1e4f, 1e4f, 4, 0.08f},
      {"only the trailer braked on a slope", 0.0f, 1e4f, 4, 0.15f},
      {"released on a slope", 0.0f, 0.0f, 4, -0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene f;
    const Quat tip = QuatFromEuler(c.slopeDegrees, 0, 0);  // +X tip: forward (+Z) goes down
    f.Ground()->transform().setRotation(tip);
    const float h = VehicleRestHeight();
    Vehicle v = f.MakeVehicle(tip * Vec3(0, h, 0));
    v.root->transform().setRotation(tip);
    Trailer t = MakeTrailer(f, tip * Vec3(0, h + 0.6f, -8.0f));
    t.root->transform().setRotation(tip);
    SceneObject* fifth = f.scene.CreateObject("FifthWheel", &v.root->transform());
    fifth->transform().setLocalPosition({0, 0.6f, -4.0f});
    auto* hitch = t.root->AddComponent<HitchJoint>();
    hitch->connectedBody = v.body;
    hitch->anchor = t.kingpin;
    hitch->connectedAnchor = fifth;
    f.Steps(1);
    // Settled on the springs, every wheel held, before the case's brakes are set.
    v.drive(0, 1e5f, 0);
    for (WheelCollider* w : t.wheels) w->brakeTorque = 1e5f;
    f.Steps(100);
    v.drive(0, c.tractorBrake, 0);
    for (WheelCollider* w : t.wheels) w->brakeTorque = c.trailerBrake;
    // Kept awake, as a driver on the holding brake keeps a machine: asleep it would stand anyway.
    const Vec3 p0 = t.root->transform().position();
    for (int i = 0; i < 250; ++i) {
      t.body->WakeUp();
      v.body->WakeUp();
      f.Steps(1);
    }
    const Vec3 moved = t.root->transform().position() - p0;
    ASSERT_TRUE(hitch->isJoined());
    if (c.mostMoved < 0) {
      // Downhill, along the rig.
      EXPECT_GT(glm::dot(moved, t.root->transform().forward()), -c.mostMoved);
      continue;
    }
    EXPECT_LT(glm::length(moved), c.mostMoved) << "moved " << glm::length(moved) << " m";
    EXPECT_LT(glm::length(t.body->velocity()), 0.4f * c.mostMoved);
    // A braked wheel stands; a free one may turn a little as the rig settles.
    for (WheelCollider* w : t.wheels) EXPECT_TRUE(c.trailerBrake == 0 || w->rpm() == 0.0f);
    for (WheelCollider* w : v.wheels) EXPECT_TRUE(c.tractorBrake == 0 || w->rpm() == 0.0f);
  }
}

TEST_F(WheelTest, HeavyMachinesStandLevelOnTheirSprings) {
  for (const auto& p : wheel_tuning::kPresets) {
    SCOPED_TRACE(p.machine);
    PhysicsScene f;
    f.Ground();
    Vehicle v = f.MakeVehicle({0, VehicleRestHeight(p.machine) + 0.3f, 0}, p.machine);
    v.drive(0, 1000, 0);
    f.Steps(300);
    for (WheelCollider* w : v.wheels) {
      EXPECT_TRUE(w->isGrounded());
      // Rests inside its travel, near the sag it was tuned for.
      const float used = 1.0f - (w->load() / w->spring) / w->suspensionDistance;
      EXPECT_NEAR(w->load() / w->spring, p.sag * p.travel, 0.2f * p.travel) << used;
    }
    EXPECT_LT(glm::length(v.body->velocity()), 0.01f);
    EXPECT_LT(AngleBetween(v.root->transform().rotation(), Quat(1, 0, 0, 0)), 0.5f);
  }
}

TEST_F(WheelTest, PoseFollowsSuspensionSteerAndSpin) {
  Ground();
  Vehicle v = MakeVehicle({0, VehicleRestHeight(), 0});
  Steps(100);
  v.drive(1000, 0, 30);
  Steps(20);
  Vec3 pos;
  Quat rot;
  v.wheels[0]->GetWorldPose(pos, rot);
  // The wheel centre sits one radius above the ground, under its mount.
  EXPECT_NEAR(pos.y, v.wheels[0]->radius, 0.02f);
  EXPECT_NEAR(pos.x, v.wheels[0]->transform().position().x, 0.05f);
  // Its axle is turned by the steer angle (about 30 degrees from the body's).
  const Vec3 axle = rot * kRight;
  const Vec3 bodyAxle = v.root->transform().rotation() * kRight;
  EXPECT_NEAR(AngleBetween(Vec3(axle.x, 0, axle.z), Vec3(bodyAxle.x, 0, bodyAxle.z)), 30.0f, 1.0f);
  EXPECT_GT(v.wheels[0]->rpm(), 0.0f);
}

TEST_F(WheelTest, EveryMachineFromTruckToStraddleCarrierDrivesTurnsAndStops) {
  for (const auto& p : wheel_tuning::kPresets) {
    SCOPED_TRACE(p.machine);
    PhysicsScene f;
    f.Ground();
    Vehicle v = f.MakeVehicle({0, VehicleRestHeight(p.machine), 0}, p.machine);
    f.Steps(50);
    // Torques in proportion to the machine: 1 m/s^2 of drive, half a g of braking.
    const float drive = p.vehicleMass * 1.0f * p.radius / 4.0f;
    const float brake = p.vehicleMass * 9.81f * 0.5f * p.radius / 4.0f;
    v.drive(drive, 0, 0);
    f.Steps(250);
    const float cruise = v.speed();
    const float yaw0 = Yaw(v.root->transform().rotation());
    v.drive(drive * 0.3f, 0, 15);
    f.Steps(150);
    const float turned = DeltaAngle(yaw0, Yaw(v.root->transform().rotation()));
    v.drive(0, brake, 0);
    int stopped = -1;
    for (int i = 0; i < 500 && stopped < 0; ++i) {
      f.Steps(1);
      if (std::fabs(v.speed()) < 0.05f) stopped = i;
    }
    EXPECT_NEAR(cruise, 5.0f, 1.0f);  // 1 m/s^2 for 5 s, less rolling losses
    EXPECT_GT(turned, 15.0f);
    ASSERT_GE(stopped, 0) << "never stopped";
    EXPECT_LT(float(stopped) * 0.02f, 3.0f);
    // Upright throughout: no wheel left the ground at the end, and no roll or pitch.
    for (WheelCollider* w : v.wheels) EXPECT_TRUE(w->isGrounded());
    const Vec3 up = v.root->transform().up();
    EXPECT_GT(up.y, 0.99f);
  }
}

}  // namespace
}  // namespace qs::test
