/*
 * Exercises the level HUD in a real scene without a renderer or game session: the panels are built
 * from the texts table, frames are ticked by hand, and the resulting objects, texts, boxes and
 * touches are checked. The Panels fixture holds the one set of references, p, which Build fills
 * and the helpers and tests then read. Build must therefore run before p is used, and a test that
 * builds for several languages clears the scene manager between builds. Screen size, level number
 * and time scale are process-wide state, so tests set them before the step that reads them and put
 * them back afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/level_panels.h"
#include "game/hud/scroll_text_controller.h"

namespace qs {
namespace {

// The table is loaded once, on the first call, because both locals are static. A failed load is
// reported in whichever test called first; later calls return the same table without trying again.
const DisplayTexts& Texts() {
  static DisplayTexts t;
  static const bool loaded = [] {
    std::string error;
    const bool ok = t.Load(AssetDir() + "/lang/texts.json", &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  (void)loaded;
  return t;
}

// The keys the panels added to the texts table.
const char* const kNewKeys[] = {
    "pauseTitle", "resumeButton",       "retryButton",  "mainMenuButton", "nextLevelButton",
    "skipButton", "levelCompleteTitle", "timeOutTitle", "gameOverTitle",  "totalName",
    "coinsName",  "levelBonusName",     "speedUnitName"};

// Language numbers index the table's language list and are also what Build takes, so this must
// match the position of "th" there.
constexpr int kThai = 8;
// The first entry is the reference size that SetUp installs; tests that change the screen return
// to it through kScreens[0].
const Vec2 kScreens[] = {{1280, 720}, {844, 390}};

// Passing true takes in texts on inactive objects. The panels start hidden, so without it the
// label checks made straight after Build would find nothing in them.
std::vector<UiText*> TextsUnder(SceneObject* o) {
  std::vector<UiText*> out;
  o->GetComponentsInChildren<UiText>(out, true);
  return out;
}

// A key's entry, or a failure (and an empty text) when the table lacks it.
std::string Word(const char* key, int lang) {
  // Get returns a pointer that is null when the entry is absent. The failure is recorded here and
  // an empty string returned, so the caller's remaining checks still run.
  const std::string* s = Texts().Get(key, lang);
  if (!s) ADD_FAILURE() << "no " << key << " for language " << lang;
  return s ? *s : std::string();
}

// Compares whole strings, so a word that is only part of a longer label does not count as found.
bool HasText(SceneObject* o, const std::string& text) {
  for (UiText* t : TextsUnder(o))
    if (t->text == text) return true;
  return false;
}

// Gives the corners in screen pixels, the unit the tests compare with the screen size. The object
// must have a UiRect, since the pointer is used unchecked.
void Bounds(SceneObject* o, Vec2* lo, Vec2* hi) {
  o->GetComponent<UiRect>()->ScreenRect(lo, hi);
}
// The comparisons are strict, so boxes that only share an edge are apart: spans 0 to 100 and 100
// to 200 fail on 100 < 100.
bool Overlap(SceneObject* a, SceneObject* b) {
  Vec2 alo, ahi, blo, bhi;
  Bounds(a, &alo, &ahi);
  Bounds(b, &blo, &bhi);
  return alo.x < bhi.x && blo.x < ahi.x && alo.y < bhi.y && blo.y < ahi.y;
}

// The level scene's canvas with the panels built on it, as the active scene, so frames run.
class Panels : public testing::Test {
 protected:
  // The scene manager and frame loop are cleared before building as well as after, so a test does
  // not depend on what ran earlier in the process. The old level number is saved before it is
  // overwritten.
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    UiCanvas::SetScreen(kScreens[0]);
    savedLevel_ = GameSceneLoader::LevelNumber;
    GameSceneLoader::LevelNumber = 5;  // the panels read which level they are built for
  }
  // LevelNumber is a static that outlives the fixture, and one test sets it to -1, so it is
  // restored here rather than in the tests.
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    GameSceneLoader::LevelNumber = savedLevel_;
  }
  int savedLevel_ = 0;
  // Registers a scene whose builder fills p, then loads it at once, so p is ready when this
  // returns. Building again overwrites p, and references copied from it earlier still belong to
  // the previous scene.
  Scene& Build(int language) {
    // The builder captures this in order to write p, so it may only run while the fixture is
    // alive. The language is captured by value.
    SceneManager::Register("panels", [this, language](Scene& s) {
      SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<UiCanvas>();
      canvas->AddComponent<UiRect>();
      p = BuildLevelPanels(s, canvas, Texts(), language);
    });
    SceneManager::LoadSceneNow("panels");
    return *SceneManager::active();
  }
  // Each tick advances by a fixed step instead of the real clock, which makes timings exact: 60
  // default frames are one second.
  static void Frames(int n, double seconds = 1.0 / 60.0) {
    for (int i = 0; i < n; ++i) FrameLoop::Tick(seconds);
  }
  // The level-end panel in one of its two variants, as the level controller sets it.
  void LevelEnd(bool success) {
    // Three objects belong to success and three to the time-out, and all six are written on each
    // call. Switching variants therefore leaves nothing over from the previous one.
    p.levelEndPanel->SetActive(true);
    p.levelCompletedObj->SetActive(success);
    p.nextLevelButtonObj->SetActive(success);
    p.coinsObj->SetActive(success);
    p.timeoutObj->SetActive(!success);
    p.watchButtonEndObj->SetActive(!success);
    p.watchTextObj->SetActive(!success);
  }
  // Hides the four modal panels only. The alert, the banner and the countdown keep their state.
  void HidePanels() {
    for (SceneObject* o : {p.pausePanel.get(), p.levelEndPanel.get(), p.gameOverPanelObj.get(),
                           p.repairPanelObj.get()})
      o->SetActive(false);
  }
  LevelPanels p;
};

// Needs only the table, so it uses no fixture and builds no scene.
TEST(PanelTexts, EveryNewKeyHasTwelveEntries) {
  const DisplayTexts& t = Texts();
  // Fatal on purpose: the loops below index the language list up to 11.
  ASSERT_EQ(t.languages().size(), 12u);
  for (const char* key : kNewKeys)
    for (int lang = 0; lang < 12; ++lang) {
      const std::string* s = t.Get(key, lang);
      // Also fatal, because the next line dereferences the pointer.
      ASSERT_NE(s, nullptr) << key << " " << lang;
      EXPECT_FALSE(s->empty()) << key << " " << t.languages()[size_t(lang)];
    }
}

TEST_F(Panels, BuildFillsEveryReferenceAndStartsWithEveryPanelHidden) {
  Build(0);
  // Each reference is paired with its name, so a failure says which one was left unset. A new
  // reference in LevelPanels is covered only once it is added here.
  const std::pair<const char*, bool> refs[] = {
      {"pausePanel", bool(p.pausePanel)},
      {"pausePanelLevelText", bool(p.pausePanelLevelText)},
      {"pauseResumeButton", bool(p.pauseResumeButton)},
      {"pauseRetryButton", bool(p.pauseRetryButton)},
      {"pauseMainMenuButton", bool(p.pauseMainMenuButton)},
      {"levelEndPanel", bool(p.levelEndPanel)},
      {"levelCompletedObj", bool(p.levelCompletedObj)},
      {"timeoutObj", bool(p.timeoutObj)},
      {"nextLevelButtonObj", bool(p.nextLevelButtonObj)},
      {"watchButtonEndObj", bool(p.watchButtonEndObj)},
      {"watchTextObj", bool(p.watchTextObj)},
      {"coinsObj", bool(p.coinsObj)},
      {"levelEndPanelLevelText", bool(p.levelEndPanelLevelText)},
      {"levelPointText", bool(p.levelPointText)},
      {"levelTimeText", bool(p.levelTimeText)},
      {"distanceText", bool(p.distanceText)},
      {"angleText", bool(p.angleText)},
      {"timePointText", bool(p.timePointText)},
      {"distancePointText", bool(p.distancePointText)},
      {"anglePointText", bool(p.anglePointText)},
      {"levelEndWatchText", bool(p.levelEndWatchText)},
      {"totalXpText", bool(p.totalXpText)},
      {"watchText", bool(p.watchText)},
      {"coinsText", bool(p.coinsText)},
      {"endRetryButton", bool(p.endRetryButton)},
      {"endNextLevelButton", bool(p.endNextLevelButton)},
      {"endMainMenuButton", bool(p.endMainMenuButton)},
      {"endSkipButton", bool(p.endSkipButton)},
      {"endWatchButton", bool(p.endWatchButton)},
      {"gameOverPanelObj", bool(p.gameOverPanelObj)},
      {"gameOverRetryButton", bool(p.gameOverRetryButton)},
      {"gameOverMainMenuButton", bool(p.gameOverMainMenuButton)},
      {"repairPanelObj", bool(p.repairPanelObj)},
      {"coinsRepairObj", bool(p.coinsRepairObj)},
      {"vehicleRepairText", bool(p.vehicleRepairText)},
      {"repairWatchText", bool(p.repairWatchText)},
      {"damagedText", bool(p.damagedText)},
      {"repairCoinsText", bool(p.repairCoinsText)},
      {"repairButton", bool(p.repairButton)},
      {"repairWatchButton", bool(p.repairWatchButton)},
      {"repairMainMenuButton", bool(p.repairMainMenuButton)},
      {"countdownText", bool(p.countdownText)},
      {"containerTextObj", bool(p.containerTextObj)},
      {"containerLeftText", bool(p.containerLeftText)},
      {"lifeTextObj", bool(p.lifeTextObj)},
      {"lifeText", bool(p.lifeText)},
      {"speedoObj", bool(p.speedoObj)},
      {"speedoImageObj", bool(p.speedoImageObj)},
      {"speedoNeedleObj", bool(p.speedoNeedleObj)},
      {"speedometerNeedleTransform", p.speedometerNeedleTransform != nullptr},
      {"pauseButton", bool(p.pauseButton)},
      {"alertTextScript", bool(p.alertTextScript)},
      {"scrollTextScript", bool(p.scrollTextScript)},
      {"pausePanelTimeText", bool(p.pausePanelTimeText)},
      {"levelCompletedText", bool(p.levelCompletedText)},
      {"speedoValueText", bool(p.speedoValueText)},
      {"alertTextObj", bool(p.alertTextObj)},
      {"scrollPanelObj", bool(p.scrollPanelObj)},
      {"countdownObj", bool(p.countdownObj)},
      {"panelsCanvas", bool(p.panelsCanvas)},
  };
  // Non-fatal, so one run lists all the unset references instead of stopping at the first.
  for (const auto& [name, set] : refs) EXPECT_TRUE(set) << name;

  // Visibility is read after two frames, so it is the state left once components have had a chance
  // to run, not merely the one the builder set.
  Frames(2);
  // activeInHierarchy is also false when a parent is inactive, so these objects may be hidden by
  // themselves or through an ancestor.
  for (SceneObject* o :
       {p.pausePanel.get(), p.levelEndPanel.get(), p.gameOverPanelObj.get(), p.repairPanelObj.get(),
        p.alertTextObj.get(), p.scrollPanelObj.get(), &p.countdownText->gameObject()})
    EXPECT_FALSE(o->activeInHierarchy()) << o->name;
  for (SceneObject* o : {&p.pauseButton->gameObject(), p.containerTextObj.get(),
                         p.lifeTextObj.get(), p.speedoObj.get(), p.speedoNeedleObj.get()})
    EXPECT_TRUE(o->activeInHierarchy()) << o->name;
  // The needle rests at 0 km/h; the controller reads this pose as its resting one.
  EXPECT_NEAR(p.speedometerNeedleTransform->localEulerAngles().z, 47.57f, 0.01f);
  // The object and the transform are separate references to one needle; hiding one object while
  // turning another would go unnoticed without this.
  EXPECT_EQ(p.speedoNeedleObj.get(), &p.speedometerNeedleTransform->gameObject());
}

TEST_F(Panels, LabelsFollowTheLanguage) {
  // The number selects the table column and the code is what the built texts must carry, so the
  // two have to name the same language.
  struct Case {
    int lang;
    const char* code;
  } cases[] = {{0, "en"}, {kThai, "th"}, {9, "ja"}, {5, "ru"}};
  for (const Case& c : cases) {
    Build(c.lang);
    SCOPED_TRACE(c.code);
    // A button's label is a text somewhere beneath it, so it is searched for; labels that have
    // their own reference are compared directly below.
    EXPECT_TRUE(HasText(&p.pauseResumeButton->gameObject(), Word("resumeButton", c.lang)));
    EXPECT_TRUE(HasText(&p.endNextLevelButton->gameObject(), Word("nextLevelButton", c.lang)));
    EXPECT_TRUE(HasText(p.timeoutObj.get(), Word("timeOutTitle", c.lang)));
    EXPECT_TRUE(HasText(p.gameOverPanelObj.get(), Word("gameOverTitle", c.lang)));
    EXPECT_EQ(p.levelCompletedText->text, Word("levelCompleteTitle", c.lang));
    EXPECT_EQ(p.watchText->text, Word("levelEndSkipWatchName", c.lang));
    EXPECT_EQ(p.damagedText->text, Word("damagedInfoName", c.lang));
    EXPECT_EQ(p.repairWatchText->text, Word("repairName", c.lang));
    // Every text picks the fonts of the build's language, whatever the process default.
    for (SceneObject* root : {p.panelsCanvas.get(), p.speedoObj.get(), p.alertTextObj.get()})
      for (UiText* text : TextsUnder(root)) EXPECT_EQ(text->language, c.code) << text->text;
    SceneManager::ClearForTests();
  }
  // A Thai build shows no English word of the table.
  Build(kThai);
  for (const char* key : kNewKeys) {
    // A word written the same in both languages would be found legitimately, so it is left out of
    // the search.
    if (Word(key, kThai) == Word(key, 0)) continue;
    EXPECT_FALSE(HasText(p.panelsCanvas.get(), Word(key, 0))) << key;
  }
}

TEST_F(Panels, EveryLanguageHasEveryGlyphAndNoKeyShowsInPlaceOfItsText) {
  const DisplayTexts& t = Texts();
  // Holds the key names themselves, not their translations. A text equal to one of them means the
  // key was shown where its entry belonged.
  std::set<std::string> keys(std::begin(kNewKeys), std::end(kNewKeys));
  for (int lang = 0; lang < 12; ++lang) {
    Build(lang);
    const std::string code = t.languages()[size_t(lang)];
    for (SceneObject* root :
         {p.panelsCanvas.get(), p.speedoObj.get(), p.lifeTextObj.get(), p.containerTextObj.get()})
      for (UiText* text : TextsUnder(root)) {
        EXPECT_EQ(keys.count(text->text), 0u) << code << ": " << text->text;
        if (text->text.empty()) continue;
        // Laid out with the language's own code and the size in use, without wrapping, as only the
        // count of missing glyphs matters here.
        const TextLayout l =
            TextEngine::Get().Layout({text->text, code, text->fontSize, {0, 0}, false});
        EXPECT_EQ(l.missingGlyphs, 0) << code << ": " << text->text;
      }
    SceneManager::ClearForTests();
  }
}

// Nothing spills out of its box or off the screen, at the reference size and on a wide phone,
// in every language (German and Russian have the longest words), once the controller has
// written its texts.
TEST_F(Panels, NothingOverflowsOrOverlapsOnAPhoneAndAtTheReferenceSize) {
  const DisplayTexts& t = Texts();
  for (int lang = 0; lang < 12; ++lang) {
    Build(lang);
    const std::string code = t.languages()[size_t(lang)];
    SCOPED_TRACE(code);
    const std::string pts = " " + Word("pointName", lang);
    // From here the texts get sample values with long numbers, such as a two-digit minute and a
    // four-digit score, to fill the boxes more than a fresh build does.
    p.levelTimeText->text = Word("timeName", lang) + ": 10:05";
    p.distanceText->text = Word("distanceName", lang) + ": 0.38 m";
    p.angleText->text = Word("angleName", lang) + ": 12.75 \xC2\xB0";
    for (UiText* x : {p.timePointText.get(), p.levelPointText.get(), p.distancePointText.get(),
                      p.anglePointText.get()})
      x->text = "1150" + pts;
    p.totalXpText->text = "+3450" + pts;
    p.vehicleRepairText->text = "Sideloader Truck";
    p.repairWatchText->text = Word("watchName", lang);
    p.repairCoinsText->text = "1250";
    p.levelEndWatchText->text = Word("watchName", lang);
    p.containerLeftText->text = "12/12 " + Word("containerName", lang);
    p.pausePanelLevelText->text = p.levelEndPanelLevelText->text = "32";
    // Five seconds keeps the alert and the banner on show throughout: 60 frames below plus one for
    // each of five views on two screens make 70 frames, about 1.2 s.
    p.alertTextScript->ShowAlert(Word("allowedName", lang), 5, false);
    p.scrollTextScript->ShowAlert(Word("waitLoadingName", lang), 5);
    p.countdownText->gameObject().SetActive(true);
    // One second lets the banner finish scrolling in before it is measured.
    Frames(60);

    // The same built scene is measured at both sizes, so this also checks that the layout follows
    // a change of screen without a rebuild.
    for (const Vec2& screen : kScreens) {
      UiCanvas::SetScreen(screen);
      SCOPED_TRACE(std::to_string(int(screen.x)) + "x" + std::to_string(int(screen.y)));
      // HUD pieces: on the screen, apart from each other.
      std::vector<SceneObject*> hud = {&p.pauseButton->gameObject(), p.containerTextObj.get(),
                                       p.lifeTextObj.get(),          p.speedoObj.get(),
                                       p.scrollPanelObj.get(),       p.alertTextObj.get(),
                                       p.countdownObj.get()};
      for (size_t i = 0; i < hud.size(); ++i) {
        if (hud[i] != p.scrollPanelObj.get()) {  // the banner runs across the whole width
          Vec2 lo, hi;
          Bounds(hud[i], &lo, &hi);
          EXPECT_GE(lo.x, 0) << hud[i]->name;
          EXPECT_LE(hi.x, screen.x) << hud[i]->name;
          EXPECT_GE(lo.y, 0) << hud[i]->name;
          EXPECT_LE(hi.y, screen.y) << hud[i]->name;
        }
        // Starting at i + 1 visits each pair once, 21 for the seven pieces. The banner is excused
        // only from the screen bounds above, not from this check.
        for (size_t j = i + 1; j < hud.size(); ++j)
          EXPECT_FALSE(Overlap(hud[i], hud[j])) << hud[i]->name << " / " << hud[j]->name;
      }
      // Each panel in each variant: its card on the screen, its buttons apart.
      struct View {
        const char* name;
        SceneObject* panel;
        int variant;  // level end: 1 success, 2 time-out
      } views[] = {{"pause", p.pausePanel.get(), 0},
                   {"success", p.levelEndPanel.get(), 1},
                   {"time-out", p.levelEndPanel.get(), 2},
                   {"game over", p.gameOverPanelObj.get(), 0},
                   {"damage", p.repairPanelObj.get(), 0}};
      for (const View& v : views) {
        SCOPED_TRACE(v.name);
        // Two of the views share the level-end panel, so everything is hidden before the wanted
        // variant is set and shown.
        HidePanels();
        if (v.variant) LevelEnd(v.variant == 1);
        v.panel->SetActive(true);
        Frames(1);
        std::vector<UiGraphic*> graphics;
        // Called without the flag that TextsUnder passes, so pieces belonging to the variant not
        // on show are left out.
        v.panel->GetComponentsInChildren<UiGraphic>(graphics);
        for (UiGraphic* g : graphics) {
          Vec2 lo, hi;
          Bounds(&g->gameObject(), &lo, &hi);
          // Half a pixel of slack absorbs rounding from the canvas scale: on the 844-wide screen a
          // right edge at 844.4 passes and one at 844.6 fails.
          EXPECT_GE(lo.x, -0.5f) << g->gameObject().name;
          EXPECT_LE(hi.x, screen.x + 0.5f) << g->gameObject().name;
          EXPECT_GE(lo.y, -0.5f) << g->gameObject().name;
          EXPECT_LE(hi.y, screen.y + 0.5f) << g->gameObject().name;
        }
        std::vector<UiButton*> buttons;
        v.panel->GetComponentsInChildren<UiButton>(buttons);
        // Without a minimum, a panel with no buttons would pass the pair check below without
        // comparing anything.
        EXPECT_GE(buttons.size(), 2u);
        for (size_t i = 0; i < buttons.size(); ++i)
          for (size_t j = i + 1; j < buttons.size(); ++j)
            EXPECT_FALSE(Overlap(&buttons[i]->gameObject(), &buttons[j]->gameObject()))
                << buttons[i]->gameObject().name << " / " << buttons[j]->gameObject().name;
        // Every text fits its box at the size it was fitted to.
        std::vector<UiText*> texts;
        v.panel->GetComponentsInChildren<UiText>(texts);
        for (UiText* x : texts) {
          if (x->text.empty()) continue;
          const Vec2 box = x->gameObject().GetComponent<UiRect>()->Resolve().size();
          // Wrapped text is laid out inside its box, so growth shows as extra height. Other text
          // gets no box, so its full natural width is what is compared.
          const TextLayout l = TextEngine::Get().Layout(
              {x->text, code, x->fontSize, x->wrap ? box : Vec2(0, 0), x->wrap});
          EXPECT_LE(l.size.x, box.x + 1) << x->text;
          EXPECT_LE(l.size.y, box.y + 1) << x->text;
        }
      }
      HidePanels();
    }
    SceneManager::ClearForTests();
    // The next language is built at the reference size again, as the first one was.
    UiCanvas::SetScreen(kScreens[0]);
  }
}

// The test drive has no number: its badges carry its name, whole, in every language.
TEST_F(Panels, TestDriveBadgesShowItsNameInsteadOfANumber) {
  // Set before Build, because the panels read the level number while they are being built.
  // TearDown restores it.
  GameSceneLoader::LevelNumber = -1;
  const DisplayTexts& t = Texts();
  for (int lang = 0; lang < 12; ++lang) {
    Build(lang);
    const std::string code = t.languages()[size_t(lang)];
    SCOPED_TRACE(code);
    for (UiText* number : {p.pausePanelLevelText.get(), p.levelEndPanelLevelText.get()}) {
      // The number's parent is the face that holds both the number and the name, so searching
      // under it covers the whole badge.
      Transform* face = number->gameObject().transform().parent();
      ASSERT_NE(face, nullptr);
      SceneObject* badge = &face->gameObject();
      EXPECT_TRUE(HasText(badge, Word("testDriveButton", lang)));
      EXPECT_FALSE(HasText(badge, Word("levelName", lang)));
      for (UiText* x : TextsUnder(badge)) {
        if (x->text.empty()) continue;
        const Vec2 box = x->gameObject().GetComponent<UiRect>()->Resolve().size();
        // Measured on a single line without wrapping, so the name must fit the box's width in one
        // piece.
        const TextLayout l = TextEngine::Get().Layout({x->text, code, x->fontSize, {0, 0}, false});
        EXPECT_LE(l.size.x, box.x + 1) << x->text;
      }
    }
    SceneManager::ClearForTests();
  }
}

TEST_F(Panels, EveryButtonTakesATapAtItsCentre) {
  // The scene is kept because touches are sent to its own event system.
  Scene& scene = Build(0);
  struct Case {
    const char* name;
    UiButton* button;
    SceneObject* panel;
    int variant;  // level end: 1 success, 2 time-out
  } cases[] = {
      {"pause", p.pauseButton, nullptr, 0},
      {"resume", p.pauseResumeButton, p.pausePanel, 0},
      {"pause retry", p.pauseRetryButton, p.pausePanel, 0},
      {"pause menu", p.pauseMainMenuButton, p.pausePanel, 0},
      {"next level", p.endNextLevelButton, p.levelEndPanel, 1},
      {"end retry", p.endRetryButton, p.levelEndPanel, 1},
      {"end menu", p.endMainMenuButton, p.levelEndPanel, 1},
      {"time-out retry", p.endRetryButton, p.levelEndPanel, 2},
      {"skip", p.endSkipButton, p.levelEndPanel, 2},
      {"game over retry", p.gameOverRetryButton, p.gameOverPanelObj, 0},
      {"game over menu", p.gameOverMainMenuButton, p.gameOverPanelObj, 0},
      {"repair", p.repairButton, p.repairPanelObj, 0},
      {"repair menu", p.repairMainMenuButton, p.repairPanelObj, 0},
  };
  std::vector<std::pair<UiButton*, int>> clicks;
  for (const Case& c : cases) {
    // The end retry button appears in two cases. A second entry would add a second listener, and a
    // single tap would then count for both, so the 13 cases give 12 counters.
    if (std::any_of(clicks.begin(), clicks.end(), [&](auto& e) { return e.first == c.button; }))
      continue;
    clicks.push_back({c.button, 0});
  }
  for (auto& e : clicks) {
    // Listeners keep pointers into the vector, so they are added only after it is complete; a
    // later push_back could move the elements and leave the pointers dangling.
    int* n = &e.second;
    e.first->onClick.AddListener([n] { ++*n; });
  }
  for (const Vec2& screen : kScreens) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(screen.x)));
      HidePanels();
      if (c.variant) LevelEnd(c.variant == 1);
      // The pause button belongs to the HUD and has no panel, so its case is tapped with all four
      // panels hidden.
      if (c.panel) c.panel->SetActive(true);
      for (auto& e : clicks) e.second = 0;
      UiCanvas::SetScreen(screen);
      // Resolved after the screen and the panel are set, since the button's place on the screen
      // depends on the size.
      UiLayout l = c.button->gameObject().GetComponent<UiRect>()->Resolve();
      const Vec2 at = l.corner(0.5f, 0.5f);
      UiEventSystem& ui = UiEventSystem::Of(scene);
      // Began and Ended with the same finger at the same point make one tap. No frame is ticked
      // between them, so this tests the event routing alone.
      ui.Process({Touch{0, at, {0, 0}, TouchPhase::Began}}, screen);
      ui.Process({Touch{0, at, {0, 0}, TouchPhase::Ended}}, screen);
      // The tapped button must count exactly one and the others zero, which also catches a tap
      // that reaches a second button underneath.
      for (auto& e : clicks) EXPECT_EQ(e.second, e.first == c.button ? 1 : 0) << e.first->name;
    }
  }
  // While a modal panel shows, the pause button under it takes nothing.
  HidePanels();
  p.pausePanel->SetActive(true);
  UiCanvas::SetScreen(kScreens[0]);
  for (auto& e : clicks) e.second = 0;
  const Vec2 at = p.pauseButton->gameObject().GetComponent<UiRect>()->Resolve().corner(0.5f, 0.5f);
  UiEventSystem::Of(scene).Process({Touch{0, at, {0, 0}, TouchPhase::Began}});
  UiEventSystem::Of(scene).Process({Touch{0, at, {0, 0}, TouchPhase::Ended}});
  for (auto& e : clicks) EXPECT_EQ(e.second, 0) << e.first->name;
}

TEST_F(Panels, AlertShowsForItsDurationThenHides) {
  Build(0);
  AlertVisibilityChanger& alert = *p.alertTextScript;
  // The duration falls between frame ends: three 0.1 s frames reach 0.3 s and leave it showing,
  // and two more reach 0.5 s and hide it.
  alert.ShowAlert("Press", 0.35f, false);
  ASSERT_TRUE(alert.alertText);
  EXPECT_TRUE(alert.gameObject().activeSelf());
  EXPECT_EQ(alert.alertText->text, "Press");
  Frames(3, 0.1);  // 0.3 s
  EXPECT_TRUE(alert.gameObject().activeSelf());
  EXPECT_TRUE(alert.running);
  EXPECT_FLOAT_EQ(alert.alertText->color.w, 1.0f);  // not blinking: full alpha throughout
  Frames(2, 0.1);
  EXPECT_FALSE(alert.gameObject().activeSelf());
  EXPECT_FALSE(alert.running);

  // A new message replaces the one on show and its time starts from the call.
  alert.ShowAlert("A", 0.3f, false);
  Frames(2, 0.1);
  alert.ShowAlert("B", 0.3f, false);
  // By now 0.4 s have passed since "A", more than its 0.3 s, but only 0.2 s since "B". An alert
  // still on the first timer would already be hidden.
  Frames(2, 0.1);
  EXPECT_TRUE(alert.gameObject().activeSelf());
  EXPECT_EQ(alert.alertText->text, "B");
  Frames(3, 0.1);
  EXPECT_FALSE(alert.gameObject().activeSelf());
}

TEST_F(Panels, BlinkingAlertFadesPerFrameAndOutlastsAPause) {
  Build(0);
  AlertVisibilityChanger& alert = *p.alertTextScript;
  alert.ShowAlert("Double tap to skip", 5.0f, true);
  std::vector<float> alpha;
  // 120 frames are 2 s, well inside the 5 s duration, so the alert is still up when the samples
  // are judged.
  for (int i = 0; i < 120; ++i) {
    Frames(1);
    alpha.push_back(alert.alertText->color.w);
  }
  // Index 9 is the tenth frame: 1 - 10 * 0.02 = 0.8.
  EXPECT_NEAR(alpha[9], 0.8f, 1e-3f);  // 0.02 a frame, falling first
  const auto low = std::min_element(alpha.begin(), alpha.end());
  EXPECT_LE(*low, 0.021f);
  EXPECT_GT(alpha.back(), *low + 0.5f);  // and back up
  EXPECT_TRUE(alert.gameObject().activeSelf());

  // Paused: the time stands still, the blink goes on.
  alert.ShowAlert("Double tap to skip", 0.5f, true);
  // The scale is tiny rather than zero: 300 frames are 5 s of ticks but only 0.0005 s of scaled
  // time, so the 0.5 s alert has barely counted down.
  Time::setTimeScale(0.0001f);
  float lo = 1, hi = 0;
  for (int i = 0; i < 300; ++i) {
    Frames(1);
    lo = std::min(lo, alert.alertText->color.w);
    hi = std::max(hi, alert.alertText->color.w);
  }
  EXPECT_TRUE(alert.gameObject().activeSelf());
  EXPECT_GT(alert.time, 0.49f);
  // A swing of more than 0.9 shows that the fade steps by frame and ignores the time scale.
  EXPECT_GT(hi - lo, 0.9f);
  Time::setTimeScale(1);
  // 40 frames are about 0.67 s at normal speed, enough to use up the 0.5 s that the pause
  // preserved.
  Frames(40);
  EXPECT_FALSE(alert.gameObject().activeSelf());
}

TEST_F(Panels, BannerScrollsInHoldsThenLeavesAndHides) {
  Build(0);
  ScrollTextController& banner = *p.scrollTextScript;
  banner.ShowAlert("LEVEL 5", 1.0f);
  ASSERT_TRUE(banner.leftTextTrans && banner.rightTextTrans);
  EXPECT_TRUE(p.scrollPanelObj->activeSelf());
  EXPECT_EQ(banner.leftText->text, "LEVEL 5");
  EXPECT_EQ(banner.rightText->text, "LEVEL 5");
  // The two copies of the message start 800 units to either side and meet at 0.
  EXPECT_FLOAT_EQ(banner.leftTextTrans->localPosition().x, -800);
  EXPECT_FLOAT_EQ(banner.rightTextTrans->localPosition().x, 800);
  const float full = banner.scrollPanelInitScaleY;
  EXPECT_GT(full, 0.0f);
  Frames(54);  // 0.9 s: in place and open
  EXPECT_FLOAT_EQ(banner.leftTextTrans->localPosition().x, 0);
  EXPECT_FLOAT_EQ(banner.rightTextTrans->localPosition().x, 0);
  // At least the initial scale, not equal to it, so the panel may stand slightly taller than that
  // while open.
  EXPECT_GE(banner.scrollPanelTrans->localScale().y, full);
  EXPECT_TRUE(banner.running);
  Frames(8);  // past 1 s: leaving
  // running turns false when the hold ends, while the object stays active for the way out. The
  // copies keep their direction, so the left one is now right of centre and the right one left of
  // it.
  EXPECT_FALSE(banner.running);
  EXPECT_GT(banner.leftTextTrans->localPosition().x, 0);
  EXPECT_LT(banner.rightTextTrans->localPosition().x, 0);
  EXPECT_TRUE(p.scrollPanelObj->activeSelf());
  Frames(60);
  EXPECT_FALSE(p.scrollPanelObj->activeSelf());
  // The panel ends closed, with zero height, so the next message opens it from nothing.
  EXPECT_FLOAT_EQ(banner.scrollPanelTrans->localScale().y, 0);
}

TEST_F(Panels, BannerStandsStillWhilePausedOrWhileAnAdShows) {
  Scene& scene = Build(0);
  ScrollTextController& banner = *p.scrollTextScript;
  // The controller is only a holder of the flag here: on an inactive object it never starts.
  SceneObject* holder = scene.CreateObject("GameRoot");
  holder->SetActive(false);
  GameController* gc = holder->AddComponent<GameController>();
  banner.gameRoot = gc;

  gc->pauseForAds = true;
  banner.ShowAlert("LEVEL 5", 1.0f);
  // 60 frames would use up the whole 1 s duration if the flag did not hold the banner. Position,
  // scale and time must keep their starting values exactly.
  Frames(60);
  EXPECT_FLOAT_EQ(banner.leftTextTrans->localPosition().x, -800);
  EXPECT_FLOAT_EQ(banner.scrollPanelTrans->localScale().y, 0);
  EXPECT_FLOAT_EQ(banner.time, 1.0f);

  gc->pauseForAds = false;
  Time::setTimeScale(0.0001f);
  // Two seconds of ticks are 0.0002 s of scaled time. Unlike the flag, the time scale lets a trace
  // of movement through, so the checks allow a small margin.
  Frames(120);
  EXPECT_LT(banner.leftTextTrans->localPosition().x, -799);
  EXPECT_GT(banner.time, 0.99f);
  EXPECT_TRUE(banner.running);

  Time::setTimeScale(1);
  // 70 frames are about 1.17 s, past the nearly untouched 1 s that remains, so the banner ends its
  // hold as if never paused.
  Frames(70);
  EXPECT_FALSE(banner.running);
}

}  // namespace
}  // namespace qs
