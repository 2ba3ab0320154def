/*
 * Drives the input layer with short text scripts and checks what the game would read from it in
 * each frame: keys, touches, the mouse, axes and gamepads. A test queues a line in the scripted
 * backend, and one tick of the frame loop turns it into the flags that the static Input calls then
 * report. Input, the scene manager and the frame loop are global state, so the fixture resets them
 * around every test. The last two tests check the script language itself, and that a recorded
 * session plays back to identical snapshots.
 */
#include "engine/input/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/input/key_codes.h"
#include "engine/input/scripted_input.h"
#include "input_snapshot.h"

namespace qs {
namespace {

constexpr double kFrame = 1.0 / 60.0;
// The scripts name keys by number, so "keydown 97" and kA must mean the same key.
constexpr int kA = keys::Letter('a');
constexpr int kD = keys::Letter('d');

class InputTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    // The backend is given by address and read on later ticks, so it has to outlive them; script
    // is a fixture member and still exists when TearDown resets Input.
    Input::UseBackend(&script);
  }
  void TearDown() override {
    Input::ResetForTests();
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  // Runs one frame of the frame loop whose input is the given script line.
  void Frame(const std::string& line = "") {
    std::string error;
    // A failed ASSERT leaves only this helper, without ticking; the calling test carries on with
    // its next line.
    ASSERT_TRUE(script.AddFrame(line, &error)) << line << ": " << error;
    FrameLoop::Tick(kFrame);
  }
  // The order is down, held, up, so {1, 1, 0} is the frame of a press, {0, 1, 0} a hold and {0, 0,
  // 1} a release.
  struct KeyState {
    bool down, held, up;
    bool operator==(const KeyState&) const = default;
  };
  static KeyState Key(int k) {
    return {Input::GetKeyDown(k), Input::GetKey(k), Input::GetKeyUp(k)};
  }

  ScriptedInput script;
};

TEST_F(InputTest, KeyFlagsOverFrames) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<KeyState> expected;  // key a, after each frame
  };
  // Each case needs as many expected states as lines, since one index walks both. Down and up are
  // edges that may share a frame: a release followed by a new press sets all three flags, while a
  // repeated down on a held key sets no edge.
  const Case cases[] = {
      {"press, hold, release",
       {"keydown 97", "", "keyup 97", ""},
       {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
      {"down and up in one frame", {"keydown 97; keyup 97", ""}, {{1, 1, 1}, {0, 0, 0}}},
      {"released and pressed again in one frame",
       {"keydown 97", "keyup 97; keydown 97", ""},
       {{1, 1, 0}, {1, 1, 1}, {0, 1, 0}}},
      {"a second down while held is not a new press",
       {"keydown 97", "keydown 97", "keyup 97"},
       {{1, 1, 0}, {0, 1, 0}, {0, 0, 1}}},
      {"up without down", {"keyup 97", ""}, {{0, 0, 0}, {0, 0, 0}}},
      {"focus lost lets go", {"keydown 97", "focuslost", ""}, {{1, 1, 0}, {0, 0, 1}, {0, 0, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Without a fresh start a key would leak into the next case: "released and pressed again" ends
    // with the key held, and the following case would then see its first down as a repeat.
    Input::ResetForTests();
    Input::UseBackend(&script);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      Frame(c.lines[i]);
      EXPECT_EQ(Key(kA), c.expected[i]) << "frame " << i;
      // A key that no script touches must stay clear, which shows that the flags are kept per key.
      EXPECT_EQ(Key(kD), (KeyState{0, 0, 0})) << "frame " << i;
    }
  }
}

// A component sees the frame's flags in every step of the frame and only in that frame.
class KeyWatcher : public ComponentT<KeyWatcher> {
 public:
  // Not owned. The test sets it right after adding the component, before any tick can reach
  // note().
  std::vector<std::string>* log = nullptr;
  void Update() override { note("update"); }
  void LateUpdate() override { note("late"); }
  void FixedUpdate() override { note("fixed"); }

 private:
  void note(const char* step) {
    if (Input::GetKeyDown(kA)) log->push_back(std::string(step) + " down");
    if (Input::GetKeyUp(kA)) log->push_back(std::string(step) + " up");
  }
};

TEST_F(InputTest, FlagsLastExactlyOneFrameOfTheLoop) {
  std::vector<std::string> log;
  SceneManager::Register(
      "watch", [&](Scene& s) { s.CreateObject("w")->AddComponent<KeyWatcher>()->log = &log; });
  SceneManager::LoadSceneNow("watch");
  Frame("keydown 97");
  // No "fixed" entry is expected, as this first short tick runs no fixed step.
  EXPECT_EQ(log, (std::vector<std::string>{"update down", "late down"}));
  log.clear();
  // A long frame with two fixed steps: both see the release, and the next frame nothing.
  ASSERT_TRUE(script.AddFrame("keyup 97"));
  // Ticks directly because Frame() would use the sixtieth of a second, too short for two fixed
  // steps.
  FrameLoop::Tick(0.04);
  EXPECT_EQ(log, (std::vector<std::string>{"fixed up", "fixed up", "update up", "late up"}));
  log.clear();
  Frame();
  Frame();
  EXPECT_TRUE(log.empty());
}

TEST_F(InputTest, AnyKeyCoversKeysAndButtonsAndKeepsOrder) {
  Frame("keydown 276; keydown 32; keydown 97; keyup 97; keydown 97");
  EXPECT_TRUE(Input::anyKey());
  EXPECT_TRUE(Input::anyKeyDown());
  // The list keeps the order of the presses, not of the key numbers, and 97 stands in it once
  // although it went down twice in the frame.
  EXPECT_EQ(Input::keysDownThisFrame(), (std::vector<int>{276, 32, 97}));
  Frame();
  EXPECT_TRUE(Input::anyKey());
  EXPECT_FALSE(Input::anyKeyDown());
  EXPECT_TRUE(Input::keysDownThisFrame().empty());
  Frame("keyup 276; keyup 32; keyup 97");
  EXPECT_FALSE(Input::anyKey());
  Frame("buttondown 1");
  EXPECT_TRUE(Input::anyKeyDown());
  EXPECT_TRUE(Input::GetMouseButtonDown(1));
  Frame("buttonup 1");
  // anyKey is about what is held, so it is already false in the frame that reports the release.
  EXPECT_FALSE(Input::anyKey());
  EXPECT_TRUE(Input::GetMouseButtonUp(1));
  Frame("padadded 0; paddown 0 0");
  EXPECT_TRUE(Input::anyKeyDown());
  // Unknown numbers are simply never held.
  for (int k : {-5, 0, keys::kMaxKey, 1 << 20})
    EXPECT_FALSE(Input::GetKey(k) || Input::GetKeyDown(k));
}

TEST_F(InputTest, TwoFingersThroughTheirPhases) {
  using P = TouchPhase;
  struct Expect {
    int fingerId;
    P phase;
    Vec2 pos, delta;
  };
  struct Step {
    const char* line;
    std::vector<Expect> touches;
  };
  // The steps build on each other with no reset between them. Moves within a frame add up: finger
  // 900 goes from (10, 20) by way of (15, 20) to (16, 24), a delta of (6, 4). A move to the same
  // place leaves the touch Stationary, and a lift may carry a last delta.
  const Step steps[] = {
      {"touchscreen 1; fingerdown 900 10 20", {{0, P::Began, {10, 20}, {0, 0}}}},
      {"", {{0, P::Stationary, {10, 20}, {0, 0}}}},
      {"fingermove 900 15 20; fingermove 900 16 24; fingerdown 77 300 400",
       {{0, P::Moved, {16, 24}, {6, 4}}, {1, P::Began, {300, 400}, {0, 0}}}},
      {"fingermove 77 300 400",
       {{0, P::Stationary, {16, 24}, {0, 0}}, {1, P::Stationary, {300, 400}, {0, 0}}}},
      {"fingerup 900 16 24",
       {{0, P::Ended, {16, 24}, {0, 0}}, {1, P::Stationary, {300, 400}, {0, 0}}}},
      // The lifted finger is gone; the new one takes the smallest free id, after the older.
      {"fingerdown 901 50 60",
       {{1, P::Stationary, {300, 400}, {0, 0}}, {0, P::Began, {50, 60}, {0, 0}}}},
      {"fingerup 77 310 400",
       {{1, P::Ended, {310, 400}, {10, 0}}, {0, P::Stationary, {50, 60}, {0, 0}}}},
      {"focuslost", {{0, P::Canceled, {50, 60}, {0, 0}}}},
      {"", {}},
  };
  int frame = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE("frame " + std::to_string(frame++) + ": " + s.line);
    Frame(s.line);
    // Stops here on a wrong count, because the loop below pairs touches by index.
    ASSERT_EQ(Input::touchCount(), int(s.touches.size()));
    for (size_t i = 0; i < s.touches.size(); ++i) {
      const Touch t = Input::GetTouch(int(i));
      EXPECT_EQ(t.fingerId, s.touches[i].fingerId) << i;
      EXPECT_EQ(t.phase, s.touches[i].phase) << i;
      EXPECT_EQ(t.position, s.touches[i].pos) << i;
      EXPECT_EQ(t.deltaPosition, s.touches[i].delta) << i;
    }
  }
  EXPECT_EQ(Input::GetTouch(5).fingerId, 0);  // out of range: a default touch
}

// A backend may claim any number of fingers; the first ones are kept, the rest ignored until
// one lifts, so the bookkeeping stays bounded whatever arrives.
TEST_F(InputTest, FingersBeyondTheCapAreIgnoredUntilOneLifts) {
  // The x position is the handle itself, so a touch's position tells which finger it belongs to.
  auto finger = [](InputEventType type, int64_t handle) {
    InputEvent e;
    e.type = type;
    e.finger = handle;
    e.pos = {float(handle), 1.0f};
    return e;
  };
  Frame("touchscreen 1");
  // Feeds Input directly in the order a frame needs: BeginFrame, the events, EndEvents. No tick
  // runs, so the scripted backend is not involved.
  Input::BeginFrame();
  for (int64_t h = 0; h < 4000; ++h) Input::Apply(finger(InputEventType::FingerDown, 1000 + h));
  // This finger was turned away at the cap, and its move must not let it in.
  Input::Apply(finger(InputEventType::FingerMove, 1000 + 3999));
  Input::EndEvents();
  ASSERT_EQ(Input::touchCount(), Input::kMaxTouches);
  for (int i = 0; i < Input::kMaxTouches; ++i) {
    EXPECT_EQ(Input::GetTouch(i).fingerId, i);
    EXPECT_EQ(Input::GetTouch(i).position.x, float(1000 + i));
  }
  // The lift and the new press get separate frames because a lifted finger still counts as an
  // Ended touch in its own frame.
  Input::BeginFrame();
  Input::Apply(finger(InputEventType::FingerUp, 1000));
  Input::EndEvents();
  Input::BeginFrame();
  Input::Apply(finger(InputEventType::FingerDown, 7777));
  Input::EndEvents();
  ASSERT_EQ(Input::touchCount(), Input::kMaxTouches);
  EXPECT_EQ(Input::GetTouch(Input::kMaxTouches - 1).position.x, 7777.0f);
  // Handle 1000 had id 0, so the newcomer inherits it, yet stands last in the list because it came
  // last.
  EXPECT_EQ(Input::GetTouch(Input::kMaxTouches - 1).fingerId, 0);
}

// A touch has one phase per frame, unlike a key, whose down and up flags can be set together. The
// lift is therefore held back to the next frame, while the position is already the final one.
TEST_F(InputTest, TapWithinOneFrameShowsBeganThenEnded) {
  Frame("fingerdown 3 40 50; fingerup 3 42 50");
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(42, 50));
  Frame();
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, MouseIsTouchZeroOnlyWithoutATouchScreen) {
  Frame("pointer 100 200; buttondown 1");
  EXPECT_EQ(Input::touchCount(), 0) << "only the left button makes a touch";
  Frame("buttonup 1; pointer 110 200; buttondown 0");
  ASSERT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).fingerId, 0);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::GetTouch(0).position, Vec2(110, 200));
  Frame("pointer 130 190");
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
  // From (110, 200) to (130, 190).
  EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vec2(20, -10));
  Frame();
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Stationary);
  Frame("buttonup 0");
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  Frame();
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_FALSE(Input::touchSupported());

  // On a touch screen the mouse makes no touch, and the first finger steers the pointer.
  Frame("touchscreen 1; buttondown 0");
  EXPECT_TRUE(Input::touchSupported());
  EXPECT_EQ(Input::touchCount(), 0);
  EXPECT_TRUE(Input::GetMouseButton(0));
  Frame("buttonup 0; fingerdown 5 7 8; fingerdown 6 500 500");
  EXPECT_EQ(Input::touchCount(), 2);
  EXPECT_EQ(Input::mousePosition(), Vec2(7, 8));
  // Finger 6 moves first in the line, but the pointer stays with finger 5, which went down first.
  Frame("fingermove 6 501 500; fingermove 5 9 9");
  EXPECT_EQ(Input::mousePosition(), Vec2(9, 9));
}

TEST_F(InputTest, NamedAxes) {
  // Easing: 3 units/s over the time between polls (the last frame's duration, none before the
  // first frame), so at 60 frames/s it moves 0.05 a frame.
  Frame("keydown 100; pointer 10 10");
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 1.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  Frame("keydown 276");  // left arrow too: the directions cancel
  EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);
  Frame("keyup 276");
  for (int i = 0; i < 5; ++i) Frame();
  // Six frames have passed with only the right key held, the one with the release of 276 included:
  // 6 x 0.05 = 0.30.
  EXPECT_NEAR(Input::GetAxis("Horizontal"), 0.30f, 1e-4f);
  for (int i = 0; i < 30; ++i) Frame();
  // The 30 further frames would add 1.5; the value stops at exactly 1.
  EXPECT_EQ(Input::GetAxis("Horizontal"), 1.0f);
  Frame("keyup 100; keydown 97");  // reversing passes through 0 at once
  Frame();
  // Easing down from 1 would still give about 0.9 after two frames, so a small negative value
  // proves the jump to 0.
  EXPECT_LT(Input::GetAxis("Horizontal"), 0.0f);
  EXPECT_GT(Input::GetAxis("Horizontal"), -0.2f);
  Frame("keyup 97");
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(Input::GetAxis("Horizontal"), 0.0f);

  struct Case {
    const char* line;
    const char* axis;
    float raw;
  };
  // Order matters, as each line acts on the state left by the ones before. The pointer starts at
  // (10, 10), so x = 40 is 30 pixels and reads 3, a tenth per pixel; the repeated "pointer 40 0"
  // moves nothing and reads 0. Stick values are rescaled beyond the dead zone: 0.595 giving 0.5
  // while 1 gives 1 fits a zone of 0.19, as (0.595 - 0.19) / 0.81 = 0.5.
  const Case cases[] = {
      {"keydown 119", "Vertical", 1},
      {"keyup 119; keydown 274", "Vertical", -1},
      {"keyup 274", "Vertical", 0},
      {"pointer 40 0", "Mouse X", 3},
      {"pointer 40 0", "Mouse Y", 0},
      {"pointer 40 20", "Mouse Y", 2},
      {"scroll 0 -2", "Mouse ScrollWheel", -0.2f},
      {"padadded 1; padaxis 1 0 0.1", "Left Stick X", 0},  // inside the dead zone
      {"padaxis 1 0 1", "Horizontal", 1},
      {"padaxis 1 0 -0.595", "Left Stick X", -0.5f},
      {"padaxis 1 1 0.595", "Vertical", 0.5f},
      {"padaxis 1 5 1", "Right Trigger", 1},
      {"padremoved 1", "Left Stick X", 0},
      {"", "No Such Axis", 0},
  };
  for (const Case& c : cases) {
    Frame(c.line);
    EXPECT_NEAR(Input::GetAxisRaw(c.axis), c.raw, 1e-5f) << c.line << " -> " << c.axis;
  }
  EXPECT_NE(Log::Recent().find("no axis named 'No Such Axis'"), std::string::npos);
  // Emptied so that a second warning would show; the raw read above has already used up the one
  // for this name.
  Log::ClearRecent();
  EXPECT_EQ(Input::GetAxis("No Such Axis"), 0.0f);
  EXPECT_EQ(Log::Recent().find("No Such Axis"), std::string::npos) << "warned only once";
}

TEST_F(InputTest, GamepadButtonsAndHotPlug) {
  using B = GamepadButton;
  Frame("paddown 0 0");
  EXPECT_FALSE(Input::GetGamepadButton(B::A, 0)) << "no pad yet";
  Frame("padadded 0; padadded 2; paddown 2 3");
  // Pads keep the numbers they were added under, so 0 and 2 make two pads with a gap at 1.
  EXPECT_EQ(Input::gamepadCount(), 2);
  EXPECT_TRUE(Input::GetGamepadButtonDown(B::Y, 2));
  EXPECT_FALSE(Input::GetGamepadButton(B::Y, 0));
  Frame();
  EXPECT_TRUE(Input::GetGamepadButton(B::Y, 2));
  EXPECT_FALSE(Input::GetGamepadButtonDown(B::Y, 2));
  Frame("padremoved 2");
  EXPECT_TRUE(Input::GetGamepadButtonUp(B::Y, 2)) << "unplugging lets go";
  EXPECT_FALSE(Input::gamepadConnected(2));
  EXPECT_EQ(Input::gamepadCount(), 1);
  EXPECT_FALSE(Input::GetGamepadButton(B::A, 7));
}

TEST_F(InputTest, ScriptsRejectMalformedLinesWhole) {
  struct Case {
    const char* script;
    const char* error;
  };
  // Blank lines count in the reported line number. The first case has a valid line before the bad
  // one, and that line must be dropped too.
  const Case cases[] = {
      {"keydown 97\nkeydown\n", "line 2: keydown takes 1 value(s)"},
      {"jump 3", "line 1: unknown event 'jump'"},
      {"\n\nkeydown 0", "line 3: keydown: bad key identifier"},
      {"keydown 97x", "line 1: keydown: bad key identifier"},
      {"buttondown 3", "line 1: buttondown: bad button (0..2)"},
      {"pointer 1 nan", "line 1: pointer: bad number"},
      {"padaxis 0 9 0.5", "line 1: padaxis: bad axis"},
      {"padaxis 0 1 2", "line 1: padaxis: bad value"},
      {"idle 0", "line 1: idle takes a frame count from 1 to 1000000"},
      {"touchscreen 2", "line 1: touchscreen: bad flag (0 or 1)"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(script.Load(c.script, &error)) << c.script;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(script.pendingFrames(), 0u) << "nothing of a bad script is kept";
  }
  std::string error;
  ASSERT_TRUE(
      script.Load("# a note, not a frame\nkeydown 97 # trailing note\n\nidle 3\n"
                  "  fingerdown -4 1.5 2 ;pointer 3 4;",
                  &error))
      << error;
  // The note gives no frame; keydown, the blank line, three idle frames and the last line give 1 +
  // 1 + 3 + 1 = 6. A trailing semicolon and a missing final newline are accepted.
  EXPECT_EQ(script.pendingFrames(), 6u);
  EXPECT_TRUE(script.Load("", &error));
  // An empty script is valid and adds nothing, and the frames already queued stay.
  EXPECT_EQ(script.pendingFrames(), 6u);
}

TEST_F(InputTest, RecordingReplaysToTheSameInput) {
  // Written just as the recorder writes it, since the text is compared whole: a run of empty
  // frames becomes "idle n", a single one a blank line. The finger handle needs more than 32 bits,
  // and -0.33333334 must survive the trip through text. The script makes 13 frames.
  const std::string session =
      "keydown 97; pointer 12.25 700.5\n"
      "buttondown 0\n"
      "idle 4\n"
      "pointer 13 690; scroll 0 1\n"
      "\n"
      "keyup 97; buttonup 0; fingerdown 123456789012 5 6\n"
      "fingermove 123456789012 5.5 6.75; padadded 0; padaxis 0 1 -0.33333334; paddown 0 5\n"
      "focuslost\n"
      "idle 2\n";
  InputRecorder recorder;
  ASSERT_TRUE(script.Load(session, nullptr));
  // Read before the loop, because ticking uses the queue up.
  const size_t frames = script.pendingFrames();
  recorder.Start();
  std::vector<test::InputSnapshot> live;
  for (size_t i = 0; i < frames; ++i) {
    FrameLoop::Tick(kFrame);
    live.push_back(test::TakeSnapshot());
  }
  recorder.Stop();
  EXPECT_EQ(recorder.Text(), session);

  // The replay has to start from the same clean state as the live run, or held keys and the
  // pointer's place would carry over.
  Input::ResetForTests();
  ScriptedInput replay;
  Input::UseBackend(&replay);
  std::string error;
  ASSERT_TRUE(replay.Load(recorder.Text(), &error)) << error;
  for (size_t i = 0; i < frames; ++i) {
    FrameLoop::Tick(kFrame);
    EXPECT_EQ(test::TakeSnapshot(), live[i]) << "frame " << i;
  }
}

}  // namespace
}  // namespace qs
