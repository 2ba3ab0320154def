// The wheeled driving model on the real machine models: a proving ground of its own (a flat
// slab and a stack of 40 ft boxes) with one machine wired as the level wires it, driven by
// writing the unified input's scales; and the level scene itself for machines at rest.
#include <btBulletDynamicsCommon.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/core/file_read.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/collider.h"
#include "engine/physics/hitch_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/render/mesh_renderer.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/vehicles/common/driving_data.h"
#include "game/vehicles/common/machine_models.h"
#include "game/vehicles/common/simple_car_controller.h"
#include "game/vehicles/truck/trailer_controller.h"
#include "scenario/level_fixture.h"

namespace qs::test {
namespace {

constexpr const char* kGround = "driving-proving-ground";
constexpr float kStep = 0.02f;
constexpr int kStepsPerSecond = 50;

// What the next proving ground holds.
struct GroundLayout {
  int vehicle = kPortTruck;
  bool stack = false;   // a block of boxes 25 m ahead
  bool trailer = true;  // the port truck pulls its trailer
};
GroundLayout gLayout;

struct Ground {
  SimpleCarController* car = nullptr;
  TrailerController* trailer = nullptr;
  HitchJoint* hitch = nullptr;
  MachineModel model, trailerModel;
  std::vector<RigidBody*> boxes;
};
Ground gGround;

const MachineDimensions& Dims() {
  static MachineDimensions d = [] {
    MachineDimensions out;
    std::string error;
    EXPECT_TRUE(LoadMachineDimensions(AssetDir() + "/machines", &out, &error)) << error;
    return out;
  }();
  return d;
}

void BuildGround(Scene& s) {
  s.system<PhysicsWorld>();
  gGround = Ground{};
  SceneObject* slab = s.CreateObject("Ground");
  slab->transform().setPosition({0, -0.5f, 0});
  slab->AddComponent<BoxCollider>(Vec3(3000, 1, 3000));
  if (gLayout.stack)
    for (int col = 0; col < 4; ++col)
      for (int tier = 0; tier < 2; ++tier) {
        SceneObject* c = s.CreateObject("Box");
        c->transform().setPosition({(col - 1.5f) * 2.53f, 1.295f + tier * 2.62f, 25.0f});
        c->transform().setRotation(AngleAxis(90.0f, kUp));
        auto* rb = c->AddComponent<RigidBody>(25000.0f);
        rb->startAsleep = true;
        c->AddComponent<BoxCollider>(BoxMeasures::k40);
        gGround.boxes.push_back(rb);
      }
  SceneObject* root = s.CreateObject("Machine");
  gGround.model = BuildMachineModel(s, root, gLayout.vehicle, Dims());
  gGround.car = root->AddComponent<SimpleCarController>();
  const DrivingData& data = SharedDrivingData();
  SetUpWheeledMachine(gGround.model, *gGround.car, *data.ForVehicle(gLayout.vehicle),
                      gLayout.vehicle, nullptr);
  gGround.car->controlled = true;
  if (gLayout.vehicle == kPortTruck && gLayout.trailer) {
    SceneObject* tr = s.CreateObject("Trailer");
    tr->transform().setPosition({0, 0, -6.4f});
    gGround.trailerModel = BuildTrailerModel(s, tr, Dims());
    gGround.trailer = tr->AddComponent<TrailerController>();
    SetUpTrailerDriving(gGround.trailerModel, *gGround.trailer, *gGround.car, gGround.model,
                        data.trailer);
    gGround.hitch = tr->GetComponent<HitchJoint>();
  }
}

// Pedals and steering as the unified input would hold them (nothing ramps them here: no level
// controller runs its frame step).
struct Pedals {
  float w = 0, s = 0, a = 0, d = 0;
};
void Hold(const Pedals& p) {
  UniInput::wScale = p.w;
  UniInput::sScale = p.s;
  UniInput::aScale = p.a;
  UniInput::dScale = p.d;
  UniInput::aDirection = UniInput::dDirection = UniInput::wDirection = UniInput::sDirection = 0;
}

class DrivingTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    SceneManager::Register(kGround, BuildGround);
    GameSceneLoader::rearSteer = true;
    Hold({});
  }
  void TearDown() override {
    Hold({});
    GameSceneLoader::rearSteer = true;
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  Ground& Load(const GroundLayout& layout) {
    gLayout = layout;
    Hold({});  // nothing held over from the last run
    SceneManager::LoadSceneNow(kGround);
    Physics(50);  // settle on the springs
    return gGround;
  }
  // Runs physics steps one by one (a frame of exactly one step each), calling `each` after
  // every one.
  void Physics(int steps, const std::function<void()>& each = nullptr) {
    for (int i = 0; i < steps; ++i) {
      FrameLoop::Tick(kStep);
      if (each) each();
    }
  }
  static float ForwardKmh(const Ground& g) {
    const RigidBody* b = g.car->m_Rigidbody;
    return glm::dot(b->velocity(), g.car->transform().forward()) * 3.6f;
  }
  // The fastest-turning driven wheel's rpm: the gearbox and the traction cut govern these (an
  // undriven wheel far behind the turning centre simply rolls faster than the machine).
  static float MaxDrivenWheelRpm(const Ground& g) {
    float most = 0;
    for (const AxleInfo& a : g.car->axleInfos)
      if (a.motor)
        most = std::max({most, std::fabs(a.leftWheel->rpm()), std::fabs(a.rightWheel->rpm())});
    return most;
  }
};

const int kWheeled[] = {kStraddle, kReachstacker, kRtgCrane, kPortTruck, kSideloader};

std::string Name(int v) {
  return std::string(kMachines[size_t(v)].key);
}

// Full throttle at full lock for a minute, forwards and in reverse, on open ground and into a
// stack of boxes, and forwards with the last speed upgrade bought: every machine stays upright,
// keeps within its top speed, its driven wheels within what its tyres turn at that speed, and
// nothing is flung.
TEST_F(DrivingTest, FullThrottleAtFullLockStaysUprightAndWithinItsLimits) {
  constexpr float kLastStoredSpeed = 70.0f;  // the showroom's dearest upgrade
  for (int v : kWheeled)
    for (bool reverse : {false, true})
      for (bool stack : {false, true})
        for (bool upgraded : {false, true}) {
          const MachineDriving& d = *SharedDrivingData().ForVehicle(v);
          if (upgraded && (reverse || stack || d.storedSpeedFirst == 0.0f)) continue;
          SCOPED_TRACE(Name(v) + (reverse ? " reverse" : " forward") +
                       (stack ? " into boxes" : "") + (upgraded ? " upgraded" : ""));
          Ground& g = Load({v, stack});
          if (upgraded) g.car->maxSpeed = kLastStoredSpeed;
          const float top = g.car->topSpeed();
          if (upgraded) {
            EXPECT_NEAR(top, d.topSpeedCap, 1.0f) << "the upgrades reach the cap";
          }
          const float radius = g.car->wheelRadius;
          // Wheel rpm at the top speed plus the traction cut's 5 km/h of spin.
          const float rpmBound = (top + 5.0f + 2.0f) / 3.6f / (2.0f * kPi * radius) * 60.0f;
          float fastest = 0, worstUp = 1, worstRpm = 0, fastestBox = 0;
          Pedals p;
          (reverse ? p.s : p.w) = 1.0f;
          p.d = 1.0f;
          Hold(p);
          Physics(60 * kStepsPerSecond, [&] {
            fastest = std::max(fastest, g.car->speedInKmH);
            worstUp = std::min(worstUp, g.car->transform().up().y);
            worstRpm = std::max(worstRpm, MaxDrivenWheelRpm(g));
            for (RigidBody* b : g.boxes)
              fastestBox = std::max(fastestBox, glm::length(b->velocity()));
          });
          Hold({});
          EXPECT_GT(worstUp, 0.9f) << "tipped";
          EXPECT_LT(fastest, top + 2.0f);
          EXPECT_GT(fastest, stack ? 0.5f : 3.0f) << "it drove";
          EXPECT_LT(worstRpm, rpmBound);
          EXPECT_LT(fastestBox, 6.0f) << "a box was flung";
          if (g.trailer) {
            EXPECT_TRUE(g.hitch->isJoined());
          }
        }
}

// Straight ahead at full throttle: the gearbox runs up through its gears (or stays in the first
// where the machine says so) and the machine settles at its top speed; in reverse it backs at a
// jog. Prints what a player feels: top speed, 0-20 km/h, stopping distance from top speed,
// reverse speed, turning circle.
TEST_F(DrivingTest, GearsTopSpeedBrakingAndTurningPerMachine) {
  struct Expect {
    int vehicle;
    int topGear;
    float t20Max;   // s to 20 km/h (or to 95 % of the top speed below 20)
    float stopMax;  // m from top speed at full brake
    float backMin;  // km/h it backs at, at least: a player backing out of a line must not crawl
  } table[] = {
      {kStraddle, 2, 14.0f, 12.0f, 8.0f},   {kReachstacker, 4, 18.0f, 12.0f, 6.0f},
      {kRtgCrane, 0, 6.0f, 4.0f, 8.0f},     {kPortTruck, 4, 14.0f, 25.0f, 4.5f},
      {kSideloader, 3, 22.0f, 14.0f, 8.0f},
  };
  constexpr float kBackMax = 11.0f;  // km/h: nothing backs blind faster than a jog
  for (const Expect& e : table) {
    SCOPED_TRACE(Name(e.vehicle));
    Ground& g = Load({e.vehicle});
    const float top = SharedDrivingData().ForVehicle(e.vehicle)->maxSpeed;
    int highest = 0, lastGear = 0;
    bool downshift = false;
    float t20 = -1, t = 0;
    Hold({1.0f});
    Physics(50 * kStepsPerSecond, [&] {
      t += kStep;
      if (g.car->selectedGear < lastGear) downshift = true;
      lastGear = g.car->selectedGear;
      highest = std::max(highest, g.car->selectedGear);
      if (t20 < 0 && g.car->speedInKmH >= std::min(20.0f, 0.95f * top)) t20 = t;
    });
    const float reached = g.car->speedInKmH;
    EXPECT_EQ(highest, e.topGear);
    EXPECT_FALSE(downshift);
    EXPECT_NEAR(reached, top, 2.0f);
    EXPECT_GT(t20, 0.0f);
    EXPECT_LT(t20, e.t20Max);
    // Full brake from top speed.
    const Vec3 from = g.car->transform().position();
    Hold({0, 1.0f});
    int steps = 0;
    Physics(20 * kStepsPerSecond, [&] {
      if (g.car->speedInKmH < 1.0f)
        Hold({});  // let go at rest, before S latches reverse
      else
        ++steps;
    });
    const float stop = glm::length(g.car->transform().position() - from);
    EXPECT_LT(stop, e.stopMax);
    EXPECT_TRUE(g.car->movingForward) << "braking does not reverse";
    // Backing out at full S from rest: gear 0's limit caps the reverse speed.
    Ground& r = Load({e.vehicle});
    Hold({0, 1.0f});
    float backing = 0;
    Physics(15 * kStepsPerSecond, [&] { backing = std::max(backing, -ForwardKmh(r)); });
    Hold({});
    EXPECT_GT(backing, e.backMin);
    EXPECT_LT(backing, kBackMax);
    // Turning circle at walking pace (about 3 km/h) and full lock: the path's length over the
    // heading it turned through, as a diameter.
    Ground& h = Load({e.vehicle});
    float path = 0, turned = 0;
    Vec3 last = h.car->transform().position();
    float lastYaw = Yaw(h.car->transform().rotation());
    Physics(60 * kStepsPerSecond, [&] {
      Hold({h.car->speedInKmH < 3.0f ? 0.5f : 0.0f, 0, 0, 1.0f});
      const Vec3 at = h.car->transform().position();
      const float yaw = Yaw(h.car->transform().rotation());
      path += glm::length(Vec2(at.x - last.x, at.z - last.z));
      turned += DeltaAngle(lastYaw, yaw);
      last = at;
      lastYaw = yaw;
    });
    const float circle = 2.0f * path / std::max(std::fabs(turned) * kDeg2Rad, 1e-3f);
    EXPECT_GT(turned, 30.0f) << "it turned right";
    std::printf(
        "%-12s top %.1f km/h, 0-20 %.1f s, stop from top %.1f m (%.1f s), reverse %.1f km/h, "
        "turning circle %.1f m\n",
        Name(e.vehicle).c_str(), reached, t20, stop, steps * kStep, backing, circle);
  }
}

TEST_F(DrivingTest, ReverseLatchesFromRestAndForwardPedalBrakesWithTheLampsLit) {
  Ground& g = Load({kReachstacker});
  Hold({0, 1.0f});
  Physics(4 * kStepsPerSecond);
  EXPECT_FALSE(g.car->movingForward);
  EXPECT_LT(ForwardKmh(g), -3.0f);
  EXPECT_TRUE(g.car->reverseLightLeft->enabled());
  EXPECT_FALSE(g.car->brakeLightLeft->enabled());
  Hold({1.0f});
  Physics(1);
  EXPECT_TRUE(g.car->braking);
  EXPECT_EQ(g.car->brakeForceLimit, g.car->brakeForce);
  EXPECT_TRUE(g.car->brakeLightLeft->enabled());
  EXPECT_TRUE(g.car->brakeLightRight->enabled());
  int lit = 0;
  Physics(4 * kStepsPerSecond, [&] {
    if (!g.car->movingForward) {
      EXPECT_TRUE(g.car->brakeLightLeft->enabled());
      ++lit;
    }
  });
  EXPECT_GT(lit, 5) << "it braked for a while before latching forward";
  EXPECT_TRUE(g.car->movingForward);
  EXPECT_GT(ForwardKmh(g), 1.0f) << "then W drives forward";
  EXPECT_FALSE(g.car->reverseLightLeft->enabled());
}

// With no pedal the holding brake keeps a machine still: no creep, no jitter, and its body falls
// asleep; a trailer on its hitch does too.
TEST_F(DrivingTest, TheHoldingBrakeKeepsAMachineStillAndAsleep) {
  for (int v : kWheeled) {
    SCOPED_TRACE(Name(v));
    Ground& g = Load({v});
    Physics(3 * kStepsPerSecond);
    EXPECT_TRUE(g.car->braking);
    EXPECT_FLOAT_EQ(g.car->brakeForceLimit, g.car->brakeForce * 0.125f);
    const Vec3 at = g.car->transform().position();
    Physics(4 * kStepsPerSecond);
    EXPECT_LT(glm::length(g.car->transform().position() - at), 0.005f);
    EXPECT_TRUE(g.car->m_Rigidbody->IsSleeping());
    if (g.trailer) {
      EXPECT_TRUE(g.trailer->trailerRigidbody->IsSleeping());
    }
  }
}

TEST_F(DrivingTest, AutoDriveHoldsItsTargetSpeedAndStopsAtZero) {
  Ground& g = Load({kPortTruck});
  g.car->controlled = false;
  g.car->autoDriveVehicle = true;
  g.car->startAutoDrive = true;
  g.car->targetSpeed = 15;
  float low = 1e9f, high = 0;
  int step = 0;
  Physics(40 * kStepsPerSecond, [&] {
    if (++step > 25 * kStepsPerSecond) {
      low = std::min(low, g.car->speedInKmH);
      high = std::max(high, g.car->speedInKmH);
    }
  });
  EXPECT_GT(low, 12.0f);
  EXPECT_LT(high, 18.0f);
  EXPECT_FALSE(g.trailer->controlled);
  g.car->targetSpeed = 0;
  Physics(30 * kStepsPerSecond);
  EXPECT_FALSE(g.car->startAutoDrive) << "arrived";
  EXPECT_LT(g.car->speedInKmH, 1.0f);
  // Nobody drives the tractor: its trailer does not take the keys of whatever machine is in use.
  EXPECT_FALSE(g.trailer->controlled);
}

// A rig nobody drives stands still whatever keys the machine in use is given, and a tractor
// that drives itself to a stop brakes its trailer with it rather than being pushed on.
TEST_F(DrivingTest, AParkedRigIgnoresTheKeysAndAStoppingTractorBrakesItsTrailer) {
  Ground& g = Load({kPortTruck});
  g.car->controlled = false;
  const Vec3 parked = g.trailer->transform().position();
  Hold({.w = 1.0f});
  Physics(3 * kStepsPerSecond);
  Hold({});
  EXPECT_FALSE(g.trailer->controlled);
  EXPECT_LT(glm::length(g.trailer->transform().position() - parked), 0.05f);
  for (const AxleInfo& a : g.trailer->axleInfos) EXPECT_EQ(a.leftWheel->motorTorque, 0.0f);

  g.car->autoDriveVehicle = true;
  g.car->startAutoDrive = true;
  g.car->targetSpeed = 15;
  Physics(15 * kStepsPerSecond);
  g.car->targetSpeed = 0;
  int slowing = 0, trailerBraked = 0;
  Physics(10 * kStepsPerSecond, [&] {
    if (!g.car->startAutoDrive || g.car->speedInKmH > 4.0f) return;
    ++slowing;
    bool held = true;
    for (const AxleInfo& a : g.trailer->axleInfos)
      held = held && a.leftWheel->motorTorque == 0.0f && a.leftWheel->brakeTorque > 0.0f;
    trailerBraked += held ? 1 : 0;
  });
  EXPECT_GT(slowing, 0);
  EXPECT_EQ(trailerBraked, slowing);
}

TEST_F(DrivingTest, SteeringLockFallsToHalfAtTheSteeringSpeedAndRearSteerFollowsTheOption) {
  for (bool rear : {true, false}) {
    SCOPED_TRACE(rear ? "rear steer on" : "rear steer off");
    GameSceneLoader::rearSteer = rear;
    Ground& g = Load({kStraddle});
    Physics(3 * kStepsPerSecond);  // at rest: still on its holding brake
    const float lock = g.car->maxSteeringAngle;
    Hold({0, 0, 0, 1.0f});
    Physics(1);
    EXPECT_FLOAT_EQ(g.car->steeringAngle, lock) << "full lock at rest";
    const AxleInfo& front = g.car->axleInfos.front();
    const AxleInfo& back = g.car->axleInfos.back();
    ASSERT_TRUE(front.steering && back.steering);
    EXPECT_FLOAT_EQ(front.leftWheel->steerAngle, lock);
    EXPECT_FLOAT_EQ(back.leftWheel->steerAngle, rear ? -lock : 0.0f);
    for (size_t i = 1; i + 1 < g.car->axleInfos.size(); ++i)
      EXPECT_EQ(g.car->axleInfos[i].leftWheel->steerAngle, 0.0f) << "middle axles run straight";
    Hold({1.0f, 0, 0, 0.02f});
    Physics(30 * kStepsPerSecond, [&] {});
    ASSERT_GT(g.car->speedInKmH, g.car->speedLimitForSteering);
    Hold({1.0f, 0, 0, 1.0f});
    Physics(1);
    EXPECT_FLOAT_EQ(g.car->steeringAngle, lock * 0.5f) << "half lock above the steering speed";
  }
  // A released key lets the angle fall back by a tenth of a degree per step.
  Ground& g = Load({kPortTruck});
  Physics(3 * kStepsPerSecond);
  Hold({0, 0, 0, 1.0f});
  Physics(1);
  Hold({});
  Physics(10);
  EXPECT_NEAR(g.car->steeringAngle, g.car->maxSteeringAngle - 1.0f, 1e-3f);
}

TEST_F(DrivingTest, TheRtgStaysInItsFirstGear) {
  Ground& g = Load({kRtgCrane});
  ASSERT_TRUE(g.car->limitToFirstGear);
  Hold({1.0f});
  Physics(20 * kStepsPerSecond, [&] { ASSERT_EQ(g.car->selectedGear, 0); });
  EXPECT_GT(g.car->speedInKmH, 7.0f);
}

// The trailer follows its truck through full-lock turns, both ways, at a crawl and at speed:
// joined at the fifth wheel all the time, never swung round into the cab, upright.
TEST_F(DrivingTest, ATrailerFollowsItsTruckThroughFullLockTurns) {
  for (float throttle : {0.3f, 1.0f})
    for (bool left : {false, true}) {
      SCOPED_TRACE(std::string(left ? "left" : "right") + " at throttle " +
                   std::to_string(throttle));
      Ground& g = Load({kPortTruck});
      Pedals p{throttle};
      (left ? p.a : p.d) = 1.0f;
      Hold(p);
      float worstGap = 0, worstAngle = 0, worstUp = 1;
      const TrailerDriving& td = SharedDrivingData().trailer;
      Physics(40 * kStepsPerSecond, [&] {
        const Vec3 pin = g.trailerModel.part("kingpin")->transform().position();
        const Vec3 plate = g.model.part("fifthWheel")->transform().position();
        worstGap = std::max(worstGap, glm::length(pin - plate));
        worstAngle = std::max(worstAngle, std::fabs(g.hitch->articulation()));
        worstUp = std::min(worstUp, g.trailer->transform().up().y);
      });
      EXPECT_TRUE(g.hitch->isJoined());
      EXPECT_LT(worstGap, 0.05f);
      EXPECT_GT(worstAngle, 20.0f) << "it did turn";
      EXPECT_LT(worstAngle, td.hitchYaw + 2.0f);
      EXPECT_GT(worstUp, 0.9f);
    }
}

TEST(DrivingDataTest, AFaultNamesTheFileAndTheEntry) {
  std::string text;
  ASSERT_TRUE(
      ReadBoundedFile(AssetDir() + "/machines/driving.json", size_t(1) << 20, &text, nullptr));
  DrivingData d;
  std::string error;
  ASSERT_TRUE(LoadDrivingDataFromString(text, "driving.json", &d, &error)) << error;
  EXPECT_GT(d.truck.maxSpeed, 0.0f);
  auto j = nlohmann::json::parse(text);
  const float before = d.truck.maxSpeed;
  j["truck"].erase("maxRpm_note");
  EXPECT_FALSE(LoadDrivingDataFromString(j.dump(), "driving.json", &d, &error));
  EXPECT_NE(error.find("driving.json"), std::string::npos) << error;
  EXPECT_NE(error.find("maxRpm_note"), std::string::npos) << error;
  EXPECT_EQ(d.truck.maxSpeed, before) << "a bad file loses nothing";
  j = nlohmann::json::parse(text);
  j["straddle"]["wheels"]["sag"] = 3;
  EXPECT_FALSE(LoadDrivingDataFromString(j.dump(), "driving.json", &d, &error));
  EXPECT_NE(error.find("sag"), std::string::npos) << error;
}

// In the level scene every wheeled machine and both trailers stand still on their brakes and
// are ready to sleep: asleep, or kept awake only by the island they share (an RTG's span takes
// in the stacks under it, and a box still settling on a stack keeps them all up).
TEST(DrivingLevelTest, MachinesInTheLevelStandStillAndSleep) {
  LevelFixture f;
  GameController* gc = f.Load(1, 11);
  ASSERT_TRUE(gc);
  f.Step(4 * 60);
  std::vector<std::pair<std::string, RigidBody*>> bodies;
  for (const MachineInfo& m : kMachines)
    if (m.wheeled)
      bodies.push_back(
          {std::string(m.key), gc->vehicles[size_t(m.index)].obj->GetComponent<RigidBody>()});
  bodies.push_back({"trailer", gc->trailerObj->GetComponent<RigidBody>()});
  if (gc->truckAutoObj) {
    bodies.push_back({"automatic truck", gc->truckAutoObj->GetComponent<RigidBody>()});
    bodies.push_back({"automatic trailer", gc->trailerAutoObj->GetComponent<RigidBody>()});
  }
  std::vector<Vec3> at;
  for (auto& [name, b] : bodies) at.push_back(b->transform().position());
  f.Step(3 * 60);
  for (size_t i = 0; i < bodies.size(); ++i) {
    SCOPED_TRACE(bodies[i].first);
    ASSERT_FALSE(bodies[i].second->isKinematic());
    EXPECT_LT(glm::length(bodies[i].second->transform().position() - at[i]), 0.005f);
    const btRigidBody* bt = bodies[i].second->bulletBody();
    EXPECT_TRUE(bodies[i].second->IsSleeping() || bt->getActivationState() == WANTS_DEACTIVATION);
  }
}

}  // namespace
}  // namespace qs::test
