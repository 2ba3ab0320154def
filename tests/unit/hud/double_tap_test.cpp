// The fly-over's double tap, fed by the input state from scripted frames of a given length:
// what counts is when the taps happened ("ago" stamps), not which frames delivered them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "game/hud/follow_camera_transformer.h"

namespace qs {
namespace {

class DoubleTapTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    Input::UseBackend(&script);
  }
  void TearDown() override {
    Input::ResetForTests();
    FrameLoop::ResetForTests();
  }
  // Plays the script lines in frames of `seconds` each; the frame (from 0) in which the judge
  // saw a double tap, or -1.
  int FirstDoubleTap(const std::vector<std::string>& lines, double seconds) {
    DoubleTapJudge judge;
    int frame = 0;
    for (const std::string& line : lines) {
      std::string error;
      EXPECT_TRUE(script.AddFrame(line, &error)) << line << ": " << error;
      for (; script.pendingFrames() > 0; ++frame) {
        FrameLoop::Tick(seconds);
        if (judge.Feed(Input::pressesThisFrame(), Input::touchSupported(), Time::unscaledTime()))
          return frame;
      }
    }
    return -1;
  }
  ScriptedInput script;
};

TEST_F(DoubleTapTest, JudgedByTheTapsOwnTimes) {
  struct Case {
    const char* name;
    double frame;  // seconds per frame
    std::vector<std::string> lines;
    int expected;
  };
  const Case cases[] = {
      {"two taps in one slow frame",
       0.5,
       {"", "fingerdown 1 100 100; fingerup 1 100 100; fingerdown 2 102 99; fingerup 2 102 99"},
       1},
      {"two taps 200 ms apart across a 500 ms frame",
       0.5,
       {"", "fingerdown 1 100 100 ago 0.05; fingerup 1 100 100",
        "fingerdown 2 100 100 ago 0.35; fingerup 2 100 100 ago 0.3"},
       2},
      {"taps 950 ms apart in the next frames are two single taps",
       0.5,
       {"", "fingerdown 1 100 100 ago 0.45; fingerup 1 100 100 ago 0.4",
        "fingerdown 2 100 100; fingerup 2 100 100", ""},
       -1},
      {"fast frames: two taps 300 ms apart",
       1.0 / 60,
       {"fingerdown 1 100 100", "fingerup 1 100 100", "idle 16", "fingerdown 1 100 100"},
       18},
      {"fast frames: taps 600 ms apart are not a double tap",
       0.1,
       {"fingerdown 1 100 100", "fingerup 1 100 100", "idle 4", "fingerdown 1 100 100", ""},
       -1},
      {"a second finger while the first is held is no tap",
       0.5,
       {"", "fingerdown 1 100 100; fingerdown 2 300 100", "fingerup 1 100 100; fingerup 2 300 100"},
       -1},
      {"two clicks without a touch screen", 0.5, {"", "buttondown 0; buttonup 0; buttondown 0"}, 1},
      {"a touch screen's button echoes are not taps",
       0.5,
       {"fingerdown 1 100 100; buttondown 0", "fingerup 1 100 100; buttonup 0", "idle 2"},
       -1},
  };
  for (const Case& c : cases) {
    Input::ResetForTests();
    Input::UseBackend(&script);
    FrameLoop::ResetForTests();
    EXPECT_EQ(FirstDoubleTap(c.lines, c.frame), c.expected) << c.name;
  }
}

// A recording keeps the stamps, so a replay judges the taps as the live run did.
TEST_F(DoubleTapTest, StampsSurviveTheScriptText) {
  InputEvent e;
  std::string error;
  ASSERT_TRUE(ParseInputEvent("fingerdown 3 10 20 ago 0.25", &e, &error)) << error;
  EXPECT_FLOAT_EQ(e.ago, 0.25f);
  InputEvent back;
  ASSERT_TRUE(ParseInputEvent(FormatInputEvent(e), &back, &error)) << error;
  EXPECT_EQ(back, e);
  for (const char* bad :
       {"fingerdown 3 10 20 ago -1", "fingerdown 3 10 20 ago x", "keydown 97 ago"})
    EXPECT_FALSE(ParseInputEvent(bad, &e, &error)) << bad;
}

}  // namespace
}  // namespace qs
