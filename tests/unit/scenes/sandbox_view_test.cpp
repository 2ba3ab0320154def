// The proving ground as a player touches it: pedals, reset, shadow toggle, camera choice.
#include <gtest/gtest.h>

#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_world.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_input_module.h"
#include "engine/ui/ui_rect.h"
#include "game/scenes/sandbox_view.h"

namespace qs {
namespace {

// Plays the sandbox through its on-screen widgets and checks the view state, the vehicle and the
// camera. Most tests hand touches straight to the UI event system and tick one frame after each,
// so a press and its release fall in different frames. The last test goes through the platform
// input instead, where widgets and camera see the same fingers. The screen size here is the one
// all touch positions refer to.
const Vec2 kScreen{1280, 720};

class SandboxViewTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    RegisterSandboxScene();
    // Set before the scene loads, so the pedals drive from the first frame and not the script.
    SetSandboxControlSource(SandboxManualControls);
    SceneManager::LoadSceneNow(kSandboxSceneName);
    scene = SceneManager::active();
    Frames(2);
  }
  void TearDown() override {
    SetSandboxControlSource(nullptr);
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::Tick(1.0 / 60);
  }
  Vec2 Centre(const char* widget) {
    SceneObject* o = scene->Find(widget);
    EXPECT_NE(o, nullptr) << widget;
    Vec2 lo, hi;
    o->GetComponent<UiRect>()->ScreenRect(&lo, &hi);
    return (lo + hi) * 0.5f;
  }
  // One frame of touches: each finger at its place in its phase.
  void Touches(std::vector<Touch> t) {
    // Touches are processed before the tick, so that frame already acts on them.
    UiEventSystem::Of(*scene).Process(t, kScreen);
    Frames(1);
  }
  void Tap(const char* widget) {
    Touches({{0, Centre(widget), {0, 0}, TouchPhase::Began}});
    Touches({{0, Centre(widget), {0, 0}, TouchPhase::Ended}});
  }
  Scene* scene = nullptr;
};

TEST_F(SandboxViewTest, HoldingTheGasPedalDrivesAndResetBringsTheVehicleBack) {
  SceneObject* truck = scene->Find("TestVehicle");
  const Vec3 start = truck->transform().position();
  const Vec2 gas = Centre("GasButton");
  Touches({{3, gas, {0, 0}, TouchPhase::Began}});
  // A held finger has to be reported in each frame; 90 of them make 1.5 s of driving.
  for (int i = 0; i < 90; ++i) Touches({{3, gas, {0, 0}, TouchPhase::Stationary}});
  EXPECT_TRUE(SandboxViewStateNow().gasHeld);
  EXPECT_GT(SandboxViewStateNow().speedKmh, 3.0f);
  Touches({{3, gas, {0, 0}, TouchPhase::Ended}});
  EXPECT_FALSE(LastSandboxControls().throttle > 0);
  // Checked before the reset, which would otherwise have nothing to undo.
  EXPECT_GT(glm::length(truck->transform().position() - start), 1.0f);

  Tap("ResetButton");
  EXPECT_EQ(SandboxViewStateNow().resets, 1);
  EXPECT_LT(glm::length(truck->transform().position() - start), 0.2f);
}

TEST_F(SandboxViewTest, ToggleAndDropDownChangeWhatIsDrawn) {
  ASSERT_TRUE(scene->system<RenderWorld>().settings.shadows);
  Tap("ShadowToggle");
  EXPECT_FALSE(scene->system<RenderWorld>().settings.shadows);
  Tap("ShadowToggle");
  EXPECT_TRUE(scene->system<RenderWorld>().settings.shadows);

  SceneObject* cam = scene->Find("Main Camera");
  // Gives the chase camera a second before its height is taken as the reference.
  Frames(60);
  const float chaseHeight = cam->transform().position().y;
  Tap("CameraDropdown");  // opens the list
  SceneObject* dd = scene->Find("CameraDropdown");
  Vec2 lo, hi;
  dd->GetComponent<UiRect>()->ScreenRect(&lo, &hi);
  // The list opens below the box, one item per box height: the second item is "Top camera".
  const Vec2 second{(lo.x + hi.x) * 0.5f, lo.y - (hi.y - lo.y) * 1.5f};
  // For a box from y 600 to 640 the aim is 600 - 40 * 1.5 = 540, the middle of the second row,
  // which spans 520 to 560.
  Touches({{0, second, {0, 0}, TouchPhase::Began}});
  Touches({{0, second, {0, 0}, TouchPhase::Ended}});
  EXPECT_EQ(SandboxViewStateNow().cameraMode, 1);
  Frames(120);
  EXPECT_GT(cam->transform().position().y, chaseHeight + 20.0f);
}

TEST_F(SandboxViewTest, ADragOutsideTheWidgetsTurnsTheCameraButNotOnAButton) {
  // Through the platform input, as the app wires it: touches reach the widgets and the camera.
  ScriptedInput script;
  UiInputModule uiInput([] { return Input::touches(); }, [] { return kScreen; });
  // Writes a script of one press, ten moves of 20 pixels to the left and a release. A failed load
  // leaves only this lambda, not the test.
  auto drag = [&](int finger, Vec2 from) {
    std::string text = "fingerdown " + std::to_string(finger) + " " + std::to_string(from.x) +
                       " " + std::to_string(from.y) + "\n";
    for (int i = 1; i <= 10; ++i)
      text += "fingermove " + std::to_string(finger) + " " + std::to_string(from.x - 20 * i) +
              " " + std::to_string(from.y) + "\n";
    text += "fingerup " + std::to_string(finger) + " 0 0\n";
    std::string error;
    ASSERT_TRUE(script.Load(text, &error)) << error;
    Frames(13);
  };
  Input::UseBackend(&script);
  FrameLoop::AddModule(&uiInput);
  drag(1, {640, 420});
  const float turned = SandboxViewStateNow().cameraOrbit;
  EXPECT_LT(turned, -20.0f);  // dragged to the left
  drag(2, Centre("GasButton"));
  // Exactly equal: a drag that starts on the pedal belongs to the pedal for its whole length.
  EXPECT_EQ(SandboxViewStateNow().cameraOrbit, turned);
  // The module and the script are locals known to globals by address, so both are unhooked before
  // they go out of scope.
  FrameLoop::RemoveModule(&uiInput);
  Input::UseBackend(nullptr);
}

}  // namespace
}  // namespace qs
