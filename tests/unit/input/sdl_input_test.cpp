/*
 * Checks that SDL events reach the game as the same input that a replay script describes. The main
 * test runs one list of frames three times: as script text, as SDL events pushed through SDL's
 * queue, and as a replay of what was recorded during the SDL run. It compares a snapshot of the
 * input state after each tick. Two smaller tests cover positions in a window of another size and a
 * virtual controller that is plugged in and removed. The fixture starts SDL and fixes the screen
 * size, on which the expected positions depend.
 */
#include "engine/input/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/input/scripted_input.h"
#include "input_snapshot.h"

namespace qs {
namespace {

constexpr double kFrame = 1.0 / 60.0;

SDL_Event KeyEvent(uint32_t type, SDL_Keycode sym, SDL_Scancode scan, bool repeat = false) {
  SDL_Event e{};
  e.type = type;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scan;
  e.key.repeat = repeat;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  return e;
}
SDL_Event Motion(int x, int y, uint32_t which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x, e.motion.y = y, e.motion.which = which;
  return e;
}
SDL_Event MouseButton(uint32_t type, uint8_t button, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button, e.button.x = x, e.button.y = y;
  return e;
}
// Fills both the whole and the precise amount, as SDL does. A flipped wheel carries the opposite
// sign, so the reader has to negate it.
SDL_Event Wheel(float y, bool flipped) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.y = int(y), e.wheel.preciseY = y;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  return e;
}
// x and y are fractions of the window from 0 to 1 with y going down, as SDL reports touches, not
// pixels.
SDL_Event Finger(uint32_t type, SDL_TouchID device, SDL_FingerID finger, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = device, e.tfinger.fingerId = finger, e.tfinger.x = x, e.tfinger.y = y;
  return e;
}
SDL_Event FocusLost() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
  return e;
}

class SdlInputTest : public testing::Test {
 protected:
  void SetUp() override {
    // The events subsystem alone gives a working queue without a window or a display.
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    Application::setScreenSize(800, 600);
  }
  void TearDown() override {
    Input::ResetForTests();
    FrameLoop::ResetForTests();
    Application::setScreenSize(1280, 720);
    SDL_Quit();
  }
};

// One frame as SDL delivers it and as a script says it.
struct Frame {
  std::vector<SDL_Event> sdl;
  const char* script;
};

TEST_F(SdlInputTest, SyntheticSdlEventsMatchTheScript) {
  // SDL counts y from the top and the game from the bottom of the 600 high screen, so mouse y 150
  // becomes 450. The finger at (0.25, 0.75) becomes 0.25 x 800 = 200 and (1 - 0.75) x 600 = 150.
  // Key repeats, the finger made up from the mouse and the key without a number have no
  // counterpart in the script, so they must change nothing.
  const std::vector<Frame> frames = {
      {{KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A),
        KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, true), Motion(100, 150)},
       "keydown 97; pointer 100 450"},
      {{KeyEvent(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, true),
        MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 100, 150)},
       "buttondown 0"},
      // SDL's mouse made up from a touch is not the mouse.
      {{Motion(120, 100, SDL_TOUCH_MOUSEID), Motion(110, 140)}, "pointer 110 460"},
      {{Wheel(1, false), Wheel(3, true),
        MouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 110, 140)},
       "scroll 0 1; scroll 0 -3; buttondown 1"},
      {{MouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 110, 140),
        Finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 9, 0.1f, 0.1f),
        Finger(SDL_FINGERDOWN, 1, 55, 0.25f, 0.75f)},
       "buttonup 0; fingerdown 55 200 150"},
      {{Finger(SDL_FINGERMOTION, 1, 55, 0.5f, 0.5f), KeyEvent(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A),
        KeyEvent(SDL_KEYDOWN, SDLK_KP_5, SDL_SCANCODE_KP_5),
        KeyEvent(SDL_KEYDOWN, 0x0444, SDL_SCANCODE_D),
        KeyEvent(SDL_KEYDOWN, SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY)},
       "fingermove 55 400 300; keyup 97; keydown 261; keydown 100"},
      {{Finger(SDL_FINGERDOWN, 1, 56, 0, 1), Finger(SDL_FINGERUP, 1, 55, 0.5f, 0.5f)},
       "fingerdown 56 0 0; fingerup 55 400 300"},
      {{FocusLost()}, "focuslost"},
      {{}, ""},
  };

  // The script first, to know what the game must see.
  ScriptedInput script;
  Input::UseBackend(&script);
  std::vector<test::InputSnapshot> expected;
  for (const Frame& f : frames) {
    // One frame is queued and one tick consumes it, so expected[i] belongs to frames[i].
    ASSERT_TRUE(script.AddFrame(f.script)) << f.script;
    FrameLoop::Tick(kFrame);
    expected.push_back(test::TakeSnapshot());
  }
  // Finger 56 goes down in the frame in which 55 lifts, and a lifted finger is still listed for
  // that frame, so there are two.
  ASSERT_EQ(expected[6].touches.size(), 2u);  // the frames really do something

  // Then SDL, through its queue and the one event pump, recording as it goes.
  Input::ResetForTests();
  SdlInput sdl;
  Input::UseBackend(&sdl);
  InputRecorder recorder;
  recorder.Start();
  std::vector<test::InputSnapshot> live;
  for (size_t i = 0; i < frames.size(); ++i) {
    // The loop copies the event because SDL_PushEvent takes a non-const pointer. A result of 1
    // means queued; 0 would mean that a filter dropped it.
    for (SDL_Event e : frames[i].sdl) ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    FrameLoop::Tick(kFrame);
    live.push_back(test::TakeSnapshot());
    EXPECT_EQ(live.back(), expected[i]) << "frame " << i << ": " << frames[i].script;
  }
  recorder.Stop();

  // And the recording replays to the same.
  Input::ResetForTests();
  ScriptedInput replay;
  Input::UseBackend(&replay);
  ASSERT_TRUE(replay.Load(recorder.Text(), nullptr)) << recorder.Text();
  for (size_t i = 0; i < frames.size(); ++i) {
    // Compared with the live SDL run, so this also proves that the recorder missed nothing that a
    // snapshot shows.
    FrameLoop::Tick(kFrame);
    EXPECT_EQ(test::TakeSnapshot(), live[i]) << "replayed frame " << i;
  }
}

TEST_F(SdlInputTest, PositionsFollowTheWindowTheyCameFrom) {
  // The driver is chosen when the video subsystem starts, so the hint has to be set before that.
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "no video driver: " << SDL_GetError();
  SDL_Window* w = SDL_CreateWindow("t", 0, 0, 400, 300, SDL_WINDOW_HIDDEN);
  if (!w) GTEST_SKIP() << "no window: " << SDL_GetError();
  SdlInput sdl;
  Input::UseBackend(&sdl);
  SDL_Event motion = Motion(40, 30);
  // The helpers leave the window id at 0, so the event has to be tied to this window by hand.
  motion.motion.windowID = SDL_GetWindowID(w);
  SDL_Event finger = Finger(SDL_FINGERDOWN, 1, 8, 0.5f, 0.25f);
  finger.tfinger.windowID = SDL_GetWindowID(w);
  sdl.OnSdlEvent(motion);
  // 300 - 30 = 270 by the window's height; the 600 high screen would give 570. The finger below
  // lands at 0.5 x 400 = 200 and (1 - 0.25) x 300 = 225. Events go straight to OnSdlEvent, so no
  // tick is needed.
  EXPECT_EQ(Input::mousePosition(), Vec2(40, 270)) << "not the 800 x 600 screen's";
  sdl.OnSdlEvent(finger);
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(200, 225));
  // Detaches sdl from Input while the object and its window still exist.
  Input::UseBackend(nullptr);
  SDL_DestroyWindow(w);
}

TEST_F(SdlInputTest, VirtualControllerHotPlug) {
  SdlInput sdl;
  Input::UseBackend(&sdl);
  const int device = SDL_JoystickAttachVirtual(
      SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX, 0);
  ASSERT_GE(device, 0) << SDL_GetError();
  // This handle belongs to the test and is used to set the virtual device's axes and buttons.
  SDL_Joystick* joy = SDL_JoystickOpen(device);
  ASSERT_NE(joy, nullptr) << SDL_GetError();
  FrameLoop::Tick(kFrame);
  ASSERT_EQ(Input::gamepadCount(), 1);
  EXPECT_TRUE(Input::gamepadConnected(0));

  // SDL's stick y is negative upwards while the game's is positive, so -32768 must read as 1. The
  // positive end stops at 32767 and must reach a full 1 as well.
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed up
  SDL_JoystickSetVirtualAxis(joy, SDL_CONTROLLER_AXIS_LEFTX, 32767);
  SDL_JoystickSetVirtualButton(joy, SDL_CONTROLLER_BUTTON_START, 1);
  FrameLoop::Tick(kFrame);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Left Stick Y"), 1.0f);
  EXPECT_FLOAT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_TRUE(Input::GetGamepadButtonDown(GamepadButton::Start));

  SDL_JoystickClose(joy);
  SDL_JoystickDetachVirtual(device);
  FrameLoop::Tick(kFrame);
  // The button and stick were never let go, so the removal itself has to report the release and
  // bring the axis back to 0.
  EXPECT_EQ(Input::gamepadCount(), 0);
  EXPECT_TRUE(Input::GetGamepadButtonUp(GamepadButton::Start));
  EXPECT_EQ(Input::GetAxisRaw("Left Stick Y"), 0.0f);
}

}  // namespace
}  // namespace qs
