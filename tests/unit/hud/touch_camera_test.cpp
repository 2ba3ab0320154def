#include "game/hud/touch_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "game/flow/game_controller.h"
#include "game/input/uni_input.h"

namespace qs {
namespace {

// The orbit rig: pivot at the origin, camera 20 behind it (b = 20), drag scale 2, so a drag of
// d pixels turns by atan(d / 10). The cab camera: drag scale 0.5, so atan(d / 10) as well.
constexpr float kOrbitScale = 2.0f, kCabScale = 0.5f;
float Turn(float pixels) {
  return std::atan(pixels / 10.0f);
}
// Angles as the transform reads them back, in [0, 360), compared on the circle.
float AngleGap(float a, float b) {
  float d = std::fmod(a - b, 360.0f);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

class Cameras : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    UniInput::ResetForTests();
    GameController::cameraOut = true;
    SceneManager::Register("cams", [this](Scene& s) {
      SceneObject* root = s.CreateObject("GameRoot");
      root->SetActive(false);  // only its counters are used
      gc = root->AddComponent<GameController>();
      SceneObject* machine = s.CreateObject("Machine");
      pivot = s.CreateObject("OutCamPivot", &machine->transform());
      SceneObject* camObj = s.CreateObject("OutCamera", &pivot->transform());
      camObj->transform().setLocalPosition({0, 8, -20});
      camObj->AddComponent<Camera>()->orthographicSize = kOrbitScale;
      orbit = pivot->AddComponent<TouchCamera>();
      orbit->gameRoot = gc;
      orbit->active = true;
      cab = s.CreateObject("CabCamera", &machine->transform());
      cab->transform().setLocalPosition({0, 3, 0});
      cab->AddComponent<Camera>()->orthographicSize = kCabScale;
      inside = cab->AddComponent<TouchCameraInside>();
      inside->gameRoot = gc;
      inside->active = true;
    });
    SceneManager::LoadSceneNow("cams");
    Frame({});
  }
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    UniInput::ResetForTests();
    GameController::cameraOut = true;
  }
  // One frame with these finger events (finger 1 is the one that drags).
  void Frame(const std::vector<InputEvent>& events) {
    Input::BeginFrame();
    for (const InputEvent& e : events) Input::Apply(e);
    Input::EndEvents();
    FrameLoop::Tick(1.0 / 60.0);
  }
  static InputEvent Finger(InputEventType type, int64_t id, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.finger = id;
    e.pos = at;
    return e;
  }
  static InputEvent Down(Vec2 at, int64_t id = 1) {
    return Finger(InputEventType::FingerDown, id, at);
  }
  static InputEvent Move(Vec2 at, int64_t id = 1) {
    return Finger(InputEventType::FingerMove, id, at);
  }
  static InputEvent Up(Vec2 at, int64_t id = 1) { return Finger(InputEventType::FingerUp, id, at); }
  Vec3 Euler(const SceneObject* o) const { return o->transform().localEulerAngles(); }

  GameController* gc = nullptr;
  SceneObject* pivot = nullptr;
  SceneObject* cab = nullptr;
  TouchCamera* orbit = nullptr;
  TouchCameraInside* inside = nullptr;
};

TEST_F(Cameras, StartMeasuresTheRig) {
  EXPECT_FLOAT_EQ(orbit->b, 20.0f);
  EXPECT_EQ(orbit->cameraVector, Vec3(0, 8, -20));
  EXPECT_FLOAT_EQ(inside->b, 5.0f);
  EXPECT_EQ(inside->cameraVector, Vec3(0, 3, 0));
}

// Drag right raises the yaw by 2 atan(dx s / b); drag down raises the pitch; the first frame of
// a drag never turns.
TEST_F(Cameras, OrbitTurnsByTheDragAndStartsWithoutAJump) {
  pivot->transform().setLocalEulerAngles({10, 0, 0});
  Frame({Down({300, 200})});
  EXPECT_LT(AngleGap(Euler(pivot).x, 10), 1e-3f);
  EXPECT_LT(AngleGap(Euler(pivot).y, 0), 1e-3f);
  Frame({Move({305, 190})});  // 5 right, 10 down
  EXPECT_LT(AngleGap(Euler(pivot).y, 2 * Turn(5)), 1e-3f);
  EXPECT_LT(AngleGap(Euler(pivot).x, 10 + Turn(10)), 1e-3f);
}

// The orbit's pitch never goes below 0, however fast the drag upward: from 1 degree one frame
// takes it to 0, and further drags keep it there rather than wrapping round.
TEST_F(Cameras, OrbitPitchStopsAtZero) {
  struct Case {
    float startPitch;
    std::vector<float> upward;  // pixels per frame
    float pitch;
  } cases[] = {
      {1, {1000}, 0},
      {2, {1000}, 2 - Turn(1000)},  // the arctangent caps a frame's turn at about 1.57
      {2, {1000, 1000, 1000}, 0},
      {5, {10}, 5 - Turn(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.startPitch);
    pivot->transform().setLocalEulerAngles({c.startPitch, 30, 0});
    Vec2 at{300, 100};
    Frame({Down(at)});
    for (float up : c.upward) {
      at.y += up;
      Frame({Move(at)});
    }
    EXPECT_LT(AngleGap(Euler(pivot).x, c.pitch), 1e-3f);
    EXPECT_LT(AngleGap(Euler(pivot).y, 30), 1e-3f);
    Frame({Up(at)});
    Frame({});
  }
}

// Each blocker stops both cameras. Unblocked, the orbit starts a new drag from where the finger
// is (it forgot the old position); the cab camera turns by the whole way from the position it
// stored before the block.
TEST_F(Cameras, BlockersStopTheCamerasAndEachResumesItsOwnWay) {
  enum Blocker { kCounter, kOtherView, kInactive };
  for (const bool cabView : {false, true}) {
    for (const Blocker blocker : {kCounter, kOtherView, kInactive}) {
      SCOPED_TRACE(std::string(cabView ? "cab" : "orbit") + " blocker " +
                   std::to_string(int(blocker)));
      SceneObject* turned = cabView ? cab : pivot;
      GameController::cameraOut = !cabView;
      turned->transform().setLocalEulerAngles({20, 0, 0});
      auto block = [&](bool on) {
        switch (blocker) {
          case kCounter:
            (cabView ? gc->TouchCameraInsideDisabled : gc->TouchCameraDisabled) = on ? 1 : 0;
            break;
          case kOtherView:
            GameController::cameraOut = on ? cabView : !cabView;
            break;
          case kInactive:
            (cabView ? inside->active : orbit->active) = !on;
            break;
        }
      };
      Frame({Down({300, 200})});
      Frame({Move({310, 200})});
      const float yaw1 = Euler(turned).y;
      EXPECT_GT(AngleGap(yaw1, 0), 0.1f);
      block(true);
      Frame({Move({330, 200})});
      EXPECT_LT(AngleGap(Euler(turned).y, yaw1), 1e-4f);
      block(false);
      Frame({Move({335, 200})});
      const float k = cabView ? 1.0f : 2.0f;
      // Orbit: a restart, no turn. Cab: the 25 pixels from 310.
      const float want = cabView ? yaw1 - k * Turn(-25) : yaw1;
      EXPECT_LT(AngleGap(Euler(turned).y, want), 1e-3f);
      Frame({Move({340, 200})});
      EXPECT_LT(AngleGap(Euler(turned).y, want - k * Turn(-5)), 1e-3f);
      Frame({Up({340, 200})});
      Frame({});
      turned->transform().setLocalEulerAngles({0, 0, 0});
    }
  }
}

// A second finger during a drag: no turn while two are down, and the drag restarts from the
// remaining finger without a jump.
TEST_F(Cameras, SecondFingerPausesTheDragWhichRestartsWithoutAJump) {
  for (const bool cabView : {false, true}) {
    SCOPED_TRACE(cabView ? "cab" : "orbit");
    GameController::cameraOut = !cabView;
    SceneObject* turned = cabView ? cab : pivot;
    turned->transform().setLocalEulerAngles({20, 0, 0});
    const float k = cabView ? 1.0f : 2.0f;
    Frame({Down({300, 200})});
    Frame({Move({304, 200})});
    const float yaw1 = Euler(turned).y;
    EXPECT_LT(AngleGap(yaw1, -k * Turn(-4)), 1e-3f);
    Frame({Down({800, 300}, 2)});
    Frame({Move({340, 200}), Move({760, 330}, 2)});
    Frame({Up({760, 330}, 2)});
    EXPECT_LT(AngleGap(Euler(turned).y, yaw1), 1e-4f);
    Frame({Move({350, 200})});  // one finger again: the drag starts here
    EXPECT_LT(AngleGap(Euler(turned).y, yaw1), 1e-4f);
    Frame({Move({356, 200})});
    EXPECT_LT(AngleGap(Euler(turned).y, yaw1 - k * Turn(-6)), 1e-3f);
    Frame({Up({356, 200})});
    Frame({});
    turned->transform().setLocalEulerAngles({0, 0, 0});
  }
}

// A one-finger frame in the cab view hands the view to the player for 3 s after the last such
// frame; the cranes ask through LookAtDisabled.
TEST_F(Cameras, CabDragHoldsOffTheLookAtForThreeSeconds) {
  GameController::cameraOut = false;
  EXPECT_FALSE(TouchCameraInside::LookAtDisabled(cab));
  Frame({Down({300, 200})});
  Frame({Move({310, 200})});
  Frame({Up({310, 200})});  // the lifting frame still counts one finger
  EXPECT_TRUE(TouchCameraInside::LookAtDisabled(cab));
  for (int i = 0; i < 170; ++i) Frame({});
  EXPECT_TRUE(inside->disableLookAt) << inside->disableTime;
  for (int i = 0; i < 20; ++i) Frame({});
  EXPECT_FALSE(inside->disableLookAt);
  EXPECT_FALSE(TouchCameraInside::LookAtDisabled(pivot));  // no cab camera there
  // Blocked, the hold is dropped at once.
  Frame({Down({300, 200})});
  EXPECT_TRUE(inside->disableLookAt);
  GameController::cameraOut = true;
  Frame({Move({302, 200})});
  EXPECT_FALSE(inside->disableLookAt);
}

// The desktop: a mouse drag turns the views through the same touch count and pointer.
TEST_F(Cameras, MouseDragTurnsTheOrbit) {
  auto mouse = [](InputEventType type, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.code = 0;
    e.pos = at;
    return e;
  };
  Frame({mouse(InputEventType::Pointer, {300, 200}), mouse(InputEventType::ButtonDown, {})});
  UniInput::FrameStep(1.0f / 60);
  Frame({mouse(InputEventType::Pointer, {310, 200})});
  UniInput::FrameStep(1.0f / 60);
  Frame({mouse(InputEventType::Pointer, {320, 200})});
  EXPECT_GT(AngleGap(Euler(pivot).y, 0), 0.5f);
}

TEST(CameraTools, ScreenSizeLineOnStartAndOnEachChange) {
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
  Application::setScreenSize(1280, 720);
  Log::ClearRecent();
  SceneManager::Register("screen",
                         [](Scene& s) { s.CreateObject("S")->AddComponent<SwitchCamera>(); });
  SceneManager::LoadSceneNow("screen");
  FrameLoop::Tick(1.0 / 60);
  FrameLoop::Tick(1.0 / 60);
  auto count = [](const std::string& line) {
    const std::string& log = Log::Recent();
    size_t n = 0;
    for (size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++n;
    return n;
  };
  EXPECT_EQ(count("Screen.width:1280 Screen.height:720"), 1u);
  Application::setScreenSize(720, 1280);
  FrameLoop::Tick(1.0 / 60);
  FrameLoop::Tick(1.0 / 60);
  EXPECT_EQ(count("Screen.width:720 Screen.height:1280"), 1u);
  Application::setScreenSize(1280, 720);
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
}

}  // namespace
}  // namespace qs
