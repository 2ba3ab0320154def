// GameControllerStart: the settings screen (four options, language, ads label, reset to the
// defaults), the control scheme and the key assignment.
//
// Every choice is written to the store the moment it is made; the options also go to their
// cross-scene flags, which the level scene reads at its start. A language change stores the
// selector's position and reloads the menu, whose start applies it to every text. The key
// capture takes the first key of the stored vocabulary that went down in a frame; any other
// key (return, escape, the keys the level keeps for itself) or a pointer press ends the wait and
// leaves the list unchanged. A key may be given to two positions: the level then answers both
// from the earlier virtual key, and the labels mark such a pair so the player sees it.
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/hud/ad_cards.h"
#include "game/menus/game_controller_start.h"

namespace qs {

using G = GameSceneLoader;

namespace {

// The ads label: "Ads : " and the name of the card style "AdsChoice" picks (game/hud/ad_cards).
std::string AdsLabel() {
  return "Ads : " + std::string(AdCardStyleName(StoredInt(keys::kAdsChoice) == 1 ? 1 : 0));
}

// Look of a scheme or tab button that is on, and of one that is off.
const Vec4 kChosenFace{0.22f, 0.52f, 0.94f, 1};
const Vec4 kOtherFace{0.24f, 0.29f, 0.38f, 1};
// Key labels at rest: cyan, or green for a key that two positions share. Both keep red at 0,
// the blink's channel.
const Vec4 kKeyColor{0, 0.86f, 1, 1};
const Vec4 kSharedKeyColor{0, 1, 0.3f, 1};

void Show(const Ref<SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream ss(text);
  for (std::string name; std::getline(ss, name, ';');) out.push_back(name);
  if (!text.empty() && text.back() == ';') out.emplace_back();
  return out;
}

// The stored list as eleven names; a short or damaged list is filled from the defaults, as the
// level reads it, so the screen shows what the level will use.
std::vector<std::string> StoredKeyNames() {
  std::vector<std::string> names = SplitList(SecurePrefs::GetString(keys::kKeycodes));
  names.resize(kKeyListSize);
  for (int i = 0; i < kKeyListSize; ++i)
    if (GetKeyCode(names[size_t(i)]) == 0)
      names[size_t(i)] = std::string(kKeyListDefaults[size_t(i)]);
  return names;
}

}  // namespace

// ---- Options -------------------------------------------------------------------------------

struct OptionRow {
  const char* key;
  const char* nameKey;
  Ref<UiText> GameControllerStart::*label;
  bool* flag;
};

static const OptionRow kOptionRows[] = {
    {keys::kTransparent, "transparentName", &GameControllerStart::transparentText, &G::transparent},
    {keys::kRearSteer, "rearSteerName", &GameControllerStart::rearSteerText, &G::rearSteer},
    {keys::kLimitVisibility, "limitVisibilityName", &GameControllerStart::limitSteerText,
     &G::limitVisibility},
    {keys::kCombineGas, "combineGasName", &GameControllerStart::combineGasText, &G::combineGas},
};

void GameControllerStart::ShowOptions() {
  for (const OptionRow& o : kOptionRows) {
    const bool on = StoredInt(o.key) == 1;
    if (const Ref<UiText>& label = this->*o.label)
      label->text = Word(o.nameKey) + (on ? " : Yes" : " : No");
    *o.flag = on;
  }
}

void GameControllerStart::ToggleOption(const char* key, const char* nameKey,
                                       const Ref<UiText>& label, bool* flag) {
  const bool wasOn = StoredInt(key) == 1;
  if (label) label->text = Word(nameKey) + (wasOn ? " : No" : " : Yes");
  SecurePrefs::SetInt(key, wasOn ? 0 : 1);
  *flag = !wasOn;
}

void GameControllerStart::OnTransparentButtonClick() {
  ToggleOption(keys::kTransparent, "transparentName", transparentText, &G::transparent);
}
void GameControllerStart::OnRearSteerButtonClick() {
  ToggleOption(keys::kRearSteer, "rearSteerName", rearSteerText, &G::rearSteer);
}
void GameControllerStart::OnLimitVisibilityButtonClick() {
  ToggleOption(keys::kLimitVisibility, "limitVisibilityName", limitSteerText, &G::limitVisibility);
}
void GameControllerStart::OnCombineGasButtonClick() {
  ToggleOption(keys::kCombineGas, "combineGasName", combineGasText, &G::combineGas);
}

// ---- The screen and its tabs ---------------------------------------------------------------

void GameControllerStart::OnSettingsClick() {
  Show(settingsCanvas, true);
  Show(settingsContent, true);
  Show(controlsContent, false);
  Show(touchInfoTextObj, false);
  if (settingsTabFace) settingsTabFace->color = kChosenFace;
  if (controlsTabFace) controlsTabFace->color = kOtherFace;
  stopDropdownEvent = false;
  ShowKeyLabels();
  if (adsNetworkText) adsNetworkText->text = AdsLabel();
}

void GameControllerStart::OnAdsChoiceClick() {
  SecurePrefs::SetInt(keys::kAdsChoice, StoredInt(keys::kAdsChoice) == 1 ? 0 : 1);
  if (adsNetworkText) adsNetworkText->text = AdsLabel();
}

void GameControllerStart::OnSettingsExitClick() {
  // A key still waiting is let go, so no later key press reassigns it unseen.
  if (modifiedAxis >= 0 && keyLabels[size_t(modifiedAxis)])
    keyLabels[size_t(modifiedAxis)]->blinkEnabled = false;
  modifiedAxis = -1;
  Show(settingsCanvas, false);
  Show(touchInfoTextObj, false);
  Show(resetConfirmPanel, false);
}

void GameControllerStart::OnSettingsPanelButtonClick() {
  Show(settingsContent, true);
  Show(controlsContent, false);
  Show(touchInfoTextObj, false);
  if (settingsTabFace) settingsTabFace->color = kChosenFace;
  if (controlsTabFace) controlsTabFace->color = kOtherFace;
}

void GameControllerStart::ShowSchemeContent(bool touch) {
  Show(keyboardContent, !touch);
  Show(touchInfoTextObj, touch);
  if (touchSchemeFace) touchSchemeFace->color = touch ? kChosenFace : kOtherFace;
  if (keyboardSchemeFace) keyboardSchemeFace->color = touch ? kOtherFace : kChosenFace;
}

void GameControllerStart::OnControlsPanelButtonClick() {
  Show(settingsContent, false);
  Show(controlsContent, true);
  if (settingsTabFace) settingsTabFace->color = kOtherFace;
  if (controlsTabFace) controlsTabFace->color = kChosenFace;
  ShowSchemeContent(SecurePrefs::GetInt(keys::kTargeting) != 0);
}

void GameControllerStart::OnTouchButtonClick() {
  SecurePrefs::SetInt(keys::kTargeting, 1);
  ShowSchemeContent(true);
}

void GameControllerStart::OnVrBtButtonClick() {
  SecurePrefs::SetInt(keys::kTargeting, 0);
  ShowSchemeContent(false);
}

// ---- Language --------------------------------------------------------------------------------

void GameControllerStart::LanguageValueChanged(int languageChoice) {
  Log::Debug("languageChoice :" + std::to_string(languageChoice));
  if (stopDropdownEvent) return;
  SecurePrefs::SetInt(keys::kLanguage, languageChoice);
  SceneManager::LoadScene(kMenuSceneName);
}

// ---- Reset to defaults ---------------------------------------------------------------------

void GameControllerStart::OnResetDefaultsAskClick() {
  Show(resetConfirmPanel, true);
}

void GameControllerStart::OnResetDefaultsCancelClick() {
  Show(resetConfirmPanel, false);
}

void GameControllerStart::OnResetDefaultsClick() {
  SecurePrefs::SetInt(keys::kFirstRun, 0);
  InitPrefs();
  Show(resetConfirmPanel, false);
  Log::Debug("settings reset to their defaults: progress, coins, upgrades and keys cleared");
}

// ---- Key assignment --------------------------------------------------------------------------

void GameControllerStart::ShowKeyLabels() {
  const std::vector<std::string> names = StoredKeyNames();
  for (int i = 0; i < kKeyListSize; ++i) {
    const Ref<KeyChangeColorChanger>& k = keyLabels[size_t(i)];
    if (!k || !k->keyText) continue;
    k->keyText->text = names[size_t(i)];
    bool shared = false;
    for (int j = 0; j < kKeyListSize; ++j) shared |= j != i && names[size_t(j)] == names[size_t(i)];
    // The resting colour is the remembered one; the red channel is the blink's own.
    const Vec4 rest = shared ? kSharedKeyColor : kKeyColor;
    k->textColor = {k->textColor.x, rest.y, rest.z, rest.w};
  }
}

void GameControllerStart::OnClickKey(int position) {
  if (position < 0 || position >= kKeyListSize) return;
  if (const Ref<KeyChangeColorChanger>& k = keyLabels[size_t(position)])
    k->blinkEnabled = !k->blinkEnabled;
  modifiedAxis = position;
}

void GameControllerStart::OnClickAxis1L() {
  OnClickKey(0);
}
void GameControllerStart::OnClickAxis1R() {
  OnClickKey(1);
}
void GameControllerStart::OnClickAxis2L() {
  OnClickKey(2);
}
void GameControllerStart::OnClickAxis2R() {
  OnClickKey(3);
}
void GameControllerStart::OnClickAxis3L() {
  OnClickKey(4);
}
void GameControllerStart::OnClickAxis3R() {
  OnClickKey(5);
}
void GameControllerStart::OnClickAxis4L() {
  OnClickKey(6);
}
void GameControllerStart::OnClickAxis4R() {
  OnClickKey(7);
}
void GameControllerStart::OnClickC() {
  OnClickKey(8);
}
void GameControllerStart::OnClickV() {
  OnClickKey(9);
}
void GameControllerStart::OnClickT() {
  OnClickKey(10);
}

void GameControllerStart::CaptureKey() {
  if (modifiedAxis < 0 || modifiedAxis >= kKeyListSize || !Input::anyKeyDown()) return;
  const char* name = nullptr;
  for (const KeyNameEntry& e : kKeyNameTable)
    if (Input::GetKeyDown(e.identifier)) {
      name = e.name.data();
      break;
    }
  const Ref<KeyChangeColorChanger>& label = keyLabels[size_t(modifiedAxis)];
  if (label) label->blinkEnabled = false;
  if (name) {
    std::vector<std::string> names = SplitList(SecurePrefs::GetString(keys::kKeycodes));
    // A list that holds fewer than eleven names is first filled from the defaults, so the
    // rebuilt list always has all eleven.
    if (names.size() < size_t(kKeyListSize)) {
      const std::vector<std::string> mended = StoredKeyNames();
      for (size_t i = names.size(); i < size_t(kKeyListSize); ++i) names.push_back(mended[i]);
    }
    names[size_t(modifiedAxis)] = name;
    std::string list;
    for (int i = 0; i < kKeyListSize; ++i) list += (i ? ";" : "") + names[size_t(i)];
    SecurePrefs::SetString(keys::kKeycodes, list);
    Log::Debug(list);
    ShowKeyLabels();
  }
  modifiedAxis = -1;
}

}  // namespace qs
