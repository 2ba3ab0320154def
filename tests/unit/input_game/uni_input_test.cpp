#include "game/input/uni_input.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/stored_keys.h"
#include "game/input/gamepad_feed.h"
#include "game/input/key_names.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

using U = UniInput;
using Codes = std::array<int, kKeyListSize>;

constexpr double k60 = 1.0 / 60.0;
constexpr Codes kDefaultCodes{119, 115, 97, 100, 122, 120, 113, 101, 99, 118, 116};
// "I;K;J;L;Z;X;Q;E;C;V;T": W S A D on the right hand.
constexpr Codes kRightHand{105, 107, 106, 108, 122, 120, 113, 101, 99, 118, 116};
constexpr const char* kRightHandList = "I;K;J;L;Z;X;Q;E;C;V;T";

Codes AssignedCodes() {
  return {U::keycodeW, U::keycodeS, U::keycodeA, U::keycodeD, U::keycodeZ, U::keycodeX,
          U::keycodeQ, U::keycodeE, U::keycodeC, U::keycodeV, U::keycodeT};
}

// What the level controller and a machine do with the input each frame: the frame step first,
// then the event polls that start and stop the ramps (A D W S by the level controller, Z X Q E
// by the machine in use).
class FrameDriver : public ComponentT<FrameDriver> {
 public:
  int executionPriority() const override { return -1000; }
  void Update() override {
    U::FrameStep();
    for (int k : {U::keycodeA, U::keycodeD, U::keycodeW, U::keycodeS, U::keycodeZ, U::keycodeX,
                  U::keycodeQ, U::keycodeE}) {
      U::GetKeyDown(k);
      U::GetKeyUp(k);
    }
  }
};

class UniInputTest : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    U::ResetForTests();
    Time::setTimeScale(1.0f);
    Input::UseBackend(&script);
    SceneManager::Register("input",
                           [](Scene& s) { s.CreateObject("game")->AddComponent<FrameDriver>(); });
    SceneManager::LoadSceneNow("input");
    FrameLoop::Tick(0.0);  // start pass
  }
  void TearDown() override {
    SecurePrefs::Close();
    Input::ResetForTests();
    U::ResetForTests();
    Time::setTimeScale(1.0f);
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
  }
  // One frame of the loop, of the given real duration, whose input is one script line.
  void Frame(const std::string& line = "", double seconds = k60) {
    std::string error;
    ASSERT_TRUE(script.AddFrame(line, &error)) << line << ": " << error;
    FrameLoop::Tick(seconds);
  }
  void Frames(int n, double seconds = k60) {
    for (int i = 0; i < n; ++i) Frame("", seconds);
  }

  ScriptedInput script;
};

// --- Ramps ---------------------------------------------------------------------------------

TEST_F(UniInputTest, RampTakesFiveEighthsOfASecondAtAnyFrameRate) {
  struct Case {
    const char* name;
    int key;
    ScaledKey scaled;
    bool pedal;  // ends its fall at exactly 0
    double frame;
  };
  const Case cases[] = {
      {"S at 20 fps", 's', ScaledKey::kS, true, 1.0 / 20},
      {"S at 30 fps", 's', ScaledKey::kS, true, 1.0 / 30},
      {"S at 60 fps", 's', ScaledKey::kS, true, 1.0 / 60},
      {"S at 144 fps", 's', ScaledKey::kS, true, 1.0 / 144},
      {"Z at 30 fps", 'z', ScaledKey::kZ, false, 1.0 / 30},
      {"Z at 60 fps", 'z', ScaledKey::kZ, false, 1.0 / 60},
      {"Z at 144 fps", 'z', ScaledKey::kZ, false, 1.0 / 144},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    U::ResetForTests();
    const float step = float(c.frame) * 160.0f * 0.01f;

    Frame("keydown " + std::to_string(c.key), c.frame);
    EXPECT_FLOAT_EQ(U::timeScale, float(c.frame) * 160.0f);
    EXPECT_FLOAT_EQ(U::scale(c.scaled), 0.01f);  // the press moves it at once
    int frames = 0;
    while (U::scale(c.scaled) < 1.0f && frames < 1000) Frame("", c.frame), ++frames;
    EXPECT_NEAR(frames * c.frame, 0.625, c.frame);

    // Held on: the scale stays where the last step left it, at most one step above 1.
    Frames(20, c.frame);
    const float top = U::scale(c.scaled);
    EXPECT_EQ(U::direction(c.scaled), 0);
    EXPECT_LT(top, 1.0f + step + 1e-5f);
    Frames(5, c.frame);
    EXPECT_EQ(U::scale(c.scaled), top);

    Frame("keyup " + std::to_string(c.key), c.frame);
    EXPECT_EQ(U::direction(c.scaled), -1);
    // Back down at the same 1.6 per second (from a top that may be a step above 1).
    frames = 0;
    while (U::scale(c.scaled) > 0.0f && frames < 1000) Frame("", c.frame), ++frames;
    EXPECT_NEAR(frames * c.frame, top / 1.6, 2 * c.frame);
    Frame("", c.frame);
    EXPECT_EQ(U::direction(c.scaled), 0);
    if (c.pedal) {
      EXPECT_EQ(U::scale(c.scaled), 0.0f);
    } else {
      EXPECT_LE(U::scale(c.scaled), 0.0f);
      EXPECT_GT(U::scale(c.scaled), -step - 1e-5f);
    }
    const float rest = U::scale(c.scaled);
    Frames(5, c.frame);
    EXPECT_EQ(U::scale(c.scaled), rest);
  }
}

TEST_F(UniInputTest, TimeScaledInputIsFrameTimeTimes160TimesTheScale) {
  struct Case {
    const char* name;
    float gameSpeed;  // the engine's time scale: 1 playing, 0.0001 paused, 0 game over
    double frame;
    std::string list;  // keyboard scheme assignment
    int key;
    float expected;
  };
  const Case cases[] = {
      {"S at 60 fps", 1.0f, 1.0 / 60, keys::kDefaultKeycodes, 's', 160.0f / 60 * 0.5f},
      {"S at 30 fps", 1.0f, 1.0 / 30, keys::kDefaultKeycodes, 's', 160.0f / 30 * 0.5f},
      {"paused", 0.0001f, 1.0 / 60, keys::kDefaultKeycodes, 's', 0.0001f * 160.0f / 60 * 0.5f},
      {"game over", 0.0f, 1.0 / 60, keys::kDefaultKeycodes, 's', 0.0f},
      {"S moved to K", 1.0f, 1.0 / 60, kRightHandList, 'k', 160.0f / 60 * 0.5f},
      {"the old S key after the move", 1.0f, 1.0 / 60, kRightHandList, 's', 0.0f},
      {"C has no scale", 1.0f, 1.0 / 60, keys::kDefaultKeycodes, 'c', 0.0f},
      {"V has no scale", 1.0f, 1.0 / 60, keys::kDefaultKeycodes, 'v', 0.0f},
      {"T has no scale", 1.0f, 1.0 / 60, keys::kDefaultKeycodes, 't', 0.0f},
      {"T on the space bar", 1.0f, 1.0 / 60, "W;S;A;D;Z;X;Q;E;C;V;Spc", ' ', 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    U::ResetForTests();
    U::ApplyStoredControls(0, c.list);
    U::sScale = 0.5f;
    Time::setTimeScale(c.gameSpeed);
    Frame("", c.frame);
    EXPECT_FLOAT_EQ(U::GetTimeScale(c.key), c.expected);
  }
}

// --- Control schemes -------------------------------------------------------------------------

TEST_F(UniInputTest, BothSchemesWithAReassignedKeyList) {
  struct Case {
    const char* name;
    int storedTargeting;
    std::string press;  // script line of the first frame
    float wTarget;      // a thumb's target on W
    bool wRises;
  };
  const Case cases[] = {
      {"keyboard: i drives W", 0, "keydown 105", 0.0f, true},
      {"keyboard: w no longer does", 0, "keydown 119", 0.0f, false},
      {"keyboard: thumbs are not followed", 0, "", 1.0f, false},
      {"touch: the list is ignored, i does nothing", 1, "keydown 105", 0.0f, false},
      {"touch: a thumb drives W", 1, "", 1.0f, true},
      {"touch: a key press alone is undone by the target", 1, "keydown 119", 0.0f, false},
      {"any other stored scheme is the keyboard", 7, "keydown 105", 0.0f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    U::ResetForTests();
    Log::ClearRecent();
    U::ApplyStoredControls(c.storedTargeting, kRightHandList);
    EXPECT_EQ(U::targeting, c.storedTargeting == 1);
    EXPECT_EQ(AssignedCodes(), c.storedTargeting == 1 ? kDefaultCodes : kRightHand);
    // The 27 keys outside the list keep their start values.
    EXPECT_EQ(U::keycodeH, 97);
    EXPECT_EQ(U::keycodeI, 105);
    EXPECT_EQ(U::keycodeSpace, 32);

    U::wScaleTarget = c.wTarget;
    Frame(c.press);
    Frames(20);
    if (c.wRises)
      EXPECT_GT(U::wScale, 0.4f);
    else
      EXPECT_EQ(U::wScale, 0.0f);
    Frame("keyup 105; keyup 119");
    EXPECT_EQ(Log::Recent().find("warning"), std::string::npos);
  }
}

TEST_F(UniInputTest, ThumbTargetIsFollowedWithinTheDeadBandAndSnapsToZero) {
  U::ApplyStoredControls(1, "");
  U::dScaleTarget = 0.5f;
  Frames(60);
  EXPECT_NEAR(U::dScale, 0.5f, 0.05f);
  EXPECT_EQ(U::dDirection, 0);
  U::dScaleTarget = 0.0f;
  Frames(60);
  EXPECT_EQ(U::dScale, 0.0f);
}

// --- The stored list, mended ------------------------------------------------------------------

TEST_F(UniInputTest, DamagedKeyListFallsBackAndLeavesTheStoreAlone) {
  struct Case {
    const char* name;
    std::string stored;
    int storedTargeting;
    Codes expected;
    std::string warning;  // part of the logged warning; empty: no warning
  };
  Codes oneFixed = kRightHand;
  oneFixed[1] = 115;  // position 1 back on S
  const Case cases[] = {
      {"good", kRightHandList, 0, kRightHand, ""},
      {"more than eleven names", std::string(kRightHandList) + ";Spc;Uar", 0, kRightHand, ""},
      {"ten names", "I;K;J;L;Z;X;Q;E;C;V", 0, kRightHand, "position 10 (T)"},
      {"unknown name", "I;K;J;L;Z;X;Q;E;C;V;Foo", 0, kRightHand, "position 10 (T)"},
      {"lower case is not a name", "I;k;J;L;Z;X;Q;E;C;V;T", 0, oneFixed, "position 1 (S)"},
      {"empty", "", 0, kDefaultCodes, "position 0 (W), 1 (S), 2 (A)"},
      {"garbage", "\x01\xfe\x7f;;;\n", 0, kDefaultCodes, "\"???;;;?\""},
      {"a default letter already taken", "T;S;A;D;Z;X;Q;E;C;V;??", 0, kDefaultCodes,
       "the default list \"W;S;A;D;Z;X;Q;E;C;V;T\" is used"},
      {"touch scheme does not read the list", "I;K", 1, kDefaultCodes, ""},
  };
  test::TempDir dir;
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
  SecurePrefs::Init("test-password", "test-salt");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    U::ResetForTests();
    SecurePrefs::SetString(keys::kKeycodes, c.stored);
    SecurePrefs::SetInt(keys::kTargeting, c.storedTargeting);
    SecurePrefs::Flush();
    Log::ClearRecent();

    U::ApplyStoredControls(SecurePrefs::GetInt(keys::kTargeting),
                           SecurePrefs::GetString(keys::kKeycodes));

    EXPECT_EQ(AssignedCodes(), c.expected);
    const std::string& log = Log::Recent();
    if (c.warning.empty()) {
      EXPECT_EQ(log.find("warning"), std::string::npos) << log;
    } else {
      EXPECT_NE(log.find("warning: input: the stored key list"), std::string::npos) << log;
      EXPECT_NE(log.find(c.warning), std::string::npos) << log;
      EXPECT_NE(log.find("the stored list is left as it is"), std::string::npos) << log;
    }
    EXPECT_EQ(SecurePrefs::GetString(keys::kKeycodes), c.stored);
    EXPECT_FALSE(SecurePrefs::store()->dirty());

    // Whatever the list held, W drives.
    Frame("keydown " + std::to_string(U::keycodeW));
    Frames(10);
    if (!U::targeting) {
      EXPECT_GT(U::wScale, 0.2f);
    }
    Frame("keyup " + std::to_string(U::keycodeW));
  }
}

TEST(KeyNames, TableAndDefaults) {
  struct Case {
    const char* name;
    int identifier;
  };
  const Case cases[] = {
      {"A", 97},    {"Z", 122},  {"Lar", 276}, {"Uar", 273}, {"Rar", 275},
      {"Dar", 274}, {"Spc", 32}, {"0", 256},   {"9", 265},   {"a", 0},
      {"lar", 0},   {"AB", 0},   {"", 0},      {" A", 0},    {"10", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(GetKeyCode(c.name), c.identifier) << '"' << c.name << '"';
  std::string joined;
  for (std::string_view n : kKeyListDefaults)
    joined += (joined.empty() ? "" : ";") + std::string(n);
  EXPECT_EQ(joined, keys::kDefaultKeycodes);
}

// --- Gamepad ---------------------------------------------------------------------------------

TEST_F(UniInputTest, StickDrivesSteeringStrengthInEveryScheme) {
  struct Case {
    const char* name;
    int storedTargeting;
    const char* list;
  };
  const Case cases[] = {
      {"touch scheme", 1, keys::kDefaultKeycodes},
      {"keyboard scheme", 0, keys::kDefaultKeycodes},
      {"keyboard scheme, keys moved", 0, kRightHandList},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input::ResetForTests();
    Input::UseBackend(&script);
    U::ResetForTests();
    U::ApplyStoredControls(c.storedTargeting, c.list);

    // Half right (0.595 is half travel past the dead zone): D settles near 0.5, A stays out.
    Frame("padadded 0; padaxis 0 0 0.595");
    EXPECT_TRUE(GamepadFeed::Steers(ScaledKey::kD));
    Frames(60);
    EXPECT_NEAR(U::dScaleTarget, 0.5f, 1e-4f);
    EXPECT_NEAR(U::dScale, 0.5f, 0.05f);
    EXPECT_EQ(U::dDirection, 0);
    EXPECT_EQ(U::aScale, 0.0f);
    EXPECT_FLOAT_EQ(U::GetTimeScale(U::keycodeD), U::timeScale * U::dScale);

    // Full left: D lets go at once, A rises at the ramp rate.
    Frame("padaxis 0 0 -1");
    EXPECT_EQ(U::dScale, 0.0f);
    Frames(36);  // 0.6 s
    EXPECT_GT(U::aScale, 0.9f);
    Frames(10);
    EXPECT_NEAR(U::aScale, 1.0f, 0.05f);

    // Centred: A falls to exactly 0, as after a released key or thumb.
    Frame("padaxis 0 0 0");
    EXPECT_FALSE(GamepadFeed::Steers(ScaledKey::kA));
    Frames(45);
    EXPECT_EQ(U::aScale, 0.0f);
    EXPECT_EQ(U::aDirection, 0);
    EXPECT_EQ(U::dScale, 0.0f);

    // The left trigger lifts the spreader (Z); unplugging the pad lets go.
    Frame("padaxis 0 4 1");
    Frames(45);
    EXPECT_GT(U::zScale, 0.9f);
    Frame("padremoved 0");
    Frames(45);
    EXPECT_LE(U::zScale, 0.0f);
    EXPECT_GT(U::zScale, -0.03f);
    EXPECT_EQ(U::zDirection, 0);
  }
}

TEST_F(UniInputTest, ThePhysicalKeyStillWorksBesideThePad) {
  U::ApplyStoredControls(0, keys::kDefaultKeycodes);
  Frame("padadded 0");
  Frame("keydown 100");
  Frames(45);
  EXPECT_GT(U::dScale, 0.9f);
  Frame("keyup 100");
  Frames(45);
  EXPECT_EQ(U::dScale, 0.0f);
}

TEST_F(UniInputTest, PadButtonsPressTheVirtualKeysTheirFunctionsAskFor) {
  struct Case {
    const char* name;
    int storedTargeting;
    std::string list;
    int button;  // GamepadButton
    int identifier;
  };
  const Case cases[] = {
      {"south button: T", 1, keys::kDefaultKeycodes, int(GamepadButton::A), 't'},
      {"south button: T moved to the space bar", 0, "W;S;A;D;Z;X;Q;E;C;V;Spc",
       int(GamepadButton::A), ' '},
      {"south button: T moved to keypad 5", 0, "W;S;A;D;Z;X;Q;E;C;V;5", int(GamepadButton::A), 261},
      {"west button: switch machine", 1, keys::kDefaultKeycodes, int(GamepadButton::X),
       GamepadFeed::kSwitchMachineKey},
      {"north button: view", 0, kRightHandList, int(GamepadButton::Y), GamepadFeed::kViewKey},
      {"start: pause", 1, keys::kDefaultKeycodes, int(GamepadButton::Start),
       GamepadFeed::kPauseKey},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Input::ResetForTests();
    Input::UseBackend(&script);
    U::ResetForTests();
    U::ApplyStoredControls(c.storedTargeting, c.list);
    const std::string b = std::to_string(c.button);

    // Seen once, by the first query after the press.
    Frame("padadded 0; paddown 0 " + b);
    EXPECT_TRUE(U::GetKeyDown(c.identifier));
    EXPECT_FALSE(U::GetKeyDown(c.identifier));
    Frames(3);  // held: no new press
    EXPECT_FALSE(U::CheckKeyDown(c.identifier));
    Frame("padup 0 " + b);

    // A press nobody asked for is taken back when the button is let go.
    Frame("paddown 0 " + b);
    Frame("padup 0 " + b);
    EXPECT_FALSE(U::CheckKeyDown(c.identifier));

    // A tap within one frame still lasts that frame.
    Frame("paddown 0 " + b + "; padup 0 " + b);
    EXPECT_TRUE(U::CheckKeyDown(c.identifier));
  }
}

TEST_F(UniInputTest, HeldPadTKeepsThePressedFlagUpLikeTheOnScreenButton) {
  U::ApplyStoredControls(1, keys::kDefaultKeycodes);
  Frame("padadded 0; paddown 0 0");
  Frames(5);
  EXPECT_TRUE(U::dT);  // a crane that reads the flag as held sees it held
  Frame("padup 0 0");
  EXPECT_FALSE(U::dT);
}

// --- On-screen flags ---------------------------------------------------------------------------

TEST_F(UniInputTest, OnScreenFlagsAreSeenByTheFirstQueryOnly) {
  U::ApplyStoredControls(1, keys::kDefaultKeycodes);
  U::SetPressed(VirtualKey::kW);
  EXPECT_TRUE(U::GetKeyDown(U::keycodeW));
  EXPECT_FALSE(U::GetKeyDown(U::keycodeW));
  U::SetReleased(VirtualKey::kW);
  EXPECT_TRUE(U::GetKeyUp(U::keycodeW));
  EXPECT_FALSE(U::GetKeyUp(U::keycodeW));

  // A physical press is seen by every query of its frame, and leaves a pending on-screen press.
  U::SetPressed(VirtualKey::kS);
  ASSERT_TRUE(script.AddFrame("keydown 115"));
  FrameLoop::Tick(k60);
  EXPECT_TRUE(U::GetKeyDown(115));
  EXPECT_TRUE(U::GetKeyDown(115));
  EXPECT_TRUE(U::dS);

  // The T button released before anyone asked: no press is ever seen.
  U::SetPressed(VirtualKey::kT);
  U::WithdrawPress(VirtualKey::kT);
  EXPECT_FALSE(U::GetKeyDown(U::keycodeT));
}

TEST_F(UniInputTest, SharedIdentifiersAnswerForTheEarlierKey) {
  // W given the name "A": a query for 97 finds A first, so W's on-screen press stays unread.
  U::ApplyStoredControls(0, "A;S;A;D;Z;X;Q;E;C;V;T");
  U::SetPressed(VirtualKey::kW);
  EXPECT_FALSE(U::CheckKeyDown(U::keycodeW));
  EXPECT_TRUE(U::dW);
  U::W = true;
  EXPECT_FALSE(U::CheckKey(97));  // A answers, and its held flag is clear

  // H, J and K start on a, s and d and never answer: those identifiers find A, S and D.
  U::ResetForTests();
  for (VirtualKey k : {VirtualKey::kH, VirtualKey::kJ, VirtualKey::kK}) U::SetPressed(k);
  U::SetPressed(VirtualKey::kS);
  U::SetReleased(VirtualKey::kS);
  EXPECT_FALSE(U::CheckKeyDown(104));
  EXPECT_FALSE(U::CheckKeyDown(97));
  EXPECT_FALSE(U::CheckKeyDown(100));
  EXPECT_TRUE(U::GetKeyDown(115));  // the S button's press, not J's
  EXPECT_TRUE(U::GetKeyUp(115));
  EXPECT_FALSE(U::CheckKeyDown(115));
  EXPECT_TRUE(U::dH && U::dJ && U::dK);

  // CheckKey clears the held flag of S (and Q, keypad, space, return), not of W.
  U::S = U::W = true;
  EXPECT_TRUE(U::CheckKey(115));
  EXPECT_FALSE(U::CheckKey(115));
  EXPECT_TRUE(U::CheckKey(119));
  EXPECT_TRUE(U::CheckKey(119));
}

// --- Axis, touches, game over ----------------------------------------------------------------

TEST_F(UniInputTest, EmulatedHorizontalAxisStepsPerCall) {
  U::SetPressed(VirtualKey::kA);
  EXPECT_FLOAT_EQ(U::GetAxis("Horizontal"), -0.01f);
  EXPECT_FLOAT_EQ(U::GetAxis("Horizontal"), -0.02f);
  U::SetReleased(VirtualKey::kA);
  EXPECT_FLOAT_EQ(U::GetAxis("Horizontal"), -0.01f);
  U::W = true;
  EXPECT_EQ(U::GetAxis("Vertical"), 1.0f);
  U::W = false, U::S = true;
  EXPECT_EQ(U::GetAxis("Vertical"), -1.0f);
}

TEST_F(UniInputTest, TouchCountFallsBackToThePointerButtons) {
  Frame("pointer 100 50; buttondown 1");
  EXPECT_EQ(U::touchCount(), 1);
  EXPECT_EQ(U::GetTouch(3).position(), Vec2(100, 50));
  Frame("buttonup 1");
  EXPECT_EQ(U::touchCount(), 0);
  Frame("fingerdown 1 10 10; fingerdown 2 20 20");
  EXPECT_EQ(U::touchCount(), 2);
}

TEST_F(UniInputTest, ClearScalesStopsEveryRampAndKeepsTargets) {
  U::ApplyStoredControls(1, keys::kDefaultKeycodes);
  U::wScaleTarget = 1.0f;
  U::SetScaleDirection('z', 1);
  Frames(10);
  U::ClearScales();
  for (int i = 0; i < int(ScaledKey::kCount); ++i) {
    EXPECT_EQ(U::scale(ScaledKey(i)), 0.0f);
    EXPECT_EQ(U::direction(ScaledKey(i)), 0);
  }
  EXPECT_EQ(U::wScaleTarget, 1.0f);
}

}  // namespace
}  // namespace qs
