// GameControllerStart: menu start, the level grid and its pages, the level and test-drive
// buttons, help pages and the game-services screens.
//
// Locks: the grid's grey look is taken from the stored highest finished level when the menu is
// built, but a level button tests the stored value again when it is clicked, so a reset to the
// defaults locks every level above 1 at once even though the labels keep their old look until
// the menu is loaded again.
#include "game/menus/game_controller_start.h"

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/services/build_settings.h"
#include "engine/services/game_services.h"
#include "engine/services/secure_prefs.h"
#include "engine/ui/ui_event_system.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/level_points.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/menus/game_events.h"
#include "game/menus/level_button_script.h"
#include "game/menus/text_language_changer.h"
#include "game/vehicles/common/machine_table.h"

namespace qs {

using G = GameSceneLoader;

namespace {

// The grey of a locked level's number; the template's own alpha is kept.
constexpr float kLockedGrey = 0.3f;
// The proving ground's scene (registered by the sandbox; absent in some tools and tests).
constexpr const char* kProvingGroundScene = "sandbox";

// A none reference is skipped, which lets the handlers below run with fields that were not wired.
void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

// The first object of that name below o (depth first), or null.
SceneObject* FindBelow(SceneObject* o, const std::string& name) {
  // Each child is tested before its own subtree, and that subtree before the next sibling, so the
  // first match in hierarchy order wins. The starting object itself is not tested.
  for (Transform* c : o->transform().children()) {
    if (c->gameObject().name == name) return &c->gameObject();
    if (SceneObject* d = FindBelow(&c->gameObject(), name)) return d;
  }
  return nullptr;
}

// The game-services provider, made and signed in on first need, as the level's results do.
GameServices* Services() {
  // An already active provider is kept; the local one is made only when there is none. It gets the
  // achievement ids in the order of kLevelAchievements.
  if (!GameServices::active()) {
    std::vector<std::string> ids;
    for (const LevelAchievement& a : kLevelAchievements) ids.emplace_back(a.id);
    GameServices::Use(std::make_unique<LocalGameServices>(std::move(ids), kLevelScoreLeaderboard));
  }
  return GameServices::active();
}

}  // namespace

std::string GameControllerStart::SetAsideNotice() {
  const PrefsStore* store = SecurePrefs::store();
  // No store, or a store that set nothing aside, gives an empty text. Otherwise the localised
  // sentence is used, or the English one while G::saveSetAsideName is empty.
  if (!store || store->setAsideName().empty()) return "";
  std::string text = G::saveSetAsideName.empty()
                         ? "Your saved game could not be read. It was kept as {0} and the game "
                           "started fresh."
                         : G::saveSetAsideName;
  // Only the first {0} is replaced; a text without the placeholder is returned as it stands,
  // without the file name.
  if (size_t at = text.find("{0}"); at != std::string::npos)
    text.replace(at, 3, store->setAsideName());
  return text;
}

// The player learns of it once, on the first menu after it happened; the store keeps the name
// for the whole run.
void GameControllerStart::ShowSetAsideNotice() {
  // Static, so it outlives this controller: a menu loaded again in the same run finds the same
  // name here and stays quiet, while a different name would be shown.
  static std::string shownFor;
  const PrefsStore* store = SecurePrefs::store();
  const std::string name = store ? store->setAsideName() : "";
  const bool show = !name.empty() && name != shownFor;
  if (noticeLabel) {
    // When there is nothing to tell, the label is emptied and its parent, the box around it, is
    // hidden too, so no empty frame is left on the screen.
    noticeLabel->text = show ? SetAsideNotice() : "";
    if (SceneObject* box = noticeLabel->transform().parent()
                               ? &noticeLabel->transform().parent()->gameObject()
                               : nullptr)
      box->SetActive(show);
  }
  if (show) {
    Log::Warning("told the player the save was set aside as " + name);
    shownFor = name;
  }
}

// Looks in three places: the selected language, then language 0, then the key itself. A missing or
// empty translation both lead to language 0, and a key the table does not know appears on screen
// as its own name.
std::string GameControllerStart::Word(const char* key) const {
  const std::string* s = texts.Get(key, G::selectedLanguage);
  if (!s || s->empty()) s = texts.Get(key, 0);
  return s ? *s : std::string(key);
}

// The order matters. The store is opened before InitPrefs reads it, InitPrefs writes the first-run
// values before the grid reads the highest finished level, and the language is chosen before its
// texts are copied. A level from the command line comes last, when the menu is fully set up.
void GameControllerStart::Start() {
  // At creation: the services sign in once per run; the completion only stores the flag.
  if (GameServices* s = Services(); s && s->IsAvailable() && !G::connectedToServices)
    s->SignIn([](bool ok) { G::connectedToServices = ok; });

  // The time scale is global, so a value left by an earlier scene would otherwise carry over into
  // the menu.
  Time::setTimeScale(1);
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  InitPrefs();
  BuildLevelGrid();
  FillSpeedTables();
  G::SelectSystemLanguage();
  CopyDisplayTexts();
  // The language's fonts for every text that does not name its own.
  if (size_t(G::selectedLanguage) < texts.languages().size())
    UiText::SetDefaultLanguage(texts.languages()[size_t(G::selectedLanguage)]);
  // Needs both the open store and the loaded texts: it builds each label with Word and sets the
  // cross-scene flag from the stored value.
  ShowOptions();
  Show(levelsCanvas, false);
  for (const Ref<KeyChangeColorChanger>& k : keyLabels)
    if (k) k->InitText();
  Show(settingsCanvas, false);
  Show(controlsContent, false);
  Show(btRemoteContent, false);
  if (loadingTextObj)
    if (auto* t = loadingTextObj->GetComponent<TextLanguageChanger>()) t->UpdateLanguage();
  for (const Ref<SceneObject>* p :
       {&loadingPanel, &unlockPanel, &upgradePanel, &servicesPanel, &servicesListPanel,
        &playOrTestPanel, &testPanel, &resetConfirmPanel})
    Show(*p, false);
  // 33 is one more than kLevelCount (32), so the panel opens only when the level number has moved
  // past the last level.
  Show(gameEndPanel, G::LevelNumber == 33);
  ShowSetAsideNotice();

  // A level (n > 0) clears the test machine as a level button does; the test level (-1) finds
  // it already set by the command line, as a test-drive button sets it.
  if (commandLineLevel != 0) {
    const int level = commandLineLevel;
    // Cleared before the level is requested. The field is static and survives the scene change, so
    // otherwise each return to the menu would start the same level again.
    commandLineLevel = 0;
    if (level > 0) G::testVehicle = -1;
    G::StartSceneWithLevel(kLevelSceneName, level);
  }
}

// The first update only switches the event system on and returns; key capture begins with the
// second one.
void GameControllerStart::Update() {
  if (!touchIsActive) {
    Show(eventSystemObj, true);
    touchIsActive = true;
    return;
  }
  CaptureKey();
}

// Refreshes the cross-scene lives from the store. InitPrefs calls it on both of its paths, so the
// store has to hold the wanted values before the call.
static void CopyLives() {
  G::straddleLife = StoredInt(keys::kStraddleLife);
  G::reachstackerLife = StoredInt(keys::kReachstackerLife);
  G::sideloaderLife = StoredInt(keys::kSideloaderLife);
  G::truckLife = StoredInt(keys::kTruckLife);
  G::rtgLife = StoredInt(keys::kRtgLife);
}

// Serves the normal start, the first run and the reset. OnResetDefaultsClick stores 0 under
// kFirstRun and calls this again, so the else branch is also the reset: whatever it writes is lost
// progress for an existing player. The labels at the end are refreshed on every path.
void GameControllerStart::InitPrefs() {
  if (SecurePrefs::GetInt(keys::kFirstRun) != 0) {
    CopyLives();
    // With the scene name "init" the ad card style changes over: a stored 1 becomes 0, and 0 or
    // any other value becomes 1. The first-run branch does not do this and stores 0.
    if (G::SceneName == "init")
      SecurePrefs::SetInt(keys::kAdsChoice, StoredInt(keys::kAdsChoice) == 1 ? 0 : 1);
    // While this is set, LanguageValueChanged returns before storing or reloading anything.
    // OnSettingsClick clears it, so a change reported before the settings screen is opened has no
    // effect.
    stopDropdownEvent = true;
    languageSelectorValue = StoredInt(keys::kLanguage);
    if (languageDropdown) languageDropdown->SetValueWithoutNotify(languageSelectorValue);
  } else {
    SecurePrefs::SetInt(keys::kLevelFinished, 0);
    SecurePrefs::SetInt(keys::kFirstRun, 1);
    for (const char* k : {keys::kStraddleModLevel, keys::kReachstackerModLevel,
                          keys::kSideloaderModLevel, keys::kTruckModLevel})
      SecurePrefs::SetInt(k, 1);
    SecurePrefs::SetInt(keys::kStraddleSpeed, 40);
    SecurePrefs::SetInt(keys::kReachstackerSpeed, 35);
    SecurePrefs::SetInt(keys::kSideloaderSpeed, 40);
    SecurePrefs::SetInt(keys::kTruckSpeed, 35);
    SecurePrefs::SetInt(keys::kEarnedXP, 0);
    SecurePrefs::SetInt(keys::kCoins, 100);
    for (const char* k : {keys::kStraddleLife, keys::kReachstackerLife, keys::kSideloaderLife,
                          keys::kTruckLife, keys::kRtgLife})
      SecurePrefs::SetInt(k, 100);
    SecurePrefs::SetInt(keys::kLanguage, 0);
    SecurePrefs::SetInt(keys::kAdsChoice, 0);
    SecurePrefs::SetInt(keys::kTransparent, 0);
    // Of the four options this is the one that starts as Yes; the other three are stored as 0.
    SecurePrefs::SetInt(keys::kRearSteer, 1);
    SecurePrefs::SetInt(keys::kLimitVisibility, 0);
    SecurePrefs::SetInt(keys::kCombineGas, 0);
    // Has to follow the loop that stores 100 for each life, or the working copies would keep the
    // values from before a reset.
    CopyLives();
    // 1 selects the touch scheme: the controls tab treats any value other than 0 as touch and 0 as
    // the keyboard.
    SecurePrefs::SetInt(keys::kTargeting, 1);
    SecurePrefs::SetString(keys::kBuildVersion, keys::kBuildVersionValue);
    SecurePrefs::SetString(keys::kKeycodes, keys::kDefaultKeycodes);
  }
  // The version shown is the constant of this build, not the stored string, which is written only
  // on a first run or a reset. Coins and XP are read back from the store, so after a reset the
  // labels show 100 and "0 XP" at once.
  versionText = keys::kBuildVersionValue;
  Log::Debug(SecurePrefs::GetString(keys::kKeycodes));
  coinText = std::to_string(StoredInt(keys::kCoins));
  experienceText = std::to_string(StoredInt(keys::kEarnedXP)) + " XP";
  if (versionLabel) versionLabel->text = versionText;
  if (coinLabel) coinLabel->text = coinText;
  if (experienceLabel) experienceLabel->text = experienceText;
}

void GameControllerStart::CopyDisplayTexts() {
  // The table is read only if it is not loaded yet; a later call just copies the texts of the
  // current language. A failed load is logged and the menu carries on.
  if (!texts.loaded()) {
    std::string error;
    if (!texts.Load(AssetDir() + "/lang/texts.json", &error))
      Log::Error("display texts not loaded (" + error + "); showing English");
  }
  texts.CopyToSceneLoader(G::selectedLanguage);
}

// ---- Level grid ----------------------------------------------------------------------------

void GameControllerStart::BuildLevelGrid() {
  // Emptied before the checks below, so if the screen is incomplete the paging functions find an
  // empty list and have nothing to switch.
  levelButtonList.clear();
  Scene* scene = &gameObject().scene();
  if (!levelsCanvas) return;
  SceneObject* panel = FindBelow(levelsCanvas.get(), "Panel");
  SceneObject* tmpl = scene->Find("LevelButton", true);
  if (!panel || !tmpl) {
    Log::Error("menu: the level screen has no \"Panel\" or no \"LevelButton\" template");
    return;
  }
  UiText* tmplLabel = tmpl->GetComponentInChildren<UiText>(true);
  // Taken from the template once, so that greying a number changes its colour but not its
  // transparency; 1 is used when the template has no label.
  const float alpha = tmplLabel ? tmplLabel->color.w : 1.0f;
  const int finished = StoredInt(keys::kLevelFinished);
  // The copies are appended in level order, starting at 1. ShowLevelRange takes the level number
  // from the position in the list, so this order must be kept.
  for (int n = 1; n <= kLevelCount; ++n) {
    SceneObject* copy = scene->Instantiate(*tmpl, &panel->transform());
    copy->name = "LevelButton" + std::to_string(n);
    copy->transform().setLocalScale({1, 1, 1});
    // Shows levels 1 to 12 and hides the rest, in step with levelsPage being set to 0 below.
    copy->SetActive(n <= kLevelsPerPage);
    if (auto* s = copy->GetComponent<LevelButtonScript>()) s->levelIndex = n;
    if (UiText* label = copy->GetComponentInChildren<UiText>(true)) {
      label->text = std::to_string(n);
      // The level after the highest finished one is open. With finished = 4, levels 1 to 5 keep
      // the template's colour and 6 to 32 turn grey. LevelButtonEvent uses the same limit, and the
      // two must agree.
      if (n > finished + 1) label->color = {kLockedGrey, kLockedGrey, kLockedGrey, alpha};
    }
    // The lock badge shows on the locked look only, as the grey number does.
    for (Transform* c : copy->transform().children())
      if (c->gameObject().name == "Lock") c->gameObject().SetActive(n > finished + 1);
    if (auto* b = copy->GetComponent<UiButton>()) {
      // The listener keeps its own reference to the copy and tests it at the click, so an empty
      // reference is ignored. It also holds this controller's pointer, so the controller has to
      // live as long as the listener can be called.
      Ref<SceneObject> unit = copy;
      b->onClick.AddListener([this, unit] {
        if (unit) OnLevelButtonClick(unit.get());
      });
    }
    levelButtonList.emplace_back(copy);
  }
  levelsPage = 0;
  // 32 levels at 12 to a page make three pages of 12, 12 and 8. The 3 is written out here and in
  // ShowLevelRange, so both need changing along with the level count.
  if (levelsPageText) levelsPageText->text = "1 / 3";
}

// The label is built from levelsPage, so a caller sets that field first. For the second page it is
// 1 with the range 13 to 24, and the label reads "2 / 3".
void GameControllerStart::ShowLevelRange(int first, int last) {
  for (size_t i = 0; i < levelButtonList.size(); ++i) {
    const int n = int(i) + 1;
    Show(levelButtonList[i], n >= first && n <= last);
  }
  if (levelsPageText) levelsPageText->text = std::to_string(levelsPage + 1) + " / 3";
}

// The ranges are fixed per page: 13 to 24 for page 1 and 25 to 32 for page 2. On the last page
// nothing happens; there is no wrap to the first.
void GameControllerStart::LevelsNext() {
  if (levelsPage == 0) {
    levelsPage = 1;
    ShowLevelRange(13, 24);
  } else if (levelsPage == 1) {
    levelsPage = 2;
    ShowLevelRange(25, 32);
  }
}

void GameControllerStart::LevelsPrevious() {
  if (levelsPage == 2) {
    levelsPage = 1;
    ShowLevelRange(13, 24);
  } else if (levelsPage == 1) {
    levelsPage = 0;
    ShowLevelRange(1, 12);
  }
}

void GameControllerStart::OnLevelsCancelClick() {
  // Pretending to be on page 1 makes LevelsPrevious take its step to page 0 from whichever page
  // was showing, so the level screen opens on levels 1 to 12 next time.
  levelsPage = 1;
  LevelsPrevious();
  Show(levelsCanvas, false);
}

void GameControllerStart::OnWorldButtonClick(SceneObject* unit) {
  GameEvents::WorldButtonClicked(unit);
}

void GameControllerStart::WorldButtonEvent(SceneObject*) {
  Show(levelsCanvas, true);
}

void GameControllerStart::OnLevelButtonClick(SceneObject* unit) {
  LevelButtonEvent(unit);
}

void GameControllerStart::LevelButtonEvent(SceneObject* unit) {
  const LevelButtonScript* s = unit ? unit->GetComponent<LevelButtonScript>() : nullptr;
  if (!s) return;
  const int n = s->levelIndex;
  // With 4 finished levels, level 5 passes and level 6 opens the unlock panel. With none finished,
  // level 1 can still be started.
  if (StoredInt(keys::kLevelFinished) + 1 < n) {
    Show(unlockPanel, true);
    return;
  }
  Show(levelsCanvas, false);
  Show(loadingPanel, true);
  // The test machine is a cross-scene value, so one left by an earlier test drive is cleared
  // before an ordinary level starts.
  G::testVehicle = -1;
  G::StartSceneWithLevel(kLevelSceneName, n);
}

void GameControllerStart::OnClickUnlockCancel() {
  Show(unlockPanel, false);
}

// ---- Play or test ----------------------------------------------------------------------------

void GameControllerStart::OnStartClick() {
  Show(playOrTestPanel, true);
}

void GameControllerStart::OnClickPlay() {
  Show(levelsCanvas, true);
  Show(playOrTestPanel, false);
}

void GameControllerStart::OnClickTest() {
  Show(testPanel, true);
  Show(playOrTestPanel, false);
}

void GameControllerStart::OnClickCancelPlayTestPanel() {
  Show(playOrTestPanel, false);
}

void GameControllerStart::OnClickCancelTestPanel() {
  Show(testPanel, false);
}

void GameControllerStart::StartTestDrive(int vehicleIndex) {
  Show(testPanel, false);
  Show(loadingPanel, true);
  // Set before the scene is requested, since the level number -1 says only that this is a test
  // drive and not with which machine.
  G::testVehicle = vehicleIndex;
  G::StartSceneWithLevel(kLevelSceneName, -1);
}

void GameControllerStart::OnClickTestReachstacker() {
  StartTestDrive(kReachstacker);
}
void GameControllerStart::OnClickTestRtgCrane() {
  StartTestDrive(kRtgCrane);
}
void GameControllerStart::OnClickTestPortalCrane() {
  StartTestDrive(kPortalCrane);
}
void GameControllerStart::OnClickTestShipCrane() {
  StartTestDrive(kShipCrane);
}

void GameControllerStart::OnClickProvingGround() {
  // Checked before any panel changes, so when the scene is not registered the play-or-test panel
  // stays open and no loading panel is left standing.
  if (!SceneManager::IsRegistered(kProvingGroundScene)) {
    Log::Warning("menu: this build has no proving ground");
    return;
  }
  Show(playOrTestPanel, false);
  Show(loadingPanel, true);
  SceneManager::LoadScene(kProvingGroundScene);
}

// ---- Help ------------------------------------------------------------------------------------

void GameControllerStart::ShowHelpPage() {
  const Ref<SceneObject>* pages[kHelpPages] = {&help1obj, &help2obj, &help3obj, &help4obj,
                                               &help5obj};
  // Exactly the page at helpIndex is switched on and the others off. The three functions below
  // keep the index between 0 and 4.
  for (int i = 0; i < kHelpPages; ++i) Show(*pages[i], i == helpIndex);
}

void GameControllerStart::HelpOnClick() {
  Show(helpPanelObj, true);
  helpIndex = 0;
  ShowHelpPage();
}

void GameControllerStart::HelpNext() {
  // Stops at the last page: at index 4 a further press shows the same page again. HelpPrevious
  // stops at 0 in the same way.
  if (helpIndex < kHelpPages - 1) ++helpIndex;
  ShowHelpPage();
}

void GameControllerStart::HelpPrevious() {
  if (helpIndex > 0) --helpIndex;
  ShowHelpPage();
}

void GameControllerStart::HelpClose() {
  Show(helpPanelObj, false);
}

// ---- Game services, game end, quit ----------------------------------------------------------

// The local provider's screens: one list, of the achievements with their progress, or of the
// best score of every level that has one.
void GameControllerStart::ShowServicesList(bool achievements) {
  // The cast gives null both when no provider is active and when the active one is not the local
  // kind; either case ends in the services panel below instead of a list.
  const auto* local = dynamic_cast<const LocalGameServices*>(GameServices::active());
  if (!G::connectedToServices || !local || !servicesListPanel) {
    Show(servicesPanel, true);
    return;
  }
  std::string list;
  if (achievements) {
    for (const LevelAchievement& a : kLevelAchievements) {
      const int percent = local->AchievementPercent(a.id);
      // A percentage of 100 or more is replaced by a symbol, while 40 appears as "40 %".
      list += Word("levelName") + " " + std::to_string(a.level) + "   " +
              (percent >= 100 ? "\xE2\x98\x85" : std::to_string(percent) + " %") + "\n";
    }
  } else {
    // Tests whether a score exists, not its value, so a best score of 0 would be listed while a
    // level without one is left out.
    for (int level = 1; level <= kLevelCount; ++level)
      if (std::optional<int> best = local->BestScore(level))
        list += Word("levelName") + " " + std::to_string(level) + "   " + std::to_string(*best) +
                " " + Word("pointName") + "\n";
    // Without any score the panel shows a sentence instead of an empty list.
    if (list.empty()) list = Word("noScoresYet");
  }
  if (servicesListTitle)
    servicesListTitle->text = Word(achievements ? "achievementsButton" : "leaderboardsButton");
  if (servicesListText) servicesListText->text = list;
  Show(servicesListPanel, true);
}

void GameControllerStart::OnClickAchievements() {
  ShowServicesList(true);
}

void GameControllerStart::OnClickLeaderboards() {
  ShowServicesList(false);
}

void GameControllerStart::OnClickServicesListClose() {
  Show(servicesListPanel, false);
}

void GameControllerStart::OnClickServicesCancel() {
  Show(servicesPanel, false);
}

void GameControllerStart::OnClickCloseGameEndPanel() {
  Show(gameEndPanel, false);
}

void GameControllerStart::OnClickQuitGame() {
  Application::Quit();
}

// Every reference field of the class is passed to the remapper, grouped by type because each loop
// runs over pointers of one type. A new Ref field in the header has to be added to its group here,
// or it would keep its old target.
void GameControllerStart::RemapRefs(const RefRemapper& m) {
  for (Ref<UiText>* t : {&versionLabel, &coinLabel, &experienceLabel, &noticeLabel, &levelsPageText,
                         &transparentText, &rearSteerText, &limitSteerText, &combineGasText,
                         &adsNetworkText, &vehicleText, &maxSpeedText, &upgradeSpeedText,
                         &upgradeCostText, &earnedXpText, &servicesListTitle, &servicesListText})
    m(*t);
  for (Ref<SceneObject>* o :
       {&levelsCanvas,     &settingsCanvas,   &loadingPanel,    &unlockPanel,
        &upgradePanel,     &servicesPanel,    &gameEndPanel,    &playOrTestPanel,
        &testPanel,        &helpPanelObj,     &help1obj,        &help2obj,
        &help3obj,         &help4obj,         &help5obj,        &eventSystemObj,
        &mainScreenObj,    &loadingTextObj,   &settingsContent, &controlsContent,
        &keyboardContent,  &touchInfoTextObj, &btRemoteContent, &resetConfirmPanel,
        &servicesListPanel})
    m(*o);
  // Both containers are walked by reference, so the remapper changes the stored elements and not
  // copies of them.
  for (Ref<SceneObject>& o : levelButtonList) m(o);
  for (Ref<KeyChangeColorChanger>& k : keyLabels) m(k);
  for (Ref<UiImage>* i :
       {&settingsTabFace, &controlsTabFace, &touchSchemeFace, &keyboardSchemeFace})
    m(*i);
  for (Ref<Camera>* c :
       {&sideloaderTruckOutCamera, &straddleOutCamera, &truckOutCamera, &reachOutCamera})
    m(*c);
  m(languageDropdown);
  m(upgradeScrollbar);
  m(upgradeButton);
}

}  // namespace qs
