// When a press happened, as the SDL backend tells it: SDL's own time stamp, plus what the
// platform says lay between the touch and SDL's stamp. Gestures judged by time read this.
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"

namespace qs {
namespace {

class EventTimeTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    Application::setScreenSize(800, 600);
    // The stamps below lie up to 40 ms before now.
    SDL_Delay(50);
  }
  void TearDown() override {
    Input::ResetForTests();
    Application::setScreenSize(1280, 720);
    SDL_Quit();
  }
  static SDL_Event Finger(SDL_FingerID id, int64_t stampMs) {
    SDL_Event e{};
    e.type = SDL_FINGERDOWN;
    e.common.timestamp = uint32_t(stampMs);
    e.tfinger.touchId = 1, e.tfinger.fingerId = id, e.tfinger.x = 0.5f, e.tfinger.y = 0.5f;
    return e;
  }
};

TEST_F(EventTimeTest, PressesCarryHowLongAgoTheyHappened) {
  SdlInput sdl;
  sdl.fingerDownLag = [](int64_t finger) { return finger == 7 ? 0.2f : 0.0f; };
  const int64_t now = SDL_GetTicks();
  sdl.BeginPump();
  sdl.OnSdlEvent(Finger(5, now - 40));
  sdl.OnSdlEvent(Finger(7, now));      // stamped on arrival, 200 ms after the touch
  sdl.OnSdlEvent(Finger(8, now + 5));  // a stamp from the future: unknown, taken as now
  SDL_Event click{};
  click.type = SDL_MOUSEBUTTONDOWN;
  click.common.timestamp = uint32_t(now - 30);
  click.button.button = SDL_BUTTON_RIGHT;
  sdl.OnSdlEvent(click);
  sdl.EndPump();

  const auto& presses = Input::pressesThisFrame();
  ASSERT_EQ(presses.size(), 4u);
  // The pump ran a moment after `now`: each figure may be a few milliseconds more.
  struct Expect {
    int button;
    int fingers;
    float ago;
  };
  const Expect expect[] = {{-1, 1, 0.04f}, {-1, 2, 0.2f}, {-1, 3, 0.0f}, {1, 0, 0.03f}};
  for (size_t i = 0; i < presses.size(); ++i) {
    EXPECT_EQ(presses[i].button, expect[i].button) << i;
    EXPECT_EQ(presses[i].fingersDown, expect[i].fingers) << i;
    EXPECT_GE(presses[i].ago, expect[i].ago - 0.0015f) << i;
    EXPECT_LE(presses[i].ago, expect[i].ago + 0.02f) << i;
  }
  sdl.BeginPump();
  EXPECT_TRUE(Input::pressesThisFrame().empty()) << "presses last one frame";
  sdl.EndPump();
}

}  // namespace
}  // namespace qs
