/*
 * Builds the physics proving ground and moves its truck and hook once per fixed step. BuildSandbox
 * lays the ground and the stacks, assembles the truck, the mark, the hook and the hanging
 * container, then hands pointers to them to AddSandboxView for drawing and sound. While the scene
 * runs, SandboxDriver fetches the controls through CurrentControls and turns them into wheel
 * torques, and SandboxHook works from the copy the driver keeps, so a source is called once per
 * step. The installed source and the last controls read are file-wide and outlive a scene.
 */
#include "game/scenes/sandbox_scene.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/physics/wheel_collider.h"
#include "engine/physics/wheel_tuning.h"
#include "game/scenes/sandbox_view.h"

namespace qs {
namespace {

// The layout of the ground, in metres.
const Vec3 kContainerSize{2.44f, 2.59f, 12.19f};  // 40 ft, length along world Z
constexpr float kContainerMass = 25000.0f;
// Spacing from centre to centre, a little more than the box itself: 9 cm free across, 3 cm up and
// 58 cm along, so stacked neighbours do not start out touching.
constexpr float kStackAcross = 2.53f, kStackUp = 2.62f, kStackAlong = 12.77f;
const Vec3 kStacksOrigin{20.0f, kContainerSize.y * 0.5f, 0.0f};    // centre of the first bottom box
// Heights count boxes. The first stack's three centres lie at 1.295, 3.915 and 6.535 m. The loops
// in BuildSandbox repeat the table's 2 by 4 size.
constexpr int kStackHeights[2][4] = {{3, 2, 1, 2}, {1, 3, 2, 1}};  // rows along Z, columns along X
const Vec3 kVehicleStart{0.0f, 1.3f, -10.0f};
const Vec3 kMarkCentre{0.0f, 1.5f, 12.0f};
const Vec3 kMarkSize{6.0f, 3.0f, 4.0f};
constexpr float kHookClearance = 8.0f;  // hook above the top of the stack under it
constexpr float kHookSpeed = 1.5f;      // m/s up or down

// The test vehicle: a port truck's chassis.
constexpr const char* kVehiclePreset = "port truck";
constexpr float kMotorTorque = 4500.0f;  // per rear wheel at full throttle, N m
constexpr float kBrakeTorque = 9000.0f;  // per wheel at full brake
constexpr float kHoldBrake = 600.0f;     // per wheel with no pedal
constexpr float kMaxSteer = 30.0f;       // degrees
// Limits as the driving model keeps them: no torque above the truck's top speed, nor to a
// wheel already spinning this much faster than the truck runs.
constexpr float kTopSpeedKmh = 40.0f;
constexpr float kSpinKmh = 5.0f;
// The order matters: 0 and 1 are the front pair, which steers, 2 and 3 the rear pair, which
// drives. SandboxDriver tells them apart by index alone.
const Vec3 kWheelMounts[4] = {
    {-1.1f, -0.4f, 2.2f}, {1.1f, -0.4f, 2.2f}, {-1.1f, -0.4f, -2.2f}, {1.1f, -0.4f, -2.2f}};

// A function-local static is made on first use, so a source can be installed even before this
// file's own globals are set up.
SandboxControlSource& Source() {
  static SandboxControlSource s;
  return s;
}

SandboxControls gLast;

// The time matters to the script alone; an installed source takes no argument. The result is also
// kept for LastSandboxControls.
SandboxControls CurrentControls(double seconds) {
  gLast = Source() ? Source()() : ScriptedSandboxDrive(seconds);
  return gLast;
}

// The format may use up to three floating-point conversions; printf ignores arguments left over.
// Text beyond 159 characters is cut.
std::string Fmt(const char* f, double a, double b = 0, double c = 0) {
  char buf[160];
  std::snprintf(buf, sizeof buf, f, a, b, c);
  return buf;
}

// Reads the controls once per fixed step and hands them to the vehicle and the hook.
class SandboxDriver : public ComponentT<SandboxDriver> {
 public:
  RigidBody* body = nullptr;
  WheelCollider* wheels[4] = {};
  SandboxControls controls;
  int steps = 0;

  void FixedUpdate() override {
    // Time is counted in steps, not read from a clock, so the script plays the same at any frame
    // rate. The count also runs while another source is installed: a script brought back later
    // joins at the current time, not at its start.
    controls = CurrentControls(steps * double(Time::fixedDeltaTime()));
    ++steps;
    // The brake pedal wins over the throttle for braking, and with neither pressed a light brake
    // keeps the truck from rolling away.
    const float brake = controls.brake > 0      ? controls.brake * kBrakeTorque
                        : controls.throttle > 0 ? 0.0f
                                                : kHoldBrake;
    // Speed along the truck's own axis, without sign, so the limits hold in reverse too and
    // sideways sliding does not count.
    const float kmh = std::fabs(glm::dot(body->velocity(), transform().forward())) * 3.6f;
    for (int i = 0; i < 4; ++i) {
      // With the truck at 10 km/h, a rear wheel whose surface runs at 16 km/h gets no torque until
      // it slows to within 5 km/h of the truck.
      const bool spinning = std::fabs(wheels[i]->surfaceSpeed()) * 3.6f - kmh > kSpinKmh;
      const bool allowed = i >= 2 && kmh < kTopSpeedKmh && !spinning;
      wheels[i]->motorTorque = allowed ? controls.throttle * kMotorTorque : 0.0f;
      wheels[i]->brakeTorque = brake;
      wheels[i]->steerAngle = i < 2 ? controls.steer * kMaxSteer : 0.0f;
    }
    // Steps divided by 50 equal seconds at a fixed step of 0.02 s; another step length needs
    // another divisor here.
    if (steps % 50 == 0) {
      const float speed = glm::dot(body->velocity(), transform().forward()) * 3.6f;
      float heading = Yaw(transform().rotation());
      if (heading >= 359.5f) heading = 0.0f;  // prints as 0, not 360
      Log::Debug(
          Fmt("sandbox t=%.0f s: speed %.1f km/h, heading %.0f deg", steps / 50, speed, heading) +
          Fmt(", rear wheel %.0f rpm", wheels[2]->rpm()));
    }
  }
  // A new pointer member has to be passed here as well, or it keeps its old target when references
  // are remapped.
  void RemapRefs(const RefRemapper& m) override {
    m(body);
    for (auto*& w : wheels) m(w);
  }
};

// Moves the kinematic hook, lets its load go once and reports when that load has come to rest.
class SandboxHook : public ComponentT<SandboxHook> {
 public:
  SandboxDriver* driver = nullptr;
  RigidBody* load = nullptr;
  float floor = 0.0f;  // the hook never goes lower
  bool released = false;
  bool landed = false;
  bool lastRelease = false;
  int stillSteps = 0;

  void FixedUpdate() override {
    const SandboxControls& c = driver->controls;
    // Both directions held at once cancel out and the hook stays put.
    const float dy = (c.hookUp ? 1.0f : 0.0f) - (c.hookDown ? 1.0f : 0.0f);
    if (dy != 0) {
      Vec3 p = transform().position();
      p.y = std::max(floor, p.y + dy * kHookSpeed * Time::fixedDeltaTime());
      transform().setPosition(p);
    }
    // Acts on the change from up to down, and released then blocks any later press, so the joint
    // is undone a single time.
    if (c.release && !lastRelease && !released) {
      auto* j = load->gameObject().GetComponent<ConfigurableJoint>();
      j->connectedBody = nullptr;
      j->yMotion = JointMotion::Free;
      load->setUseGravity(true);
      released = true;
      Log::Debug(
          Fmt("sandbox: container released at height %.2f m", load->transform().position().y));
    }
    lastRelease = c.release;
    if (released && !landed) {
      // Ten steps in a row must be still. A single one would not do: the box hardly moves right
      // after its release, and gravity then starts the count again.
      stillSteps = std::fabs(load->velocity().y) < 0.01f ? stillSteps + 1 : 0;
      if (stillSteps >= 10) {
        landed = true;
        const Vec3 p = load->transform().position();
        Log::Debug(Fmt("sandbox: released container landed at (%.2f, %.3f, %.2f)", p.x, p.y, p.z));
      }
    }
  }
  void RemapRefs(const RefRemapper& m) override {
    m(driver);
    m(load);
  }
};

class SandboxMark : public ComponentT<SandboxMark> {
 public:
  void OnTriggerEnter(Collider& other) override {
    Log::Debug("sandbox: " + other.gameObject().name + " entered the mark");
  }
  void OnTriggerExit(Collider& other) override {
    Log::Debug("sandbox: " + other.gameObject().name + " left the mark");
  }
};

SceneObject* MakeContainer(Scene& s, const std::string& name, const Vec3& centre, bool asleep,
                           SandboxParts& parts) {
  SceneObject* c = s.CreateObject(name);
  c->tag = "Container";
  c->transform().setPosition(centre);
  auto* rb = c->AddComponent<RigidBody>(kContainerMass);
  // Stacked boxes start asleep, so they stay as placed, 3 cm gaps included, until something wakes
  // them; the hanging one starts awake.
  rb->startAsleep = asleep;
  c->AddComponent<BoxCollider>(kContainerSize);
  c->AddComponent<ConfigurableJoint>()->yMotion = JointMotion::Free;
  parts.containers.push_back(c);
  return c;
}

void BuildSandbox(Scene& s) {
  s.system<PhysicsWorld>();
  SandboxParts parts;
  parts.vehicleStart = kVehicleStart;
  SceneObject* ground = s.CreateObject("Ground");
  ground->transform().setPosition({0, -0.5f, 0});
  ground->AddComponent<BoxCollider>(Vec3(400, 1, 400));

  float topOfFirstStack = 0;
  for (int row = 0; row < 2; ++row)
    for (int col = 0; col < 4; ++col)
      for (int t = 0; t < kStackHeights[row][col]; ++t) {
        const Vec3 at = kStacksOrigin + Vec3(col * kStackAcross, t * kStackUp, row * kStackAlong);
        MakeContainer(s,
                      "Container" + std::to_string(row) + std::to_string(col) + std::to_string(t),
                      at, true, parts);
        // Overwritten for each tier, so the last box wins: 6.535 + 1.295 gives a top at 7.83 m,
        // from which the hook's heights are derived.
        if (row == 0 && col == 0) topOfFirstStack = at.y + kContainerSize.y * 0.5f;
      }

  SceneObject* truck = s.CreateObject("TestVehicle");
  truck->tag = "Vehicle";
  truck->transform().setPosition(kVehicleStart);
  const auto& preset = wheel_tuning::Preset(kVehiclePreset);
  auto* body = truck->AddComponent<RigidBody>(preset.vehicleMass);
  // Puts the centre of mass at the truck's origin, the lower face of its box collider and half a
  // metre below that box's middle.
  body->setCenterOfMass({0, 0, 0});
  truck->AddComponent<BoxCollider>(Vec3(2.4f, 1.0f, 6.0f), Vec3(0, 0.5f, 0));
  auto* driver = truck->AddComponent<SandboxDriver>();
  driver->body = body;
  for (int i = 0; i < 4; ++i) {
    SceneObject* w = s.CreateObject("Wheel" + std::to_string(i), &truck->transform());
    w->transform().setLocalPosition(kWheelMounts[i]);
    driver->wheels[i] = w->AddComponent<WheelCollider>();
    wheel_tuning::Apply(preset, *driver->wheels[i]);
  }

  SceneObject* mark = s.CreateObject("Mark");
  mark->transform().setPosition(kMarkCentre);
  mark->AddComponent<BoxCollider>(kMarkSize, Vec3(0.0f), true);
  mark->AddComponent<SandboxMark>();

  // 7.83 + 8 puts the hook at 15.83 m, straight above the first stack.
  const Vec3 hookAt = Vec3(kStacksOrigin.x, topOfFirstStack + kHookClearance, kStacksOrigin.z);
  SceneObject* hook = s.CreateObject("Hook");
  hook->transform().setPosition(hookAt);
  auto* hookBody = hook->AddComponent<RigidBody>(2000.0f);
  hookBody->setIsKinematic(true);
  hook->AddComponent<BoxCollider>(Vec3(2.4f, 0.4f, 12.0f));
  // The offset is half the hook's height, half the box's and a 10 cm gap, 1.595 m in all, so the
  // box's centre starts at 14.235 m.
  SceneObject* load =
      MakeContainer(s, "HangingContainer",
                    hookAt - Vec3(0, 0.2f + kContainerSize.y * 0.5f + 0.1f, 0), false, parts);
  // MakeContainer has just appended it, so it is the last entry. Left in, it would be given a
  // second renderer by the view.
  parts.containers.pop_back();  // it hangs: not one of the stacked ones
  auto* j = load->GetComponent<ConfigurableJoint>();
  j->yMotion = JointMotion::Locked;
  j->connectedBody = hookBody;
  auto* loadBody = load->GetComponent<RigidBody>();
  // Gravity stays off while the box hangs; SandboxHook turns it on at the release, which is what
  // makes the box fall.
  loadBody->setUseGravity(false);
  auto* hc = hook->AddComponent<SandboxHook>();
  hc->driver = driver;
  hc->load = loadBody;
  // 7.83 + 0.5 + 2.59 + 1 makes 11.92 m. With the hook that low, the hanging box's underside is at
  // 9.03 m, still 1.2 m clear of the stack.
  hc->floor = topOfFirstStack + 0.5f + kContainerSize.y + 1.0f;
  Log::Debug("sandbox: built; the hanging container sits " +
             Fmt("%.2f m above its stack", hookAt.y - 0.4f - kContainerSize.y - topOfFirstStack));

  parts.vehicle = truck;
  parts.vehicleBody = body;
  for (int i = 0; i < 4; ++i) parts.wheels[i] = driver->wheels[i];
  parts.hook = hook;
  parts.hangingContainer = load;
  parts.mark = mark;
  AddSandboxView(s, parts);
}

}  // namespace

// The hook rises for 0.7 s and sinks for 3 s, from 15.83 m to about 12.38 m, above its floor. It
// stands still when the release comes at 5 s, and that press lasts 0.1 s, several steps long.
// After 10 s no pedal is down and the holding brake takes over.
SandboxControls ScriptedSandboxDrive(double t) {
  SandboxControls c;
  if (t < 4.0) {
    c.throttle = 1.0f;
  } else if (t < 7.0) {
    c.throttle = 0.5f;
    c.steer = 1.0f;
  } else if (t < 10.0) {
    c.brake = 1.0f;
  }
  c.hookUp = t >= 0.3 && t < 1.0;
  c.hookDown = t >= 1.0 && t < 4.0;
  c.release = t >= 5.0 && t < 5.1;
  return c;
}

// Until a new scene's first fixed step, this still returns what the previous one read last.
const SandboxControls& LastSandboxControls() {
  return gLast;
}

// Takes effect at the next fixed step and stays installed across scene loads.
void SetSandboxControlSource(SandboxControlSource source) {
  Source() = std::move(source);
}

void RegisterSandboxScene() {
  SceneManager::Register(kSandboxSceneName, BuildSandbox);
}

}  // namespace qs
