// The menu scene as a player meets it: the real scene built by its builder, driven by taps at
// the centres of its widgets and by key presses through the scripted input, on a phone-sized
// screen. The level scene and the proving ground are stood in by empty scenes, so a test sees
// which one a button loads and what the cross-scene record carries into it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/render/camera.h"
#include "engine/services/build_settings.h"
#include "engine/services/game_services.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_scrollbar.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/menu_scene.h"
#include "game/menus/menu_widgets.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

using G = GameSceneLoader;

// One size serves the application, the canvas and every simulated touch. If they differed, the
// centre Tap works out from a widget's screen rectangle would no longer land on that widget.
const Vec2 kPhone{844, 390};
// Compared with exact equality on red, green and blue, so a locked tile's text must be given this
// very float. A tint worked out to nearly 0.3 would read as unlocked.
constexpr float kLockedGrey = 0.3f;

// Nearly everything the tests touch is process-wide: scenes, frame loop, input, prefs, services
// and the GameSceneLoader record. The fixture resets these around each test but not between two
// Launch calls in one test, so stored values and the record carry over there, and several tests
// depend on that.
class MenuScreens : public testing::Test {
 protected:
  // The resets come before anything is registered or attached, so they cannot wipe what the lines
  // after them set up.
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    G::ResetForTests();
    GameServices::Use(nullptr);
    // Pins the device language, so that a menu told to follow the device gives language index 0 on
    // whatever machine runs the tests.
    Application::setLanguageOverride("en");
    Application::setScreenSize(int(kPhone.x), int(kPhone.y));
    UiCanvas::SetScreen(kPhone);
    SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
    // The builder captures this fixture to count builds, so the registration must not outlive it;
    // TearDown clears the scene manager for that reason.
    SceneManager::Register(kMenuSceneName, [this](Scene& s) {
      ++menuBuilds;
      BuildMenu(s);
    });
    SceneManager::Register(kLevelSceneName, [](Scene&) {});
    SceneManager::Register("sandbox", [](Scene&) {});
    // The same object plays two parts: Input reads keys from it, and the frame loop ticks it so
    // that its script moves on. With one of the two missing, Press would have no effect.
    Input::UseBackend(&keys);
    FrameLoop::AddModule(&keys);
  }
  // Runs before the fixture's members are destroyed. The frame loop and Input hold a raw pointer
  // to keys, and the prefs store works inside dir, so all three are detached or closed while those
  // members still exist.
  void TearDown() override {
    FrameLoop::RemoveModule(&keys);
    Input::UseBackend(nullptr);
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    SecurePrefs::Close();
    GameServices::Use(nullptr);
    G::ResetForTests();
    Application::setLanguageOverride("");
  }

  // The first run is done (defaults written), then the given values are stored, then the menu
  // starts and runs its first frames.
  void Launch(const std::vector<std::pair<const char*, int>>& stored = {}) {
    SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
    // True only for the first Launch on a fresh store. The menu is run once here so that its
    // first-run defaults are written before the test's own values; the other way round, the
    // defaults could overwrite them. Later calls skip this and keep what is stored.
    if (SecurePrefs::GetInt("FirstRun") == 0) {
      SceneManager::LoadSceneNow(kMenuSceneName);
      Frames(1);
    }
    for (auto& [k, v] : stored) SecurePrefs::SetInt(k, v);
    // A new menu is loaded because the stored values have to be in place when it starts. Objects
    // found before this line belong to the old scene and must not be used after it.
    SceneManager::LoadSceneNow(kMenuSceneName);
    // The menu's event system becomes active only in its first frame, so a tap sent without any
    // frame would find nothing listening.
    Frames(2);
  }
  // Steps of a fixed sixtieth of a second make timing independent of the machine: 30 frames are
  // half a second of game time.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) FrameLoop::Tick(1.0 / 60.0);
  }
  // Looked up on each call, so after a button has loaded another scene the helpers search the new
  // one.
  static Scene& scene() { return *SceneManager::active(); }
  // An object by name, or by "name/child/grandchild" below the first object of that name.
  static SceneObject* Obj(const std::string& path, bool includeInactive = true) {
    // With "KeyT/Face/Label", slash is 4 and the search starts at "KeyT". The loop then cuts out
    // "Face" (from 5, length 4) and, as no further slash is found, "Label" to the end of the
    // string. A name without a slash skips the loop.
    size_t slash = path.find('/');
    SceneObject* o = scene().Find(path.substr(0, slash), includeInactive);
    while (o && slash != std::string::npos) {
      const size_t next = path.find('/', slash + 1);
      const std::string name = path.substr(slash + 1, next - slash - 1);
      SceneObject* child = nullptr;
      for (Transform* c : o->transform().children())
        if (!child && c->gameObject().name == name) child = &c->gameObject();
      // A missing step sets o to null, which ends the loop and makes the whole path come back as
      // null, not as its nearest parent.
      o = child;
      slash = next;
    }
    // Find applied the filter only to the first object of the path, so a child reached by the loop
    // is checked here, parents included.
    if (o && !includeInactive && !o->activeInHierarchy()) return nullptr;
    return o;
  }
  GameControllerStart& menu() {
    // Inactive objects are searched too, and the controller is fetched anew each time because
    // every menu load creates another one.
    auto all = scene().FindObjectsOfType<GameControllerStart>(true);
    EXPECT_EQ(all.size(), 1u);
    return *all.front();
  }
  // Whether the named object is on screen (it and its parents active).
  static bool Shown(const std::string& name) {
    SceneObject* o = Obj(name);
    // A missing object is reported as a failure besides giving false. Otherwise
    // EXPECT_FALSE(Shown(...)) would pass on a misspelt or renamed widget.
    EXPECT_NE(o, nullptr) << name;
    return o && o->activeInHierarchy();
  }
  // A finger down and up at the centre of the named widget, then the frames (a scene a button
  // loads is there after one).
  static void Tap(const std::string& name, int frames = 1) {
    // Hidden widgets are refused, so a test cannot press what a player could not see. The
    // assertion leaves only Tap: the calling test carries on with the failure recorded.
    SceneObject* o = Obj(name, false);
    ASSERT_NE(o, nullptr) << name << " is not on screen";
    Vec2 lo, hi;
    o->GetComponent<UiRect>()->ScreenRect(&lo, &hi);
    const Vec2 at = (lo + hi) * 0.5f;
    UiEventSystem& ui = UiEventSystem::Of(scene());
    // The touch goes straight to the event system, not through Input, whose scripted backend
    // serves the keys. Down and up use the same finger and the same point in separate calls, so
    // they read as a tap and not a drag; the last call has no finger at all.
    ui.Process({Touch{0, at, {0, 0}, TouchPhase::Began}}, kPhone);
    ui.Process({Touch{0, at, {0, 0}, TouchPhase::Ended}}, kPhone);
    ui.Process({}, kPhone);
    // Passing 0 frames lets a test look at the menu after the click but before a requested scene
    // load is carried out.
    Frames(frames);
  }
  // The text a widget shows (its first text, its label's for a button).
  static std::string TextOf(const std::string& name) {
    SceneObject* o = Obj(name);
    // Inactive texts count as well, so labels on closed screens can be read. If there is none, the
    // returned marker holds the widget's name and the failed comparison shows which one was
    // missing.
    UiText* t = o ? o->GetComponentInChildren<UiText>(true) : nullptr;
    return t ? t->text : "<no " + name + ">";
  }
  // Down and up are scripted as two separate frames, and exactly two frames are run to play them.
  void Press(int key) {
    keys.AddFrame("keydown " + std::to_string(key));
    keys.AddFrame("keyup " + std::to_string(key));
    Frames(2);
  }
  // Refers to the texts of the menu now loaded; fetch it again after a scene load.
  const DisplayTexts& Texts() { return menu().texts; }

  test::TempDir dir;
  ScriptedInput keys;
  // Launch builds the menu once or twice depending on the store, so compare differences, not
  // totals.
  int menuBuilds = 0;
};

// ---- Play or test, the grid and its locks ---------------------------------------------------

TEST_F(MenuScreens, TouchesWaitForTheMenusFirstFrame) {
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  SceneManager::LoadSceneNow(kMenuSceneName);
  // Starts the scene's objects without ticking a frame, which is the moment before touches are let
  // in. Launch would already have gone past it, so the loading is done by hand here.
  scene().StartPending();
  EXPECT_FALSE(Shown("EventSystem"));
  Frames(1);
  EXPECT_TRUE(Shown("EventSystem"));
  EXPECT_TRUE(menu().touchIsActive);
}

TEST_F(MenuScreens, GridLocksFollowTheHighestFinishedLevelOnEveryPage) {
  // Nothing finished, part of the first page finished, and all levels finished. With 5, levels 1
  // to 6 are open and 7 is the first locked one.
  for (int finished : {0, 5, 32}) {
    SCOPED_TRACE(testing::Message() << "finished " << finished);
    Launch({{"IstSceneLevelFinished", finished}});
    Tap("StartButton");
    EXPECT_TRUE(Shown("PlayOrTestPanel"));
    Tap("PlayButton");
    EXPECT_FALSE(Shown("PlayOrTestPanel"));
    ASSERT_TRUE(Shown("LevelsCanvas"));
    // First and last level on each page: twelve, twelve and the remaining eight.
    const int pages[3][2] = {{1, 12}, {13, 24}, {25, 32}};
    for (int page = 0; page < 3; ++page) {
      if (page > 0) Tap("LevelsNextButton");
      EXPECT_EQ(TextOf("PageText"), std::to_string(page + 1) + " / 3");
      for (int n = 1; n <= kLevelCount; ++n) {
        const std::string name = "LevelButton" + std::to_string(n);
        const bool onPage = n >= pages[page][0] && n <= pages[page][1];
        ASSERT_EQ(Shown(name), onPage) << name << " on page " << page + 1;
        if (!onPage) continue;
        // The level after the highest finished one is open too. With 0 finished only level 1 is
        // open; with 32 the limit is 33, so no tile is locked.
        const bool locked = n > finished + 1;
        SceneObject* tile = Obj(name);
        const Vec4 c = tile->GetComponentInChildren<UiText>()->color;
        EXPECT_EQ(TextOf(name), std::to_string(n));
        EXPECT_EQ(c.x == kLockedGrey && c.y == kLockedGrey && c.z == kLockedGrey, locked) << name;
        EXPECT_EQ(Shown(name + "/Lock"), locked) << name;
      }
    }
    // Next on the last page changes nothing.
    Tap("LevelsNextButton");
    EXPECT_TRUE(Shown("LevelButton25"));
    EXPECT_FALSE(Shown("LevelButton13"));

    // The first locked level (if any) only tells the player; the last open one starts.
    if (finished + 2 <= kLevelCount) {
      // The loop above ended on page 3, so two steps back give page 1, from where the taps to the
      // wanted page are counted.
      Tap("LevelsPreviousButton");
      Tap("LevelsPreviousButton");
      const int locked = finished + 2;
      // Whole division gives the number of pages to turn: level 7 gives 6 / 12 = 0, so it is
      // tapped on the first page.
      for (int p = 0; p < (locked - 1) / kLevelsPerPage; ++p) Tap("LevelsNextButton");
      Tap("LevelButton" + std::to_string(locked));
      EXPECT_TRUE(Shown("UnlockPanel"));
      EXPECT_EQ(scene().name(), kMenuSceneName);
      Tap("UnlockOkButton");
      EXPECT_FALSE(Shown("UnlockPanel"));
    }
    // Capped because with all 32 finished the next level would be 33, which has no tile. Level 32
    // then needs 31 / 12 = 2 page turns.
    const int open = std::min(finished + 1, kLevelCount);
    Tap("LevelsCancelButton");
    EXPECT_FALSE(Shown("LevelsCanvas"));
    Tap("StartButton");
    Tap("PlayButton");
    EXPECT_TRUE(Shown("LevelButton1")) << "closing the screen goes back to page 1";
    for (int p = 0; p < (open - 1) / kLevelsPerPage; ++p) Tap("LevelsNextButton");
    // A leftover machine from an earlier test drive. Starting a normal level has to put it back to
    // -1, and without this line the check below could pass on an untouched value.
    G::testVehicle = 3;
    Tap("LevelButton" + std::to_string(open));
    Frames(1);
    EXPECT_EQ(scene().name(), kLevelSceneName);
    EXPECT_EQ(G::LevelNumber, open);
    EXPECT_EQ(G::SceneName, kLevelSceneName);
    EXPECT_EQ(G::testVehicle, -1);
  }
}

TEST_F(MenuScreens, EachTestDriveButtonStartsTheTestLevelWithItsMachine) {
  const std::pair<const char*, int> drives[] = {{"TestReachstackerButton", 1},
                                                {"TestRtgCraneButton", 2},
                                                {"TestPortalCraneButton", 4},
                                                {"TestShipCraneButton", 5}};
  for (auto& [button, vehicle] : drives) {
    SCOPED_TRACE(button);
    Launch({{"IstSceneLevelFinished", 7}});
    Tap("StartButton");
    Tap("TestButton");
    EXPECT_FALSE(Shown("PlayOrTestPanel"));
    ASSERT_TRUE(Shown("TestPanel"));
    // No frame is run after the tap, so the menu is still the active scene and its loading panel
    // can be seen. The next frame carries out the load.
    Tap(button, 0);
    EXPECT_TRUE(Shown("LoadingPanel"));
    Frames(1);
    EXPECT_EQ(scene().name(), kLevelSceneName);
    // A test drive has no level number; the machine's number in testVehicle is what tells the
    // level scene what to start.
    EXPECT_EQ(G::LevelNumber, -1);
    EXPECT_EQ(G::testVehicle, vehicle);
  }
}

TEST_F(MenuScreens, TheProvingGroundIsReachedFromThePlayOrTestPanel) {
  Launch();
  Tap("StartButton");
  Tap("SandboxButton");
  // Tap has already run one frame; this one gives the new scene a frame of its own before it is
  // checked.
  Frames(1);
  EXPECT_EQ(scene().name(), "sandbox");
  EXPECT_EQ(G::SceneName, "init") << "the proving ground is not a level";
}

TEST_F(MenuScreens, ComingBackAfterTheLastLevelShowsTheGameEnd) {
  Launch();
  EXPECT_FALSE(Shown("GameEndPanel"));
  // One past the last level, 32. It is set by hand because the level scene here is empty, and it
  // survives the next Launch because the record is static.
  G::LevelNumber = 33;
  Launch();
  EXPECT_TRUE(Shown("GameEndPanel"));
  Tap("GameEndOkButton");
  EXPECT_FALSE(Shown("GameEndPanel"));
}

TEST_F(MenuScreens, AchievementsNeedASignedInPlayer) {
  for (bool refuse : {true, false}) {
    SCOPED_TRACE(refuse ? "sign-in refused" : "signed in");
    // The record outlives a round of this loop, so the flag is cleared to make each round prove
    // its own sign-in result.
    G::connectedToServices = false;
    auto services = std::make_unique<LocalGameServices>(
        std::vector<std::string>{"achievement_port_truck_driver"}, "leaderboard_level_score");
    // Set before the provider is handed over, since services is empty after the move, and before
    // Launch, since the sign-in result is already checked right after it.
    services->refuseSignIn = refuse;
    GameServices::Use(std::move(services));
    Launch();
    EXPECT_EQ(G::connectedToServices, !refuse);
    Tap("AchievementsButton");
    EXPECT_EQ(Shown("ServicesPanel"), refuse);
    EXPECT_EQ(Shown("ServicesListPanel"), !refuse);
    if (!refuse) {
      // The local provider's list: each level's achievement with its progress.
      EXPECT_NE(TextOf("ServicesListPanel/Card/Body/List").find("LEVEL 4   0 %"), std::string::npos)
          << TextOf("ServicesListPanel/Card/Body/List");
      Tap("ServicesListClose");
      EXPECT_FALSE(Shown("ServicesListPanel"));
    } else {
      Tap("ServicesOkButton");
      EXPECT_FALSE(Shown("ServicesPanel"));
    }
  }
}

TEST_F(MenuScreens, HelpPagesStopAtBothEnds) {
  Launch();
  Tap("HelpButton");
  // Counts the visible pages as well as naming one, so two pages shown together, or none, fail the
  // check.
  auto page = [&] {
    int shown = 0, which = -1;
    for (int i = 1; i <= kHelpPages; ++i)
      if (Shown("HelpPage" + std::to_string(i))) ++shown, which = i;
    EXPECT_EQ(shown, 1);
    return which;
  };
  EXPECT_EQ(page(), 1);
  Tap("HelpPreviousButton");
  EXPECT_EQ(page(), 1);
  // Two taps more than the four needed to get from page 1 to page 5; the extra ones must neither
  // wrap round nor leave the screen blank.
  for (int i = 0; i < 6; ++i) Tap("HelpNextButton");
  EXPECT_EQ(page(), 5);
  Tap("HelpPreviousButton");
  EXPECT_EQ(page(), 4);
  // Each page has its own words, in the player's language.
  EXPECT_EQ(TextOf("HelpPage4/Text"), *Texts().Get("help4Text", 0));
  Tap("HelpCloseButton");
  EXPECT_FALSE(Shown("HelpPanel"));
}

// ---- Settings --------------------------------------------------------------------------------

TEST_F(MenuScreens, OptionsToggleTheStoreAndTheCrossSceneFlagTogether) {
  // Ties together the four places one option lives: its button, its stored key, the text key of
  // its name and the static flag that other scenes read.
  struct Option {
    const char* button;
    const char* key;
    const char* nameKey;
    bool* flag;
  } options[] = {
      {"TransparentButton", "Transparent", "transparentName", &G::transparent},
      {"RearSteerButton", "RearSteer", "rearSteerName", &G::rearSteer},
      {"LimitVisibilityButton", "LimitVisibility", "limitVisibilityName", &G::limitVisibility},
      {"CombineGasButton", "CombineGas", "combineGasName", &G::combineGas},
  };
  // Covers on, off and a value that is neither. The 7 counts as off, so the first tap stores 1 and
  // the second stores 0; the 7 does not come back.
  Launch({{"RearSteer", 1}, {"Transparent", 0}, {"LimitVisibility", 7}, {"CombineGas", 0}});
  Tap("SettingsButton");
  for (const Option& o : options) {
    SCOPED_TRACE(o.button);
    const std::string name = *Texts().Get(o.nameKey, 0);
    const bool was = SecurePrefs::GetInt(o.key) == 1;  // 7 reads as off
    EXPECT_EQ(TextOf(o.button), name + (was ? " : Yes" : " : No"));
    // The flag must already match the store here, before the option is touched, because the menu
    // fills it in when it starts.
    EXPECT_EQ(*o.flag, was);
    Tap(o.button);
    EXPECT_EQ(TextOf(o.button), name + (was ? " : No" : " : Yes"));
    EXPECT_EQ(SecurePrefs::GetInt(o.key), was ? 0 : 1);
    EXPECT_EQ(*o.flag, !was);
    Tap(o.button);
    EXPECT_EQ(SecurePrefs::GetInt(o.key), was ? 1 : 0);
    EXPECT_EQ(*o.flag, was);
  }
}

TEST_F(MenuScreens, ResetToDefaultsAsksFirstAndOnlyYesClearsProgress) {
  // Each value differs from the default expected after the reset, so a setting the reset misses
  // will show up.
  Launch({{"IstSceneLevelFinished", 12},
          {"Coins", 20},
          {"EarnedXP", 5400},
          {"StraddleModLevel", 3},
          {"Targeting", 0}});
  SecurePrefs::SetString("Keycodes", "W;S;A;D;Z;X;Q;E;C;V;Spc");
  Tap("SettingsButton");
  Tap("ResetDefaultsButton");
  EXPECT_TRUE(Shown("ResetConfirmPanel"));
  EXPECT_EQ(SecurePrefs::GetInt("Coins"), 20) << "asking changes nothing";
  Tap("ResetNoButton");
  EXPECT_FALSE(Shown("ResetConfirmPanel"));
  EXPECT_EQ(SecurePrefs::GetInt("IstSceneLevelFinished"), 12);

  Tap("ResetDefaultsButton");
  Tap("ResetYesButton");
  EXPECT_FALSE(Shown("ResetConfirmPanel"));
  EXPECT_EQ(SecurePrefs::GetInt("IstSceneLevelFinished"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("Coins"), 100);
  EXPECT_EQ(SecurePrefs::GetInt("EarnedXP"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("StraddleModLevel"), 1);
  EXPECT_EQ(SecurePrefs::GetInt("Targeting"), 1);
  EXPECT_EQ(SecurePrefs::GetString("Keycodes"), "W;S;A;D;Z;X;Q;E;C;V;T");
  // The labels on the main screen have to follow at once, without the menu being loaded again.
  EXPECT_EQ(TextOf("Coins"), "100");
  EXPECT_EQ(TextOf("Experience"), "0 XP");

  // The grid still looks as it did, but level 2 is locked at once.
  Tap("SettingsExitButton");
  Tap("StartButton");
  Tap("PlayButton");
  // Level 2 was open with 12 levels finished, and its tile keeps that colour until the grid is set
  // up again. The tap goes by the stored progress, which is why the unlock panel appears.
  EXPECT_NE(Obj("LevelButton2")->GetComponentInChildren<UiText>()->color.x, kLockedGrey);
  Tap("LevelButton2");
  EXPECT_TRUE(Shown("UnlockPanel"));
  // One more frame, so that a level load wrongly requested by the tap would have taken place
  // before the scene is checked.
  Frames(1);
  EXPECT_EQ(scene().name(), kMenuSceneName);
}

TEST_F(MenuScreens, ControlSchemeIsStoredAndShowsTheKeysOnlyForTheKeyboard) {
  Launch();
  Tap("SettingsButton");
  Tap("ControlsTab");
  EXPECT_FALSE(Shown("SettingsContent"));
  EXPECT_TRUE(Shown("TouchInfoText")) << "first run: touch scheme";
  EXPECT_FALSE(Shown("KeyboardContent"));
  Tap("KeyboardButton");
  EXPECT_EQ(SecurePrefs::GetInt("Targeting"), 0);
  EXPECT_TRUE(Shown("KeyboardContent"));
  EXPECT_FALSE(Shown("TouchInfoText"));
  // Reopened later, the screen shows the stored scheme.
  Tap("SettingsExitButton");
  // No values are passed and the first run is over, so the 0 stored by the keyboard button is what
  // the new menu reads.
  Launch();
  Tap("SettingsButton");
  Tap("ControlsTab");
  EXPECT_TRUE(Shown("KeyboardContent"));
  Tap("TouchButton");
  EXPECT_EQ(SecurePrefs::GetInt("Targeting"), 1);
  EXPECT_FALSE(Shown("KeyboardContent"));
  EXPECT_TRUE(Shown("TouchInfoText"));
}

TEST_F(MenuScreens, AKeyPressedWhileALabelBlinksIsStoredAndReadBack) {
  // The stored text has eleven fields in the order W, S, A, D, Z, X, Q, E, C, V, T of the labels,
  // so each case should change only the field of the label tapped, or nothing.
  struct Case {
    const char* label;
    int key;
    const char* stored;
  } cases[] = {
      {"KeyT", 261, "W;S;A;D;Z;X;Q;E;C;V;5"},    // keypad 5
      {"KeyV", 32, "W;S;A;D;Z;X;Q;E;C;Spc;T"},   // space
      {"KeyW", 273, "Uar;S;A;D;Z;X;Q;E;C;V;T"},  // up arrow
      {"KeyS", 119, "W;W;A;D;Z;X;Q;E;C;V;T"},    // a key in use: given to both
      {"KeyA", 13, "W;S;A;D;Z;X;Q;E;C;V;T"},     // return: no name, nothing changes
      {"KeyD", 27, "W;S;A;D;Z;X;Q;E;C;V;T"},     // escape, the level's pause key
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Launch({{"Targeting", 0}});
    // The store keeps the previous case's change, so each case begins again from the same keys.
    SecurePrefs::SetString("Keycodes", "W;S;A;D;Z;X;Q;E;C;V;T");
    Tap("SettingsButton");
    Tap("ControlsTab");
    const std::string label = std::string(c.label) + "/Face/Label";
    Tap(c.label);
    GameControllerStart& m = menu();
    // This pointer stays good through the key press because the menu is not loaded again until the
    // read-back.
    auto* blink = Obj(label)->GetComponent<KeyChangeColorChanger>();
    EXPECT_TRUE(blink->blinkEnabled);
    Frames(30);  // half a second of blinking: the red swings within its bounds
    const float red = Obj(label)->GetComponent<UiText>()->color.x;
    // The margin of 0.03 allows for a frame's step carrying the colour a little past its bound
    // before it turns.
    EXPECT_GE(red, 0.5f - 0.03f);
    EXPECT_LE(red, 1.0f + 0.03f);
    Press(c.key);
    // Holds for all six cases: a key that is not accepted also ends the blinking and disarms the
    // position, leaving the text as it was.
    EXPECT_FALSE(blink->blinkEnabled);
    EXPECT_EQ(m.modifiedAxis, -1);
    EXPECT_EQ(SecurePrefs::GetString("Keycodes"), c.stored);
    // The label gets its resting colour in a frame after the blinking has been switched off, so
    // one more is run.
    Frames(1);
    EXPECT_EQ(Obj(label)->GetComponent<UiText>()->color.x, 0.0f) << "resting red";
    // Read back by a new menu from the store.
    Launch();
    Tap("SettingsButton");
    Tap("ControlsTab");
    std::vector<std::string> shown;
    for (const char* k :
         {"KeyW", "KeyS", "KeyA", "KeyD", "KeyZ", "KeyX", "KeyQ", "KeyE", "KeyC", "KeyV", "KeyT"})
      shown.push_back(TextOf(k));
    // Joined in the order of the stored fields, with no separator before the first, so one
    // comparison covers all eleven labels.
    std::string joined;
    for (const std::string& s : shown) joined += (joined.empty() ? "" : ";") + s;
    EXPECT_EQ(joined, c.stored);
  }
}

TEST_F(MenuScreens, AKeyPressIsIgnoredUntilALabelIsTapped) {
  Launch({{"Targeting", 0}});
  Tap("SettingsButton");
  Tap("ControlsTab");
  Press(120);
  EXPECT_EQ(SecurePrefs::GetString("Keycodes"), "W;S;A;D;Z;X;Q;E;C;V;T");
  // Tapped twice, the label stops blinking but its position stays armed.
  Tap("KeyZ");
  Tap("KeyZ");
  EXPECT_FALSE(Obj("KeyZ/Face/Label")->GetComponent<KeyChangeColorChanger>()->blinkEnabled);
  // KeyZ is the fifth field, so the new name lands there even though its label no longer blinks.
  Press(276);
  EXPECT_EQ(SecurePrefs::GetString("Keycodes"), "W;S;A;D;Lar;X;Q;E;C;V;T");
}

TEST_F(MenuScreens, ChoosingALanguageStoresItAndEveryTextFollows) {
  Launch();
  const int builds = menuBuilds;
  // Gives a reload that was put off to a later frame the time to show in the build count.
  Frames(5);
  EXPECT_EQ(menuBuilds, builds) << "restoring the stored choice at start does not reload";
  Tap("SettingsButton");
  Tap("LanguageDropdown");
  ASSERT_TRUE(Shown("LanguageGrid"));
  // The stored choice is one more than the language index, because 0 stands for following the
  // device: choice 6 gives index 5.
  Tap("Language6");  // Russian
  Frames(2);
  EXPECT_EQ(SecurePrefs::GetInt("Language"), 6);
  // Exactly one rebuild: the choice reloads the menu so that all its texts are written anew, and
  // the new menu restoring that choice must not set off another reload.
  EXPECT_EQ(menuBuilds, builds + 1);
  EXPECT_EQ(G::selectedLanguage, 5);
  const int ru = 5;
  const std::pair<const char*, const char*> texts[] = {
      {"StartButton", "startButton"},  {"SettingsButton", "settingsButton"},
      {"HelpPage1/Text", "help1Text"}, {"LoadingText", "loadingText"},
      {"PlayButton", "playButton"},    {"KeyHint", "keyHintText"},
  };
  // Several of these widgets are on closed screens, which TextOf can still read, so no screen has
  // to be opened.
  for (auto& [widget, key] : texts) EXPECT_EQ(TextOf(widget), *Texts().Get(key, ru)) << widget;
  EXPECT_EQ(G::timeName, *Texts().Get("timeName", ru));
  Tap("SettingsButton");
  // Only the option's name is translated; the Yes after it stays the same in Russian.
  EXPECT_EQ(TextOf("RearSteerButton"), *Texts().Get("rearSteerName", ru) + " : Yes");
  EXPECT_EQ(TextOf("LanguageDropdown"), "Русский");
  // Back to following the device (English here).
  Tap("LanguageDropdown");
  Tap("Language0");
  Frames(2);
  EXPECT_EQ(SecurePrefs::GetInt("Language"), 0);
  EXPECT_EQ(G::selectedLanguage, 0);
  EXPECT_EQ(TextOf("StartButton"), *Texts().Get("startButton", 0));
}

// ---- Showroom --------------------------------------------------------------------------------

TEST_F(MenuScreens, ShowroomOffersAnUpgradeOnlyAboveItsPrice) {
  // Exactly the price. The upgrade needs more points than it costs, so 1300 is refused and 1301 is
  // enough.
  Launch({{"EarnedXP", 1300}});
  Tap("UpgradeButton");
  EXPECT_FALSE(Shown("MainScreen"));
  EXPECT_EQ(TextOf("VehicleText"), "SIDELOADER\nTRUCK");
  EXPECT_FALSE(Shown("UpgradeVehicleButton")) << "1300 is not below 1300";
  EXPECT_EQ(TextOf("UpgradeCostText"), *Texts().Get("notEnoughName", 0));
  EXPECT_EQ(TextOf("UpgradeSpeedText"), "+10km/h");
  Tap("UpgradeCloseButton");
  EXPECT_TRUE(Shown("MainScreen"));

  // Written while the showroom is closed; opening it again reads the points from the store without
  // a new menu.
  SecurePrefs::SetInt("EarnedXP", 1301);
  Tap("UpgradeButton");
  ASSERT_TRUE(Shown("UpgradeVehicleButton"));
  EXPECT_EQ(TextOf("UpgradeCostText"), *Texts().Get("costName", 0) + ": 1300 Points");
  EXPECT_TRUE(menu().sideloaderTruckOutCamera->enabled());
  EXPECT_FALSE(menu().straddleOutCamera->enabled());
  Tap("UpgradeVehicleButton");
  // 1301 - 1300 leaves 1 point, which is also why the upgrade button is gone again at the end of
  // this step.
  EXPECT_EQ(SecurePrefs::GetInt("EarnedXP"), 1);
  EXPECT_EQ(SecurePrefs::GetInt("SideloaderModLevel"), 2);
  EXPECT_EQ(SecurePrefs::GetInt("SideloaderSpeed"), 50);
  EXPECT_EQ(TextOf("MaxSpeedText"), *Texts().Get("maxSpeedName", 0) + ": 50km/h");
  // The bar shows the machine's level out of 4: level 2 fills half, and level 4 further down fills
  // it all.
  EXPECT_FLOAT_EQ(Obj("LevelBar")->GetComponent<UiScrollbar>()->size(), 0.5f);
  EXPECT_FALSE(Shown("UpgradeVehicleButton"));

  // Previous from the sideloader is the reachstacker; a machine at level 4 is done.
  Tap("PreviousVehicleButton");
  EXPECT_EQ(TextOf("VehicleText"), "REACHSTACKER");
  EXPECT_TRUE(menu().reachOutCamera->enabled());
  EXPECT_FALSE(menu().sideloaderTruckOutCamera->enabled());
  SecurePrefs::SetInt("StraddleModLevel", 4);
  // Far more points than the upgrade above cost, so a missing button can only be due to the
  // machine's top level.
  SecurePrefs::SetInt("EarnedXP", 99999);
  // Two steps, because the way from the reachstacker back to the straddle carrier leads past the
  // sideloader.
  Tap("NextVehicleButton");
  Tap("NextVehicleButton");
  EXPECT_EQ(TextOf("VehicleText"), "STRADDLE\nCARRIER");
  EXPECT_EQ(TextOf("UpgradeCostText"), *Texts().Get("highestSpeedName", 0));
  EXPECT_EQ(TextOf("UpgradeSpeedText"), "");
  EXPECT_FALSE(Shown("UpgradeVehicleButton"));
  EXPECT_FLOAT_EQ(Obj("LevelBar")->GetComponent<UiScrollbar>()->size(), 1.0f);
}

TEST_F(MenuScreens, EveryTapTargetIsTallEnoughForAFingerOnAPhone) {
  Launch({{"IstSceneLevelFinished", 3}});
  // Open every screen in turn and measure every interactive widget that shows.
  const std::vector<std::vector<const char*>> routes = {
      {},
      {"StartButton"},
      {"StartButton", "PlayButton"},
      {"StartButton", "TestButton"},
      {"SettingsButton"},
      {"SettingsButton", "LanguageDropdown"},
      {"SettingsButton", "ControlsTab", "KeyboardButton"},
      {"UpgradeButton"},
      {"HelpButton"},
  };
  for (const auto& route : routes) {
    // A fresh menu for each route closes whatever the last one opened. The progress stored at the
    // top is kept, so the level grid has both open and locked tiles.
    Launch();
    for (const char* t : route) Tap(t);
    int measured = 0;
    // Without the flag for inactive objects, only widgets on the screens now open are found, which
    // is why each route has to be tapped through.
    for (UiSelectable* s : scene().FindObjectsOfType<UiSelectable>()) {
      if (!s->interactable) continue;
      Vec2 lo, hi;
      s->gameObject().GetComponent<UiRect>()->ScreenRect(&lo, &hi);
      // Only the height is checked, in the same units as the 844 by 390 screen.
      EXPECT_GE(hi.y - lo.y, 44.0f) << s->gameObject().name;
      ++measured;
    }
    // Guards against a route that measures nothing and so passes without testing anything.
    EXPECT_GT(measured, 0);
  }
}

// Every label keeps its words inside its box on a phone, in every language: a translation that
// does not fit even at the smallest size its label may shrink to would be cut off on screen.
// Labels of hidden screens are measured as they would be fitted when shown.
TEST_F(MenuScreens, NoTextOverflowsItsBoxInAnyLanguage) {
  for (int lang = 0; lang < kLanguageCount; ++lang) {
    SCOPED_TRACE(testing::Message() << "language " << lang);
    // Stored as index plus one, since 0 would follow the device and measure English again.
    Launch({{"Language", lang + 1}, {"IstSceneLevelFinished", 32}});
    Tap("SettingsButton");  // writes the ads label
    Tap("SettingsExitButton");
    // Stops at once if the language did not take effect; the measurements below would otherwise be
    // of the wrong texts.
    ASSERT_EQ(G::selectedLanguage, lang);
    int measured = 0;
    for (MenuTextFit* fit : scene().FindObjectsOfType<MenuTextFit>(true)) {
      UiText* t = fit->gameObject().GetComponent<UiText>();
      if (!t || t->text.empty()) continue;
      const Vec2 box = fit->gameObject().GetComponent<UiRect>()->Resolve().size();
      // Fitted from the label's base size, not its present one, so a label on a hidden screen gets
      // the size it would have when shown.
      const float size = MenuTextFit::FittedSize(*t, box, fit->baseSize);
      TextLayoutRequest rq;
      rq.text = t->text;
      rq.language = t->effectiveLanguage();
      rq.pixelSize = size;
      rq.wrap = t->wrap;
      // A label that does not wrap is laid out without a box, so the result is the full length of
      // its line and can be held against the real box. A wrapping label needs the box to know
      // where to break.
      rq.box = t->wrap ? box : Vec2(0, 0);
      const Vec2 need = TextEngine::Get().Layout(rq).size;
      // Half a unit of tolerance keeps rounding in the layout from counting as overflow.
      EXPECT_LE(need.x, box.x + 0.5f) << fit->gameObject().name << ": " << t->text;
      EXPECT_LE(need.y, box.y + 0.5f) << fit->gameObject().name << ": " << t->text;
      ++measured;
    }
    // The menu has well over a hundred fitted labels; a lower count would mean the search or the
    // texts had failed, not that everything fits.
    EXPECT_GT(measured, 100);
  }
}

}  // namespace
}  // namespace qs
