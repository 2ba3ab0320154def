// The menu scene's controller: opens the store and writes the first-run defaults, picks the
// language and copies its texts, builds the level grid from the highest finished level, and
// serves every button of the menu: play or test, the level pages, the test drives, help, the
// game-services screens, the settings with the key assignment (game_controller_settings.cpp) and
// the upgrade showroom (game_controller_upgrade.cpp).
//
// The scene builder (menu_scene.cpp) wires the fields below; any of them may be none, as in
// the tests that start a bare controller, and every handler then skips what is missing.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_scrollbar.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/input/key_names.h"
#include "game/menus/key_change_color_changer.h"

namespace qs {

// Showroom numbering (local to the showroom): 0 sideloader, 1 straddle, 2 truck, 3 reachstacker.
inline constexpr int kShowroomMachines = 4;
inline constexpr int kLevelCount = 32;
inline constexpr int kLevelsPerPage = 12;
inline constexpr int kHelpPages = 5;

class GameControllerStart : public ComponentT<GameControllerStart> {
 public:
  // Runs before every other component of the menu, so that the language is chosen before the
  // first localised text asks for it.
  int executionPriority() const override { return -100; }
  void Start() override;
  void Update() override;

  // First-run defaults, working copies of the lives, and the menu texts.
  void InitPrefs();
  // Copies the selected language's entry of every display text into the cross-scene record.
  void CopyDisplayTexts();
  void ShowSetAsideNotice();
  // The entry of a texts-table key in the selected language (English when it has none).
  std::string Word(const char* key) const;

  // ---- Main menu and level selection ----
  void OnStartClick();
  void OnClickPlay();
  void OnClickTest();
  void OnClickCancelPlayTestPanel();
  void OnClickCancelTestPanel();
  void OnClickTestReachstacker();
  void OnClickTestRtgCrane();
  void OnClickTestPortalCrane();
  void OnClickTestShipCrane();
  // The proving ground (a free test area without levels), from the play-or-test panel.
  void OnClickProvingGround();
  void WorldButtonEvent(SceneObject* unit);
  void OnWorldButtonClick(SceneObject* unit);
  void OnLevelButtonClick(SceneObject* unit);
  void LevelButtonEvent(SceneObject* unit);
  void LevelsNext();
  void LevelsPrevious();
  void OnLevelsCancelClick();
  void OnClickUnlockCancel();
  void HelpOnClick();
  void HelpNext();
  void HelpPrevious();
  void HelpClose();
  void OnClickAchievements();
  void OnClickLeaderboards();
  void OnClickServicesCancel();
  void OnClickServicesListClose();
  void OnClickCloseGameEndPanel();
  void OnClickQuitGame();

  // ---- Settings and key assignment ----
  void OnSettingsClick();
  // Switches the stored "AdsChoice" (the style of the ad cards) and shows the new one.
  void OnAdsChoiceClick();
  void OnSettingsExitClick();
  void OnSettingsPanelButtonClick();
  void OnControlsPanelButtonClick();
  void OnTouchButtonClick();
  void OnVrBtButtonClick();
  void OnTransparentButtonClick();
  void OnRearSteerButtonClick();
  void OnLimitVisibilityButtonClick();
  void OnCombineGasButtonClick();
  void LanguageValueChanged(int languageChoice);
  // Asks first: the reset clears all progress, so its button opens a Yes/No dialog.
  void OnResetDefaultsAskClick();
  void OnResetDefaultsCancelClick();
  void OnResetDefaultsClick();
  void OnClickAxis1L();
  void OnClickAxis1R();
  void OnClickAxis2L();
  void OnClickAxis2R();
  void OnClickAxis3L();
  void OnClickAxis3R();
  void OnClickAxis4L();
  void OnClickAxis4R();
  void OnClickC();
  void OnClickV();
  void OnClickT();
  // Start (or stop) waiting for a key at one position of the key list (0 W ... 10 T).
  void OnClickKey(int position);
  // Options at menu start: labels, and the cross-scene flags from the store.
  void ShowOptions();
  // Puts the stored key list on the eleven key labels.
  void ShowKeyLabels();
  // The key capture, run every frame after the first.
  void CaptureKey();

  // ---- Upgrade showroom ----
  void OnClickUpgradeButton();
  void NextVehicle();
  void PreviousVehicle();
  void OnClickUpgradeVehicleButton();
  void OnClickCloseUpgradePanel();
  void ChangeCamera();
  void FillSpeedTables();

  // ---- What the menu shows (labels wired by the scene builder; may be none) ----
  std::string versionText;
  std::string coinText;
  std::string experienceText;
  Ref<UiText> versionLabel, coinLabel, experienceLabel;
  // Shown when this run found the save unreadable and set it aside (once per set-aside file).
  Ref<UiText> noticeLabel;
  int languageSelectorValue = 0;
  bool stopDropdownEvent = false;

  // The per-language text lists (the texts table: one entry per language index for each key).
  DisplayTexts texts;

  // ---- Screens and pop-ups ----
  Ref<SceneObject> levelsCanvas, settingsCanvas, loadingPanel, unlockPanel, upgradePanel,
      servicesPanel, gameEndPanel, playOrTestPanel, testPanel;
  std::vector<Ref<SceneObject>> levelButtonList;  // index = level number - 1
  int levelsPage = 0;
  Ref<UiText> levelsPageText;  // "1 / 3"
  Ref<SceneObject> helpPanelObj, help1obj, help2obj, help3obj, help4obj, help5obj;
  int helpIndex = 0;
  Ref<SceneObject> eventSystemObj;
  // The title screen's buttons and labels, hidden while the showroom shows its machines.
  Ref<SceneObject> mainScreenObj;
  bool touchIsActive = false;
  // Texts refreshed once at menu start besides the ones that follow the language by themselves.
  Ref<SceneObject> loadingTextObj;
  // The local game-services screen: a title and one list.
  Ref<SceneObject> servicesListPanel;
  Ref<UiText> servicesListTitle, servicesListText;

  // ---- Settings ----
  Ref<SceneObject> settingsContent, controlsContent, keyboardContent, touchInfoTextObj,
      btRemoteContent, resetConfirmPanel;
  // Tabs and scheme buttons light up to show which one is on.
  Ref<UiImage> settingsTabFace, controlsTabFace, touchSchemeFace, keyboardSchemeFace;
  // The eleven key labels, by position of the stored list: W S A D Z X Q E C V T.
  std::array<Ref<KeyChangeColorChanger>, kKeyListSize> keyLabels;
  int modifiedAxis = -1;
  Ref<UiText> transparentText, rearSteerText, limitSteerText, combineGasText;
  Ref<UiText> adsNetworkText;
  Ref<UiDropdown> languageDropdown;

  // ---- Showroom ----
  int selectedVehicle = 0;
  int modLevel = 1;
  int upgradeCost = 0;
  std::array<int, 4> sideloaderSpeeds{}, straddleSpeeds{}, truckSpeeds{}, reachstackerSpeeds{};
  Ref<Camera> sideloaderTruckOutCamera, straddleOutCamera, truckOutCamera, reachOutCamera;
  Ref<UiText> vehicleText, maxSpeedText, upgradeSpeedText, upgradeCostText, earnedXpText;
  Ref<UiScrollbar> upgradeScrollbar;
  Ref<UiButton> upgradeButton;

  void RemapRefs(const RefRemapper& m) override;

  // The notice text for a set-aside save, in the current language; empty when there is none.
  static std::string SetAsideNotice();

  // A level asked for on the command line: started as soon as the menu has started.
  static inline int commandLineLevel = 0;

 private:
  void BuildLevelGrid();
  void ShowLevelRange(int first, int last);  // shows levels first..last (1-based), hides others
  void StartTestDrive(int vehicleIndex);
  void ShowHelpPage();
  void ShowServicesList(bool achievements);
  void ShowSchemeContent(bool touch);
  void ToggleOption(const char* key, const char* nameKey, const Ref<UiText>& label, bool* flag);
  // The showroom's speed table and stored keys of a machine on show.
  const std::array<int, 4>& SpeedsOf(int vehicle) const;
};

}  // namespace qs
