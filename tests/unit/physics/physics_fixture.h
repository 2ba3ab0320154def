// A scene with a physics world, stepped the way the frame loop steps it, and builders for the
// things the game puts in it: ground, containers, a kinematic hook, a four-wheeled vehicle.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_tuning.h"

namespace qs::test {

inline const Vec3 kContainerSize{2.44f, 2.59f, 12.19f};  // 40 ft, length along Z
constexpr float kContainerMass = 25000.0f;

// Writes what its object hears from triggers.
class TriggerLog : public ComponentT<TriggerLog> {
 public:
  std::vector<std::string> events;
  std::vector<Collider*> others;
  void OnTriggerEnter(Collider& c) override { note("enter", c); }
  void OnTriggerExit(Collider& c) override { note("exit", c); }
  int count(const std::string& kind) const {
    int n = 0;
    for (auto& e : events) n += e.rfind(kind, 0) == 0;
    return n;
  }

 private:
  void note(const char* kind, Collider& c) {
    events.push_back(std::string(kind) + ":" + c.gameObject().name + ":" + c.gameObject().tag);
    others.push_back(&c);
  }
};

// A scene of its own; tests that need several fresh scenes make several.
struct PhysicsScene {
  Scene scene{"physics-test"};
  PhysicsWorld& world = scene.system<PhysicsWorld>();

  // One frame's start pass, then n fixed steps, then the end-of-frame deletions.
  void Steps(int n) {
    scene.StartPending();
    for (int i = 0; i < n; ++i) scene.FixedStep(0.02f);
    scene.FlushDestroyed();
  }
  // Runs until pred holds, at most maxSteps; returns the steps taken or -1.
  template <class F>
  int StepUntil(F pred, int maxSteps) {
    for (int i = 0; i < maxSteps; ++i) {
      if (pred()) return i;
      Steps(1);
    }
    return pred() ? maxSteps : -1;
  }

  SceneObject* Ground(float top = 0.0f, float size = 400.0f) {
    SceneObject* g = scene.CreateObject("Ground");
    g->transform().setPosition({0, top - 0.5f, 0});
    g->AddComponent<BoxCollider>(Vec3(size, 1, size));
    return g;
  }

  // A standing container (only vertical motion free) with its centre at `centre`.
  SceneObject* Container(const Vec3& centre, const std::string& name = "Container",
                         bool asleep = false) {
    SceneObject* c = scene.CreateObject(name);
    c->tag = "Container";
    c->transform().setPosition(centre);
    auto* rb = c->AddComponent<RigidBody>(kContainerMass);
    rb->startAsleep = asleep;
    c->AddComponent<BoxCollider>(kContainerSize);
    auto* j = c->AddComponent<ConfigurableJoint>();
    j->yMotion = JointMotion::Free;
    return c;
  }

  SceneObject* Hook(const Vec3& pos) {
    SceneObject* h = scene.CreateObject("Hook");
    h->transform().setPosition(pos);
    auto* rb = h->AddComponent<RigidBody>(1000.0f);
    rb->setIsKinematic(true);
    h->AddComponent<BoxCollider>(Vec3(2.4f, 0.3f, 12.0f));
    return h;
  }

  // A box body on four wheels with its root at `pos` (the wheels' mounts are 0.4 m below the
  // root, and the wheels reach the ground when the root is at about radius + travel + 0.4).
  struct Vehicle {
    SceneObject* root;
    RigidBody* body;
    WheelCollider* wheels[4];  // front left, front right, rear left, rear right
    float speed() const { return glm::dot(body->velocity(), body->transform().forward()); }
    void drive(float motor, float brake, float steer) {
      for (int i = 0; i < 4; ++i) {
        wheels[i]->motorTorque = motor;
        wheels[i]->brakeTorque = brake;
        wheels[i]->steerAngle = i < 2 ? steer : 0.0f;
      }
    }
  };
  Vehicle MakeVehicle(const Vec3& pos, const char* preset = "port truck", float yaw = 0.0f) {
    const auto& p = wheel_tuning::Preset(preset);
    Vehicle v;
    v.root = scene.CreateObject("Vehicle");
    v.root->tag = "Vehicle";
    v.root->transform().setPositionAndRotation(pos, QuatFromEuler(0, yaw, 0));
    v.body = v.root->AddComponent<RigidBody>(p.vehicleMass);
    v.root->AddComponent<BoxCollider>(Vec3(2.4f, 1.0f, 6.0f), Vec3(0, 0.5f, 0));
    v.body->setCenterOfMass({0, 0.0f, 0});
    const Vec3 mounts[4] = {
        {-1.1f, -0.4f, 2.2f}, {1.1f, -0.4f, 2.2f}, {-1.1f, -0.4f, -2.2f}, {1.1f, -0.4f, -2.2f}};
    for (int i = 0; i < 4; ++i) {
      SceneObject* w = scene.CreateObject("Wheel" + std::to_string(i), &v.root->transform());
      w->transform().setLocalPosition(mounts[i]);
      v.wheels[i] = w->AddComponent<WheelCollider>();
      wheel_tuning::Apply(p, *v.wheels[i]);
    }
    return v;
  }
  static float VehicleRestHeight(const char* preset = "port truck") {
    const auto& p = wheel_tuning::Preset(preset);
    return p.radius + p.travel * (1.0f - p.sag) + 0.4f;
  }
};

class PhysicsTest : public testing::Test, public PhysicsScene {};

}  // namespace qs::test
