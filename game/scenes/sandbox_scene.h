// The physics proving ground: flat ground, stacks of containers, a vehicle on four wheel
// colliders, a trigger mark and a container hanging from a kinematic hook.
//
// The vehicle and the hook are driven by SandboxControls read once per fixed step from a
// replaceable source. Without one the scene drives itself by a built-in script (forward, a right
// turn, braking; the hook lowers and lets its container go), which is what headless runs use;
// the keyboard hooks in by SetSandboxControlSource. Everything noteworthy goes to the log.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/math.h"

namespace qs {

inline constexpr const char* kSandboxSceneName = "sandbox";

struct SandboxControls {
  float throttle = 0.0f;  // 0..1
  float brake = 0.0f;     // 0..1
  float steer = 0.0f;     // -1 (left) .. 1 (right)
  bool hookUp = false;
  bool hookDown = false;
  bool release = false;  // lets the hanging container go (acts on a press)
};

using SandboxControlSource = std::function<SandboxControls()>;

class SceneObject;
class RigidBody;
class WheelCollider;

// What the physics set-up made, for the parts that draw, sound and steer it.
struct SandboxParts {
  SceneObject* vehicle = nullptr;
  RigidBody* vehicleBody = nullptr;
  WheelCollider* wheels[4] = {};
  SceneObject* hook = nullptr;
  SceneObject* hangingContainer = nullptr;
  SceneObject* mark = nullptr;
  std::vector<SceneObject*> containers;  // the stacked ones
  Vec3 vehicleStart{0.0f};
};

void RegisterSandboxScene();
// Replaces the scripted drive; an empty function brings the script back.
void SetSandboxControlSource(SandboxControlSource source);
// The controls as the vehicle last read them (for the readouts).
const SandboxControls& LastSandboxControls();
// The built-in script: the controls at `seconds` since the scene started.
SandboxControls ScriptedSandboxDrive(double seconds);

}  // namespace qs
