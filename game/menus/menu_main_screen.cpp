// The title screen and its pop-ups: play or test, the test drives, the level-locked notice,
// loading, the game end, and the game-services notice and lists.
#include "engine/core/scene_object.h"
#include "engine/ui/ui_canvas.h"
#include "game/menus/game_controller_start.h"
#include "game/menus/menu_scene.h"
#include "game/menus/menu_widgets.h"

namespace qs {

using namespace menu_look;

namespace {

// A notice card: a band, one wrapped text, and an OK button that closes it.
SceneObject* NoticePanel(const MenuBuilder& b, SceneObject* canvas, const char* name,
                         const char* titleKey, const char* textKey, Vec4 band,
                         std::function<void()> onOk, const char* okName) {
  SceneObject* layer = b.Layer(canvas, name, true);
  SceneObject* card = b.Card(layer, {0, 0}, {700, 360});
  b.Band(card, titleKey, 76, band);
  b.Word(b.At(card, "Text", {0, 10}, {620, 150}), textKey, 30, kText, TextAlignH::Center, true);
  b.Button(card, okName, {0, -120}, {240, kTouchHeight}, kBlue, "okButton", 32, std::move(onOk));
  // Built hidden. The caller keeps the returned layer in a field of the controller, which is how
  // the notice can be shown later.
  layer->SetActive(false);
  return layer;
}

}  // namespace

// Widgets whose content changes while the menu runs are built with an empty text and handed to the
// controller through its fields. The click handlers hold the bare pointer m, so the controller has
// to live as long as the buttons.
void BuildMainScreen(const MenuBuilder& b, SceneObject* root, GameControllerStart* m) {
  // Everything of the title screen under one layer, which the showroom hides.
  SceneObject* canvas = b.Layer(root, "MainScreen", false);
  // The pop-ups go on the menu's canvas and not under this layer, so hiding the title screen does
  // not hide them.
  m->mainScreenObj = canvas;
  // Title and progress.
  UiRect* title = b.Rect(canvas, "Title", {0, 1}, {0, 1}, {44, -26}, {620, 110});
  // Text draws the string as it stands, while Word takes the key of a translated text; the title
  // is the same in every language.
  UiText* t = b.Text(title, "Quayside", 88, kText, TextAlignH::Left);
  // Title and subtitle stand straight on the backdrop with no card behind them, so the shadow is
  // what sets them off from bright scenery.
  t->shadowColor = {0, 0, 0, 0.5f};
  b.Word(b.Rect(canvas, "Subtitle", {0, 1}, {0, 1}, {48, -132}, {620, 44}), "menuSubtitle", 28,
         kAmber, TextAlignH::Left)
      ->shadowColor = {0, 0, 0, 0.6f};

  UiRect* coins = b.Rect(canvas, "Coins", {1, 1}, {1, 1}, {-24, -26}, {220, 66});
  // A corner radius of 33, half the height of 66, makes the ends fully round.
  MenuBuilder::Fill(coins, {0.05f, 0.08f, 0.13f, 0.8f}, 33);
  UiRect* coin = b.Rect(&coins->gameObject(), "Coin", {0, 0.5f}, {0, 0.5f}, {12, 0}, {44, 44});
  MenuBuilder::Fill(coin, kAmber, 0)->shape = UiImage::Shape::Circle;
  UiRect* coinLabel = b.Stretch(&coins->gameObject(), "Label");
  // On a stretched rect the size is relative to the parent: 220 - 84 leaves 136. Centred, that
  // would start 42 from the left edge; the shift of 26 below moves it to 68, which clears the
  // coin, whose right edge is at 12 + 44 = 56, and leaves 16 on the right.
  coinLabel->sizeDelta = {-84, -8};
  coinLabel->anchoredPosition = {26, 0};
  m->coinLabel = b.Text(coinLabel, "", 32, kText);
  // Sits left of the coins: their margin of 24, their width of 220 and a gap of 12 make the 256.
  UiRect* xp = b.Rect(canvas, "Experience", {1, 1}, {1, 1}, {-256, -26}, {250, 66});
  MenuBuilder::Fill(xp, {0.05f, 0.08f, 0.13f, 0.8f}, 33);
  UiRect* xpLabel = b.Stretch(&xp->gameObject(), "Label");
  xpLabel->sizeDelta = {-24, -8};
  m->experienceLabel = b.Text(xpLabel, "", 32, kAmber);

  // The main buttons.
  b.Button(canvas, "StartButton", {0, 70}, {460, 116}, kGreen, "startButton", 52,
           [m] { m->OnStartClick(); });
  b.Button(canvas, "UpgradeButton", {-330, -84}, {300, 92}, kPurple, "upgradesButton", 32,
           [m] { m->OnClickUpgradeButton(); });
  b.Button(canvas, "SettingsButton", {0, -84}, {300, 92}, kSlate, "settingsButton", 32,
           [m] { m->OnSettingsClick(); });
  b.Button(canvas, "HelpButton", {330, -84}, {300, 92}, kBlue, "helpButton", 32,
           [m] { m->HelpOnClick(); });

  // Services and quit along the bottom edge, the version in the corner.
  UiRect* bottom = b.Rect(canvas, "BottomRow", {0.5f, 0}, {0.5f, 0}, {0, 22}, {1280, 80});
  // At 300 wide, the two buttons cover -440 to -140 and -120 to 180 of the row, 20 apart. Lying
  // left of centre, they leave more room towards the corner of the quit button.
  b.Button(&bottom->gameObject(), "AchievementsButton", {-290, 0}, {300, kTouchHeight}, kSlate,
           "achievementsButton", 26, [m] { m->OnClickAchievements(); });
  b.Button(&bottom->gameObject(), "LeaderboardsButton", {30, 0}, {300, kTouchHeight}, kSlate,
           "leaderboardsButton", 26, [m] { m->OnClickLeaderboards(); });
#ifndef __EMSCRIPTEN__
  // A page is left by the browser's own means; the desktop game quits here.
  UiRect* quit = b.Button(canvas, "QuitButton", {0, 0}, {200, kTouchHeight}, kRed, "quitButton", 28,
                          [m] { m->OnClickQuitGame(); })
                     .button->gameObject()
                     .GetComponent<UiRect>();
  // Pins the button to the bottom right corner, so that it stays there at any screen width. Its
  // position still means its centre: half the width, 100, and a margin of 24 make the -124.
  quit->SetAnchors({1, 0}, {1, 0});
  quit->anchoredPosition = {-124, 62};
#endif
  UiRect* version = b.Rect(canvas, "Version", {0, 0}, {0, 0}, {24, 16}, {160, 36});
  m->versionLabel = b.Text(version, "", 22, kMuted, TextAlignH::Left);

  // The notice of a save that could not be read, until the next menu.
  UiRect* notice = b.Rect(canvas, "SaveNotice", {0.5f, 0}, {0.5f, 0}, {0, 112}, {1100, 86});
  MenuBuilder::Fill(notice, {0.55f, 0.12f, 0.08f, 0.92f}, 18, true);
  UiRect* noticeText = b.Stretch(&notice->gameObject(), "Text");
  noticeText->sizeDelta = {-32, -8};
  m->noticeLabel = b.Text(noticeText, "", 26, kText, TextAlignH::Center, true);
  // The controller is given the label and not this box, so showing a notice also takes switching
  // on the box around the label.
  notice->gameObject().SetActive(false);
}

// Each pop-up is a layer of its own, stored in a controller field and switched off once built; the
// controller's handlers open and close them.
void BuildMenuPopups(const MenuBuilder& b, SceneObject* canvas, GameControllerStart* m) {
  // Play or test.
  {
    SceneObject* layer = b.Layer(canvas, "PlayOrTestPanel", true);
    SceneObject* card = b.Card(layer, {0, 0}, {960, 400});
    b.Band(card, "playOrTestTitle", 76, kGreen);
    b.CloseButton(card, "PlayOrTestClose", [m] { m->OnClickCancelPlayTestPanel(); });
    b.Button(card, "PlayButton", {-310, -20}, {280, 150}, kGreen, "playButton", 36,
             [m] { m->OnClickPlay(); });
    b.Button(card, "TestButton", {0, -20}, {280, 150}, kBlue, "testDriveButton", 36,
             [m] { m->OnClickTest(); });
    b.Button(card, "SandboxButton", {310, -20}, {280, 150}, kSlate, "provingGroundButton", 36,
             [m] { m->OnClickProvingGround(); });
    b.Word(b.At(card, "Hint", {0, -150}, {880, 40}), "playOrTestHint", 24, kMuted);
    m->playOrTestPanel = layer;
    layer->SetActive(false);
  }

  // Test drives: four machines.
  {
    SceneObject* layer = b.Layer(canvas, "TestPanel", true);
    SceneObject* card = b.Card(layer, {0, 0}, {900, 440});
    b.Band(card, "testDriveTitle", 76, kBlue);
    b.CloseButton(card, "TestPanelClose", [m] { m->OnClickCancelTestPanel(); });
    // The buttons differ just in these values, so a further machine takes a row with a free
    // position and a handler of its own.
    struct Row {
      const char* name;
      const char* key;
      Vec2 pos;
      void (GameControllerStart::*handler)();
    } rows[] = {
        {"TestReachstackerButton",
         "machineReachstacker",
         {-205, 40},
         &GameControllerStart::OnClickTestReachstacker},
        {"TestRtgCraneButton",
         "machineRtgCrane",
         {205, 40},
         &GameControllerStart::OnClickTestRtgCrane},
        {"TestPortalCraneButton",
         "machinePortalCrane",
         {-205, -100},
         &GameControllerStart::OnClickTestPortalCrane},
        {"TestShipCraneButton",
         "machineShipCrane",
         {205, -100},
         &GameControllerStart::OnClickTestShipCrane},
    };
    // The handler is copied into the lambda because rows is a local array: it is gone by the time
    // a button is clicked, and a captured reference to r would dangle.
    for (const Row& r : rows)
      b.Button(card, r.name, r.pos, {390, 116}, kSlate, r.key, 32,
               [m, h = r.handler] { (m->*h)(); });
    m->testPanel = layer;
    layer->SetActive(false);
  }

  m->unlockPanel = NoticePanel(
      b, canvas, "UnlockPanel", "levelLockedTitle", "levelLockedText", kRed,
      [m] { m->OnClickUnlockCancel(); }, "UnlockOkButton");
  m->gameEndPanel = NoticePanel(
      b, canvas, "GameEndPanel", "gameEndTitle", "gameEndText", kGreen,
      [m] { m->OnClickCloseGameEndPanel(); }, "GameEndOkButton");
  m->servicesPanel = NoticePanel(
      b, canvas, "ServicesPanel", "servicesTitle", "servicesUnavailable", kSlate,
      [m] { m->OnClickServicesCancel(); }, "ServicesOkButton");

  // The local achievements and best scores.
  {
    SceneObject* layer = b.Layer(canvas, "ServicesListPanel", true);
    SceneObject* card = b.Card(layer, {0, 0}, {760, 600});
    // Achievements and best scores share this panel, so the controller keeps the heading as well
    // as the text; the key given here is just the heading it is built with.
    m->servicesListTitle = b.Band(card, "achievementsButton", 76, kPurple);
    b.CloseButton(card, "ServicesListClose", [m] { m->OnClickServicesListClose(); });
    UiRect* list = b.Rect(card, "List", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -40}, {680, 480});
    m->servicesListText = b.Text(list, "", 30, kText, TextAlignH::Center, true);
    // Keeps the first line under the heading however many lines the list has.
    m->servicesListText->alignV = TextAlignV::Top;
    m->servicesListPanel = layer;
    layer->SetActive(false);
  }

  // Loading: the last thing seen before the level scene replaces the menu.
  {
    // Last on the canvas, so it draws over the other pop-ups. It has no close button: the change
    // of scene ends it.
    SceneObject* layer = b.Layer(canvas, "LoadingPanel", true);
    UiRect* r = b.At(layer, "LoadingText", {0, 0}, {900, 120});
    b.Word(r, "loadingText", 56, kText);
    // Kept apart from the panel, so that the text can be switched without its layer.
    m->loadingTextObj = &r->gameObject();
    m->loadingPanel = layer;
    layer->SetActive(false);
  }
}

}  // namespace qs
