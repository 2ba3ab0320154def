// The cost of one physics step for a settled yard with machines driving, against the same bodies
// in bare Bullet measured in the same run, and the cost of trigger volumes on top.
// Plain timing: each figure is the best round's mean over many steps after a warm-up.
#include <btBulletDynamicsCommon.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_tuning.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;

// Steps timed per figure (`--steps N`, e.g. a handful for a quick run in the test suite); the
// warm-up is a tenth of it, and it is split into up to 20 alternating rounds.
int gMeasured = 1000;
constexpr int kMaxRounds = 20;
constexpr int kBuildRounds = 3;
constexpr int kVehicles = 5;
const Vec3 kContainer{2.44f, 2.59f, 12.19f};
constexpr float kColumn = 2.53f, kTier = 2.62f, kRow = 12.77f;
constexpr int kColumns = 40;  // stacks across; rows grow until the count is reached
constexpr int kMaxTiers = 5;
const Vec3 kMounts[4] = {
    {-1.1f, -0.4f, 2.2f}, {1.1f, -0.4f, 2.2f}, {-1.1f, -0.4f, -2.2f}, {1.1f, -0.4f, -2.2f}};

// Stack heights repeat in a fixed pattern so both worlds hold the same boxes.
std::vector<Vec3> YardCentres(int count) {
  std::vector<Vec3> out;
  for (int cell = 0; int(out.size()) < count; ++cell) {
    const int col = cell % kColumns, row = cell / kColumns;
    const int h = 1 + (cell * 7 + 3) % kMaxTiers;
    for (int t = 0; t < h && int(out.size()) < count; ++t)
      out.push_back(
          {float(col) * kColumn, kContainer.y * 0.5f + float(t) * kTier, float(row) * kRow});
  }
  return out;
}

// Far enough apart and from the yard that their circles never meet anything.
Vec3 VehicleStart(int i) {
  return {-100.0f - 100.0f * float(i), 1.3f, 0.0f};
}

// ---- our layer ----

struct OurYard {
  Scene scene{"bench"};
  PhysicsWorld& world = scene.system<PhysicsWorld>();
  OurYard(int containers, int triggers) {
    SceneObject* g = scene.CreateObject("Ground");
    g->transform().setPosition({0, -0.5f, 0});
    g->AddComponent<BoxCollider>(Vec3(2000, 1, 2000));
    for (const Vec3& c : YardCentres(containers)) {
      SceneObject* o = scene.CreateObject("Container");
      o->transform().setPosition(c);
      auto* rb = o->AddComponent<RigidBody>(25000.0f);
      rb->startAsleep = true;
      o->AddComponent<BoxCollider>(kContainer);
      o->AddComponent<ConfigurableJoint>()->yMotion = JointMotion::Free;
    }
    const auto& p = wheel_tuning::Preset("straddle carrier");
    for (int i = 0; i < kVehicles; ++i) {
      SceneObject* v = scene.CreateObject("Vehicle");
      v->transform().setPosition(VehicleStart(i));
      v->AddComponent<RigidBody>(p.vehicleMass)->setCenterOfMass({0, 0, 0});
      v->AddComponent<BoxCollider>(Vec3(2.4f, 1.0f, 6.0f), Vec3(0, 0.5f, 0));
      for (const Vec3& m : kMounts) {
        SceneObject* w = scene.CreateObject("Wheel", &v->transform());
        w->transform().setLocalPosition(m);
        auto* wc = w->AddComponent<WheelCollider>();
        wheel_tuning::Apply(p, *wc);
        wc->motorTorque = 6000.0f;
        wc->steerAngle = m.z > 0 ? 15.0f : 0.0f;
      }
      // A spreader-like trigger travelling with each machine.
      if (triggers > 0) v->AddComponent<BoxCollider>(Vec3(2.5f, 1.0f, 12.0f), Vec3(0, -1, 0), true);
    }
    // Destination marks on top of stacks, as a level lays them out.
    const auto tops = YardCentres(containers);
    for (int i = 0; i < triggers - kVehicles && i < int(tops.size()); ++i) {
      SceneObject* m = scene.CreateObject("Mark");
      m->transform().setPosition(tops[size_t(i * 13 % int(tops.size()))] + Vec3(0, kTier, 0));
      m->AddComponent<BoxCollider>(kContainer, Vec3(0.0f), true);
    }
    scene.StartPending();
  }
  btDiscreteDynamicsWorld& bulletWorld() { return world.bullet(); }
  void step() {
    world.BeforeFixedUpdate();
    world.Step(0.02f);
  }
};

// ---- bare Bullet with the same bodies and the same rays ----

struct BareYard {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  btBoxShape groundShape{btVector3(1000, 0.5f, 1000)};
  btBoxShape containerShape{btVector3(kContainer.x, kContainer.y, kContainer.z) * 0.5f};
  btBoxShape vehicleShape{btVector3(1.2f, 0.5f, 3.0f)};
  btCompoundShape vehicleCompound;
  btCollisionObject ground;
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  std::vector<btRigidBody*> vehicles;

  explicit BareYard(int containers) {
    world.setGravity(btVector3(0, -9.81f, 0));
    world.setForceUpdateAllAabbs(false);
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    ground.forceActivationState(ISLAND_SLEEPING);  // as the physics layer keeps static colliders
    world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
    for (const Vec3& c : YardCentres(containers)) {
      btVector3 inertia;
      containerShape.calculateLocalInertia(25000.0f, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(25000.0f, nullptr, &containerShape, inertia);
      ci.m_startWorldTransform.setOrigin(btVector3(c.x, c.y, c.z));
      ci.m_linearSleepingThreshold = ci.m_angularSleepingThreshold = 0.08f;
      auto b = std::make_unique<btRigidBody>(ci);
      b->setLinearFactor(btVector3(0, 1, 0));
      b->setAngularFactor(btVector3(0, 0, 0));
      world.addRigidBody(b.get());
      b->forceActivationState(ISLAND_SLEEPING);
      bodies.push_back(std::move(b));
    }
    vehicleCompound.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, 0)),
                                  &vehicleShape);
    for (int i = 0; i < kVehicles; ++i) {
      btVector3 inertia;
      vehicleCompound.calculateLocalInertia(60000.0f, inertia);
      btRigidBody::btRigidBodyConstructionInfo ci(60000.0f, nullptr, &vehicleCompound, inertia);
      const Vec3 s = VehicleStart(i);
      ci.m_startWorldTransform.setOrigin(btVector3(s.x, s.y, s.z));
      ci.m_linearSleepingThreshold = ci.m_angularSleepingThreshold = 0.08f;
      auto b = std::make_unique<btRigidBody>(ci);
      world.addRigidBody(b.get());
      vehicles.push_back(b.get());
      bodies.push_back(std::move(b));
    }
    world.setInternalTickCallback(&BareYard::Wheels, this, true);
  }
  // The same work per wheel in its plainest form: one ray, a spring, a push forward.
  static void Wheels(btDynamicsWorld* w, btScalar dt) {
    auto* self = static_cast<BareYard*>(w->getWorldUserInfo());
    for (btRigidBody* b : self->vehicles) {
      b->activate(true);
      for (const Vec3& m : kMounts) {
        const btVector3 from = b->getWorldTransform() * btVector3(m.x, m.y, m.z);
        const btVector3 to = from - b->getWorldTransform().getBasis().getColumn(1) * 1.0f;
        btCollisionWorld::ClosestRayResultCallback ray(from, to);
        w->rayTest(from, to, ray);
        if (!ray.hasHit()) continue;
        const float compression = 1.0f - ray.m_closestHitFraction;
        const btVector3 rel = ray.m_hitPointWorld - b->getCenterOfMassPosition();
        b->applyImpulse(ray.m_hitNormalWorld * (compression * 800000.0f * dt), rel);
        b->applyImpulse(b->getWorldTransform().getBasis().getColumn(2) * (12000.0f * dt), rel);
      }
    }
  }
  btDiscreteDynamicsWorld& bulletWorld() { return world; }
  void step() { world.stepSimulation(0.02f, 1, 0.02f); }
};

template <class Yard>
double MsPerStep(Yard& y, int steps) {
  const auto t0 = Clock::now();
  for (int i = 0; i < steps; ++i) y.step();
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count() / steps;
}

// The two worlds run in alternating rounds and each keeps its best round, so that a busy
// machine slows both alike rather than whichever happened to run during a burst.
template <class A, class B>
void Compare(A& a, B& b, double& msA, double& msB) {
  const int warmup = std::max(1, gMeasured / 10);
  const int rounds = std::min(kMaxRounds, gMeasured);
  MsPerStep(a, warmup);
  MsPerStep(b, warmup);
  msA = msB = 1e9;
  for (int r = 0; r < rounds; ++r) {
    msA = std::min(msA, MsPerStep(a, gMeasured / rounds));
    msB = std::min(msB, MsPerStep(b, gMeasured / rounds));
  }
}

}  // namespace

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--steps") == 0 && i + 1 < argc && std::atoi(argv[i + 1]) > 0) {
      gMeasured = std::atoi(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: physics_bench [--steps N]\n");
      return 2;
    }
  // One core, as the budget says; it also keeps the scheduler from moving the run about.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(sched_getcpu(), &one);
  sched_setaffinity(0, sizeof one, &one);
  struct Row {
    int containers;
    double ours, bare;
  };
  std::vector<Row> rows;
  for (int n : {2000, 3400}) {
    double ours, bare;
    BareYard b(n);
    OurYard o(n, 0);
    Compare(o, b, ours, bare);
    rows.push_back({n, ours, bare});
  }
  double withTriggers, without;
  {
    OurYard t(3400, 200);
    OurYard o(3400, 0);
    Compare(t, o, withTriggers, without);
  }
  const double triggers = withTriggers - without;

  // Making the Bullet side of a full yard (the first step after a level is built) and tearing
  // it down again, as every retry does.
  double buildMs = 1e9, teardownMs = 1e9;
  for (int r = 0; r < std::min(kBuildRounds, gMeasured); ++r) {
    auto yard = std::make_unique<OurYard>(3400, 0);
    const auto t0 = Clock::now();
    yard->step();
    const auto t1 = Clock::now();
    yard.reset();
    const auto t2 = Clock::now();
    buildMs = std::min(buildMs, std::chrono::duration<double, std::milli>(t1 - t0).count());
    teardownMs = std::min(teardownMs, std::chrono::duration<double, std::milli>(t2 - t1).count());
  }

  std::printf("%-34s %10s %10s %8s\n", "physics step, 5 machines driving", "ours ms", "bare ms",
              "ratio");
  for (const Row& r : rows)
    std::printf("%5d settled containers %22.3f %10.3f %7.2fx\n", r.containers, r.ours, r.bare,
                r.ours / r.bare);
  std::printf("3400 containers + 200 triggers %16.3f (triggers %.3f ms)\n", withTriggers, triggers);
  std::printf("first step of a new 3400-container yard %.2f ms, scene teardown %.2f ms\n", buildMs,
              teardownMs);
  std::printf("figure physics_step_2000 %.3f ms\n", rows[0].ours);
  std::printf("figure physics_step_3400 %.3f ms\n", rows[1].ours);
  std::printf("figure physics_ratio_3400 %.3f x\n", rows[1].ours / rows[1].bare);
  std::printf("figure triggers_200 %.3f ms\n", triggers);
  std::printf("figure physics_build_3400 %.2f ms\n", buildMs);
  std::printf("figure physics_teardown_3400 %.2f ms\n", teardownMs);
  return 0;
}
