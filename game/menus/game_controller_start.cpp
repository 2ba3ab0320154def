#include "game/menus/game_controller_start.h"

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"

namespace qs {

using G = GameSceneLoader;

std::string GameControllerStart::SetAsideNotice() {
  const PrefsStore* store = SecurePrefs::store();
  if (!store || store->setAsideName().empty()) return "";
  std::string text = G::saveSetAsideName.empty()
                         ? "Your saved game could not be read. It was kept as {0} and the game "
                           "started fresh."
                         : G::saveSetAsideName;
  if (size_t at = text.find("{0}"); at != std::string::npos)
    text.replace(at, 3, store->setAsideName());
  return text;
}

// The player learns of it once, on the first menu after it happened; the store keeps the name
// for the whole run.
void GameControllerStart::ShowSetAsideNotice() {
  static std::string shownFor;
  const PrefsStore* store = SecurePrefs::store();
  const std::string name = store ? store->setAsideName() : "";
  const bool show = !name.empty() && name != shownFor;
  if (noticeLabel) {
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

void GameControllerStart::Start() {
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  InitPrefs();
  G::SelectSystemLanguage();
  CopyDisplayTexts();
  G::transparent = StoredInt(keys::kTransparent) == 1;
  G::rearSteer = StoredInt(keys::kRearSteer) == 1;
  G::limitVisibility = StoredInt(keys::kLimitVisibility) == 1;
  G::combineGas = StoredInt(keys::kCombineGas) == 1;
  ShowSetAsideNotice();
  // A level (n > 0) clears the test machine as a level button does; the test level (-1) finds
  // it already set by the command line, as a test-drive button sets it.
  if (commandLineLevel != 0) {
    const int level = commandLineLevel;
    commandLineLevel = 0;
    if (level > 0) G::testVehicle = -1;
    G::StartSceneWithLevel(kLevelSceneName, level);
  }
}

static void CopyLives() {
  G::straddleLife = StoredInt(keys::kStraddleLife);
  G::reachstackerLife = StoredInt(keys::kReachstackerLife);
  G::sideloaderLife = StoredInt(keys::kSideloaderLife);
  G::truckLife = StoredInt(keys::kTruckLife);
  G::rtgLife = StoredInt(keys::kRtgLife);
}

void GameControllerStart::InitPrefs() {
  if (SecurePrefs::GetInt(keys::kFirstRun) != 0) {
    CopyLives();
    if (G::SceneName == "init")
      SecurePrefs::SetInt(keys::kAdsChoice, StoredInt(keys::kAdsChoice) == 1 ? 0 : 1);
    stopDropdownEvent = true;
    languageSelectorValue = StoredInt(keys::kLanguage);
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
    SecurePrefs::SetInt(keys::kRearSteer, 1);
    SecurePrefs::SetInt(keys::kLimitVisibility, 0);
    SecurePrefs::SetInt(keys::kCombineGas, 0);
    CopyLives();
    SecurePrefs::SetInt(keys::kTargeting, 1);
    SecurePrefs::SetString(keys::kBuildVersion, keys::kBuildVersionValue);
    SecurePrefs::SetString(keys::kKeycodes, keys::kDefaultKeycodes);
  }
  versionText = keys::kBuildVersionValue;
  Log::Debug(SecurePrefs::GetString(keys::kKeycodes));
  coinText = std::to_string(StoredInt(keys::kCoins));
  experienceText = std::to_string(StoredInt(keys::kEarnedXP)) + " XP";
  if (versionLabel) versionLabel->text = versionText;
  if (coinLabel) coinLabel->text = coinText;
  if (experienceLabel) experienceLabel->text = experienceText;
}

void GameControllerStart::CopyDisplayTexts() {
  if (!texts.loaded()) {
    std::string error;
    if (!texts.Load(AssetDir() + "/lang/texts.json", &error))
      Log::Error("display texts not loaded (" + error + "); showing English");
  }
  texts.CopyToSceneLoader(G::selectedLanguage);
}

}  // namespace qs
