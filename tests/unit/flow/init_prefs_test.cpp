/*
 * Runs the start of the menu scene against a preferences store in a temporary directory and checks
 * what it writes to the store, copies into the static record and shows on the labels. Launch
 * reopens the store from disk and sets the scene name back to "init", while MenuStart only builds
 * another menu scene in the same run; tests of per-launch behaviour rest on that difference. The
 * store, the static record and the language override are shared by the whole process, so the
 * fixture puts them back around its tests. The text table is also tested without the fixture, for
 * completeness and for refusing malformed input.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/menus/game_controller_start.h"
#include "unit/temp_dir.h"

namespace qs {
namespace {

using G = GameSceneLoader;

class MenuStartTest : public testing::Test {
 protected:
  // The language is pinned so that results don't depend on the locale of the machine running the
  // tests.
  void SetUp() override {
    G::ResetForTests();
    Application::setLanguageOverride("en");
  }
  // Members are destroyed after TearDown, so the store is closed while its directory object still
  // exists.
  void TearDown() override {
    SecurePrefs::Close();
    G::ResetForTests();
    Application::setLanguageOverride("");
  }
  // One launch of the application up to its first menu start; the store is re-read from disk.
  GameControllerStart* Launch() {
    // Closing first means that values from an earlier launch in the same test have to come back
    // from the files in dir. Of the static record only SceneName is put back here; the other
    // fields carry over.
    SecurePrefs::Close();
    G::SceneName = "init";
    SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
    return MenuStart();
  }
  // A menu start within the running application.
  GameControllerStart* MenuStart() {
    // The previous scene is destroyed by this assignment, so a component pointer from an earlier
    // call must not be used afterwards.
    scene = std::make_unique<Scene>(kMenuSceneName);
    auto* c = scene->CreateObject("GameControllerStart")->AddComponent<GameControllerStart>();
    // The component's start runs here, not in AddComponent, which leaves room to wire labels in
    // between.
    scene->StartPending();
    return c;
  }
  // One directory serves the whole test, which is how a second Launch finds what the first one
  // saved.
  test::TempDir dir;
  std::unique_ptr<Scene> scene;
};

TEST_F(MenuStartTest, FirstRunWritesEveryDefault) {
  // Emptied so that the search for the key codes below can only match a line logged by this
  // launch.
  Log::ClearRecent();
  GameControllerStart* menu = Launch();
  // The key names are spelled out instead of taken from the constants, so renaming a stored key
  // fails here.
  const std::pair<const char*, int> ints[] = {
      {"FirstRun", 1},           {"IstSceneLevelFinished", 0},
      {"EarnedXP", 0},           {"Coins", 100},
      {"StraddleModLevel", 1},   {"ReachstackerModLevel", 1},
      {"SideloaderModLevel", 1}, {"TruckModLevel", 1},
      {"StraddleSpeed", 40},     {"ReachstackerSpeed", 35},
      {"SideloaderSpeed", 40},   {"TruckSpeed", 35},
      {"StraddleLife", 100},     {"ReachstackerLife", 100},
      {"SideloaderLife", 100},   {"TruckLife", 100},
      {"RtgLife", 100},          {"Language", 0},
      {"AdsChoice", 0},          {"Transparent", 0},
      {"RearSteer", 1},          {"LimitVisibility", 0},
      {"CombineGas", 0},         {"Targeting", 1},
  };
  for (auto& [key, value] : ints) EXPECT_EQ(SecurePrefs::GetInt(key), value) << key;
  EXPECT_EQ(SecurePrefs::GetString("BuildVersion"), "v1.09");
  EXPECT_EQ(SecurePrefs::GetString("Keycodes"), "W;S;A;D;Z;X;Q;E;C;V;T");
  // The 24 integers plus the two strings, BuildVersion and Keycodes, make 26; a default added
  // without a row here breaks the count.
  EXPECT_EQ(SecurePrefs::store()->values().size(), std::size(ints) + 2);
  // Working copies replace the process-start values.
  EXPECT_EQ(G::straddleLife, 100);
  EXPECT_EQ(G::rtgLife, 100);
  EXPECT_EQ(G::truckLife, 100);
  EXPECT_TRUE(G::rearSteer);
  EXPECT_FALSE(G::limitVisibility);  // starts true in the record, the store says 0
  EXPECT_EQ(menu->versionText, "v1.09");
  EXPECT_EQ(menu->coinText, "100");
  EXPECT_EQ(menu->experienceText, "0 XP");
  EXPECT_NE(Log::Recent().find("W;S;A;D;Z;X;Q;E;C;V;T"), std::string::npos);
}

TEST_F(MenuStartTest, AdsChoiceFlipsOncePerLaunch) {
  Launch();
  EXPECT_EQ(SecurePrefs::GetInt("AdsChoice"), 0);
  Launch();
  EXPECT_EQ(SecurePrefs::GetInt("AdsChoice"), 1);
  // A menu reload before any level (a language change) flips again...
  MenuStart();
  EXPECT_EQ(SecurePrefs::GetInt("AdsChoice"), 0);
  // ...but not once a level has been started in this run.
  G::StartSceneWithLevel(kLevelSceneName, 3);
  MenuStart();
  EXPECT_EQ(SecurePrefs::GetInt("AdsChoice"), 0);
  // SceneName is "init" again, so the level started above no longer holds the flip back: 0 becomes
  // 1.
  Launch();
  EXPECT_EQ(SecurePrefs::GetInt("AdsChoice"), 1);
}

TEST_F(MenuStartTest, LanguageChoice) {
  struct Case {
    // Zero means follow the device; any other value is the table index plus one, so 3 gives 2 and
    // 12 gives 11. A device language that isn't in the table falls back to index 0, English.
    int stored;
    const char* device;
    int index;
  } cases[] = {
      {3, "uk_UA.UTF-8", 2},  // stored choice wins over the device
      {0, "uk_UA.UTF-8", 5}, {0, "ca_ES", 3},       {0, "pt-BR", 11},
      {0, "ja", 9},          {0, "sv_SE.UTF-8", 0},  // not in the table
      {0, "C", 0},           {12, "de", 11},
  };
  Launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored << " " << c.device);
    SecurePrefs::SetInt("Language", c.stored);
    Application::setLanguageOverride(c.device);
    G::SelectSystemLanguage();
    EXPECT_EQ(G::selectedLanguage, c.index);
  }
}

TEST_F(MenuStartTest, DeviceLanguageComesFromTheEnvironmentWhenNotGiven) {
  // An empty override lets the environment decide.
  Application::setLanguageOverride("");
  // An empty LC_ALL counts as not set, so LC_MESSAGES is asked next and LANG last.
  setenv("LC_ALL", "", 1);
  setenv("LC_MESSAGES", "tr_TR.UTF-8", 1);
  setenv("LANG", "de_DE.UTF-8", 1);
  EXPECT_EQ(Application::systemLanguage(), "tr");
  unsetenv("LC_MESSAGES");
  EXPECT_EQ(Application::systemLanguage(), "de");
  // LC_ALL outranks LANG, which still says German, and the plain "C" locale reads as English.
  setenv("LC_ALL", "C", 1);
  EXPECT_EQ(Application::systemLanguage(), "en");
  // The environment belongs to the process and would otherwise leak into later tests.
  unsetenv("LC_ALL");
  unsetenv("LANG");
}

TEST_F(MenuStartTest, MenuCopiesTheChosenLanguagesTexts) {
  Launch();
  SecurePrefs::SetInt("Language", 3);  // German
  GameControllerStart* menu = MenuStart();
  EXPECT_EQ(G::selectedLanguage, 2);
  // The selector keeps the stored numbering, one above the table index, because its entry 0 stands
  // for the device's language.
  EXPECT_EQ(menu->languageSelectorValue, 3);
  EXPECT_TRUE(menu->stopDropdownEvent);
  EXPECT_EQ(G::timeName, *menu->texts.Get("timeName", 2));
  EXPECT_NE(G::timeName, "Time");
  EXPECT_NE(G::pressName, "Press");
}

TEST(DisplayTexts, EveryFieldHasARealTextInEveryLanguage) {
  DisplayTexts t;
  std::string error;
  ASSERT_TRUE(t.Load(AssetDir() + "/lang/texts.json", &error)) << error;
  ASSERT_EQ(t.languages().size(), size_t(kLanguageCount));
  EXPECT_EQ(t.languages()[0], "en");
  EXPECT_EQ(t.languages()[8], "th");
  EXPECT_EQ(G::DisplayTextFields().size(), 28u);
  // An earlier menu start may have copied another language into the record; the comparison with
  // English below needs its initial texts.
  G::ResetForTests();
  for (const std::string& field : G::DisplayTextFields()) {
    for (int lang = 0; lang < kLanguageCount; ++lang) {
      const std::string* text = t.Get(field, lang);
      ASSERT_NE(text, nullptr) << field << " " << lang;
      EXPECT_FALSE(text->empty()) << field << " " << lang;
    }
    // English entries are the game's own texts wherever the record has one.
    const std::string& initial = *G::DisplayText(field);
    // A field that starts empty has nothing to compare with, so for it the non-empty check above
    // is all that applies.
    if (!initial.empty()) {
      EXPECT_EQ(*t.Get(field, 0), initial) << field;
    }
  }
}

TEST(DisplayTexts, BadFilesAreRefusedAndChangeNothing) {
  DisplayTexts t;
  std::string error;
  ASSERT_TRUE(t.LoadFromString(R"({"languages":["en","fr"],"texts":{"timeName":["Time","Temps"]}})",
                               &error));
  // In turn: no JSON at all, no texts, one text for two languages, and a number in place of a
  // text.
  for (const char* bad : {"not json", R"({"languages":["en"]})",
                          R"({"languages":["en","fr"],"texts":{"timeName":["Time"]}})",
                          R"({"languages":["en"],"texts":{"timeName":[3]}})"}) {
    EXPECT_FALSE(t.LoadFromString(bad, &error)) << bad;
    EXPECT_FALSE(error.empty());
  }
  // The French text from the good load survives four refusals. An index past the last language and
  // an unknown field both give null.
  EXPECT_EQ(*t.Get("timeName", 1), "Temps");
  EXPECT_EQ(t.Get("timeName", 2), nullptr);
  EXPECT_EQ(t.Get("noSuchField", 0), nullptr);
}

TEST_F(MenuStartTest, ResetToDefaultsClearsProgress) {
  Launch();
  // Each value differs from its default, so a key the reset missed would show up below.
  const std::pair<const char*, int> progress[] = {
      {"IstSceneLevelFinished", 12},
      {"EarnedXP", 5400},
      {"Coins", 20},
      {"StraddleModLevel", 3},
      {"StraddleSpeed", 55},
      {"TruckLife", 0},
      {"Language", 7},
      {"CombineGas", 1},
      {"Targeting", 0},
  };
  for (auto& [k, v] : progress) SecurePrefs::SetInt(k, v);
  SecurePrefs::SetString("Keycodes", "UP;DOWN;LEFT;RIGHT;Z;X;Q;E;C;V;T");
  // This is what asks for the reset: the next menu start finds FirstRun at 0 and writes the
  // defaults over the progress.
  SecurePrefs::SetInt("FirstRun", 0);
  GameControllerStart* menu = MenuStart();
  EXPECT_EQ(SecurePrefs::GetInt("IstSceneLevelFinished"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("EarnedXP"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("Coins"), 100);
  EXPECT_EQ(SecurePrefs::GetInt("StraddleModLevel"), 1);
  EXPECT_EQ(SecurePrefs::GetInt("StraddleSpeed"), 40);
  EXPECT_EQ(SecurePrefs::GetInt("TruckLife"), 100);
  EXPECT_EQ(SecurePrefs::GetInt("Language"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("CombineGas"), 0);
  EXPECT_EQ(SecurePrefs::GetInt("Targeting"), 1);
  EXPECT_EQ(SecurePrefs::GetString("Keycodes"), "W;S;A;D;Z;X;Q;E;C;V;T");
  EXPECT_EQ(G::truckLife, 100);
  EXPECT_EQ(menu->coinText, "100");
}

TEST_F(MenuStartTest, WiredLabelsShowTheMenuTexts) {
  Launch();
  SecurePrefs::SetInt("Coins", 340);
  SecurePrefs::SetInt("EarnedXP", 1250);
  scene = std::make_unique<Scene>(kMenuSceneName);
  auto* c = scene->CreateObject("GameControllerStart")->AddComponent<GameControllerStart>();
  // Labels have to be wired before StartPending, since the start is what fills them in.
  c->coinLabel = scene->CreateObject("Coins")->AddComponent<UiText>();
  c->experienceLabel = scene->CreateObject("Experience")->AddComponent<UiText>();
  c->versionLabel = scene->CreateObject("Version")->AddComponent<UiText>();
  scene->StartPending();
  EXPECT_EQ(c->coinLabel->text, "340");
  EXPECT_EQ(c->experienceLabel->text, "1250 XP");
  EXPECT_EQ(c->versionLabel->text, "v1.09");
}

// A save that could not be read is told to the player on the next menu, in their language and
// with the name it was kept under, and only once.
TEST_F(MenuStartTest, ASetAsideSaveIsToldOnTheNextMenuOnce) {
  Launch();
  // The save is written and the store closed before the file is overwritten, so that the open
  // store cannot write over the damaged content.
  SecurePrefs::Flush();
  SecurePrefs::Close();
  {
    std::FILE* f = std::fopen(dir.file("prefs.dat").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("QSPF not a store any more", f);
    std::fclose(f);
  }
  // With the save unreadable the stored choice falls back to 0, so the device language decides and
  // the notice is expected in German.
  Application::setLanguageOverride("de");
  auto menuWithNotice = [&] {
    scene = std::make_unique<Scene>(kMenuSceneName);
    auto* c = scene->CreateObject("GameControllerStart")->AddComponent<GameControllerStart>();
    SceneObject* box = scene->CreateObject("SaveNotice");
    // The label sits inside a box because the menu shows or hides the label's parent, not just the
    // text.
    c->noticeLabel = scene->CreateObject("Text", &box->transform())->AddComponent<UiText>();
    scene->StartPending();
    return c;
  };
  // Launch would not do here: the menu it builds has no notice label.
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
  GameControllerStart* menu = menuWithNotice();
  const std::string aside = SecurePrefs::store()->setAsideName();
  // Searching backwards from position 0 can only match at the start, so this tests the prefix.
  ASSERT_EQ(aside.rfind("prefs.dat.bad-", 0), 0u);
  EXPECT_NE(menu->noticeLabel->text.find("Der Spielstand konnte nicht gelesen werden"),
            std::string::npos)
      << menu->noticeLabel->text;
  EXPECT_NE(menu->noticeLabel->text.find(aside), std::string::npos);
  EXPECT_TRUE(menu->noticeLabel->transform().parent()->gameObject().activeSelf());
  // The same store stays open, so the second menu shows that the notice was used up by the first.
  menu = menuWithNotice();
  EXPECT_EQ(menu->noticeLabel->text, "");
  EXPECT_FALSE(menu->noticeLabel->transform().parent()->gameObject().activeSelf());
}

TEST_F(MenuStartTest, StoredValuesAndWorkingCopiesAgreeAcrossScenes) {
  Launch();
  // A crash in the level scene writes both, as every writer of a life does.
  SecurePrefs::SetInt("TruckLife", 40);
  // The menu start loads the record from the store, so a life changed only in the record would be
  // lost there.
  G::truckLife = 40;
  SecurePrefs::SetInt("RearSteer", 2);  // only exactly 1 is on
  SecurePrefs::SetInt("Transparent", 1);
  MenuStart();
  EXPECT_EQ(G::truckLife, 40);
  EXPECT_EQ(SecurePrefs::GetInt("TruckLife"), 40);
  EXPECT_FALSE(G::rearSteer);
  EXPECT_TRUE(G::transparent);
  Launch();  // and after the application is started again
  EXPECT_EQ(G::truckLife, 40);
}

}  // namespace
}  // namespace qs
