// The proving ground obeys whatever source its controls come from.
#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/rigid_body.h"
#include "game/scenes/sandbox_scene.h"

namespace qs {
namespace {

// Runs the sandbox scene frame by frame at a fixed 60 Hz and checks where the vehicle, hook and
// load end up. A control source is installed before Run loads the scene and is asked for its
// controls as the frames pass; without one, the built-in script drives. Scenes, frame loop and
// source are global, so they are reset around each test.
class SandboxTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    RegisterSandboxScene();
  }
  void TearDown() override {
    SetSandboxControlSource(nullptr);
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  Scene& Run(int frames) {
    SceneManager::LoadSceneNow(kSandboxSceneName);
    for (int i = 0; i < frames; ++i) FrameLoop::Tick(1.0 / 60);
    return *SceneManager::active();
  }
};

TEST_F(SandboxTest, AReplacedSourceDrivesTheVehicleAndTheHook) {
  SandboxControls c;
  c.throttle = 0.0f;
  c.brake = 1.0f;
  c.hookUp = true;
  // Captured by reference, so later changes to c reach the running scene without a new source.
  SetSandboxControlSource([&] { return c; });
  Scene& s = Run(120);
  SceneObject* truck = s.Find("TestVehicle");
  SceneObject* hook = s.Find("Hook");
  SceneObject* load = s.Find("HangingContainer");
  const float hookStart = hook->transform().position().y;
  EXPECT_LT(glm::length(truck->GetComponent<RigidBody>()->velocity()), 0.05f) << "braked";
  // Fresh controls release the brake and the hook key together. The following 240 frames are 4 s,
  // in which the load must fall and come to rest.
  c = SandboxControls{};
  c.throttle = 1.0f;
  c.release = true;
  for (int i = 0; i < 240; ++i) FrameLoop::Tick(1.0 / 60);
  EXPECT_GT(glm::dot(truck->GetComponent<RigidBody>()->velocity(), truck->transform().forward()),
            3.0f);
  EXPECT_NEAR(hook->transform().position().y, hookStart, 1e-4f) << "no hook key, no motion";
  // Let go over its stack (three high) it lands on top of it, straight below the hook.
  EXPECT_NEAR(load->transform().position().y, 3 * 2.59f + 2.59f * 0.5f, 0.02f);
  EXPECT_NEAR(load->transform().position().x, hook->transform().position().x, 1e-3f);
}

TEST_F(SandboxTest, TheScriptDrivesTurnsBrakesAndLetsGo) {
  // Samples the script at single moments before the scene runs it as a whole.
  EXPECT_GT(ScriptedSandboxDrive(1.0).throttle, 0.0f);
  EXPECT_GT(ScriptedSandboxDrive(5.0).steer, 0.0f);
  EXPECT_GT(ScriptedSandboxDrive(8.0).brake, 0.0f);
  EXPECT_TRUE(ScriptedSandboxDrive(2.0).hookDown);
  EXPECT_TRUE(ScriptedSandboxDrive(5.05).release);
  // Ten seconds, enough for the script to reach its final stop.
  Scene& s = Run(600);
  SceneObject* truck = s.Find("TestVehicle");
  EXPECT_LT(glm::length(truck->GetComponent<RigidBody>()->velocity()), 0.05f) << "stopped";
  const float heading = Yaw(truck->transform().rotation());
  EXPECT_GT(heading, 60.0f) << "turned right";
  EXPECT_LT(heading, 180.0f);
}

}  // namespace
}  // namespace qs
