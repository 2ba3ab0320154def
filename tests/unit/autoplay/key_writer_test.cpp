// The autoplay's keys reach the game as a keyboard's would: through the platform input, under the
// identifiers the level assigned, pressed and released only when something changes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/input/input.h"
#include "game/autoplay/key_writer.h"
#include "game/input/uni_input.h"

namespace qs {
namespace {

class KeyWriterTest : public testing::Test {
 protected:
  void SetUp() override {
    Input::ResetForTests();
    UniInput::ResetForTests();
  }
  void TearDown() override {
    Input::ResetForTests();
    UniInput::ResetForTests();
  }
  // One frame as a backend runs it, then the game's input step.
  void Deliver(const std::vector<InputEvent>& events) {
    Input::BeginFrame();
    for (const InputEvent& e : events) Input::Apply(e);
    Input::EndEvents();
    UniInput::FrameStep(1.0f / 60.0f);
  }
  static int Count(const std::vector<InputEvent>& ev, InputEventType type, int code) {
    int n = 0;
    for (const InputEvent& e : ev) n += e.type == type && e.code == code;
    return n;
  }
  KeyWriter keys;
};

TEST_F(KeyWriterTest, HoldSendsOneDownAndOneUp) {
  keys.Hold(DriveKey::kW, true);
  auto f1 = keys.TakeFrame();
  EXPECT_EQ(Count(f1, InputEventType::KeyDown, 119), 1);
  EXPECT_EQ(f1.size(), 1u);
  keys.Hold(DriveKey::kW, true);
  EXPECT_TRUE(keys.TakeFrame().empty());  // still held: nothing new
  keys.Hold(DriveKey::kW, false);
  auto f3 = keys.TakeFrame();
  EXPECT_EQ(Count(f3, InputEventType::KeyUp, 119), 1);
  EXPECT_TRUE(keys.TakeFrame().empty());
}

TEST_F(KeyWriterTest, FollowsTheAssignedIdentifiers) {
  // The keyboard scheme with W on the up arrow and T on the space bar.
  UniInput::ApplyStoredControls(0, "Uar;S;A;D;Z;X;Q;E;C;V;Spc");
  keys.Hold(DriveKey::kW, true);
  keys.Tap(DriveKey::kT);
  auto f = keys.TakeFrame();
  EXPECT_EQ(Count(f, InputEventType::KeyDown, 273), 1);
  EXPECT_EQ(Count(f, InputEventType::KeyDown, 32), 1);
  // Reassigned while held: let go under the old identifier, pressed under the new one.
  UniInput::ApplyStoredControls(0, "W;S;A;D;Z;X;Q;E;C;V;T");
  keys.Hold(DriveKey::kW, true);
  auto g = keys.TakeFrame();
  EXPECT_EQ(Count(g, InputEventType::KeyUp, 273), 1);
  EXPECT_EQ(Count(g, InputEventType::KeyDown, 119), 1);
  EXPECT_EQ(Count(g, InputEventType::KeyUp, 32), 1);  // the tap is over
}

TEST_F(KeyWriterTest, ATapIsOnePressThatTheGameSees) {
  UniInput::ApplyStoredControls(0, "W;S;A;D;Z;X;Q;E;C;V;T");
  keys.Tap(DriveKey::kT);
  Deliver(keys.TakeFrame());
  EXPECT_TRUE(UniInput::GetKeyDown(UniInput::keycodeT));
  Deliver(keys.TakeFrame());
  EXPECT_FALSE(UniInput::GetKeyDown(UniInput::keycodeT));
  EXPECT_TRUE(UniInput::GetKeyUp(UniInput::keycodeT));
  EXPECT_FALSE(Input::GetKey(UniInput::keycodeT));
}

TEST_F(KeyWriterTest, HeldKeysRampTheScalesInTheKeyboardScheme) {
  UniInput::ApplyStoredControls(0, "W;S;A;D;Z;X;Q;E;C;V;T");
  keys.Hold(DriveKey::kX, true);
  for (int i = 0; i < 30; ++i) {
    Deliver(keys.TakeFrame());
    // The machine's controller asks for its keys every frame; so does this test.
    UniInput::GetKeyDown(UniInput::keycodeX);
    UniInput::GetKeyUp(UniInput::keycodeX);
    keys.Hold(DriveKey::kX, true);
  }
  EXPECT_GT(UniInput::xScale, 0.7f);
}

TEST_F(KeyWriterTest, FeatheringHoversAroundTheStrength) {
  UniInput::ApplyStoredControls(0, "W;S;A;D;Z;X;Q;E;C;V;T");
  float lo = 2, hi = -1;
  for (int i = 0; i < 240; ++i) {
    keys.Feather(DriveKey::kW, 0.5f, UniInput::wScale);
    Deliver(keys.TakeFrame());
    UniInput::GetKeyDown(UniInput::keycodeW);
    UniInput::GetKeyUp(UniInput::keycodeW);
    if (i > 60) lo = std::min(lo, UniInput::wScale), hi = std::max(hi, UniInput::wScale);
  }
  EXPECT_GT(lo, 0.35f);
  EXPECT_LT(hi, 0.65f);
}

}  // namespace
}  // namespace qs
