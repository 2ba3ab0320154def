/*
 * Sets and looks up the process-wide values that scenes read after a change: the scene and level
 * to start, the language index and the display texts. One table ties each text name to its static
 * string, and the lookup, the name list and the reset work from it. The strings' starting values
 * are copied during static initialisation, and the reset relies on that copy keeping the table's
 * order.
 */
#include "game/flow/game_scene_loader.h"

#include <utility>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/scene_manager.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"

namespace qs {
namespace {

using G = GameSceneLoader;

// The name is the lookup key and need not match the field: "testDriveButton" leads to
// testDriveName. A text left out here can't be found by name and isn't reset.
const std::vector<std::pair<const char*, std::string*>>& TextTable() {
  // A function-local static, because kInitialTexts already calls this during static
  // initialisation; the table is built on that first call.
  static const std::vector<std::pair<const char*, std::string*>> t = {
      {"timeName", &G::timeName},
      {"distanceName", &G::distanceName},
      {"angleName", &G::angleName},
      {"containerName", &G::containerName},
      {"allowedName", &G::allowedName},
      {"loadTruckName", &G::loadTruckName},
      {"unloadTruckName", &G::unloadTruckName},
      {"skipName", &G::skipName},
      {"shareName", &G::shareName},
      {"waitLoadingName", &G::waitLoadingName},
      {"levelName", &G::levelName},
      {"testDriveButton", &G::testDriveName},
      {"lifeName", &G::lifeName},
      {"dropContainerName", &G::dropContainerName},
      {"putContainerName", &G::putContainerName},
      {"stopTruckName", &G::stopTruckName},
      {"transparentName", &G::transparentName},
      {"rearSteerName", &G::rearSteerName},
      {"limitVisibilityName", &G::limitVisibilityName},
      {"combineGasName", &G::combineGasName},
      {"pointName", &G::pointName},
      {"levelEndSkipWatchName", &G::levelEndSkipWatchName},
      {"damagedInfoName", &G::damagedInfoName},
      {"watchName", &G::watchName},
      {"repairName", &G::repairName},
      {"pressName", &G::pressName},
      {"spreaderHelpName", &G::spreaderHelpName},
      {"saveSetAsideName", &G::saveSetAsideName},
  };
  return t;
}

std::vector<std::string> InitialTexts() {
  std::vector<std::string> v;
  for (auto& [name, field] : TextTable()) v.push_back(*field);
  return v;
}

// Captured before main runs, so ResetForTests can restore what the process started with.
const std::vector<std::string> kInitialTexts = InitialTexts();

}  // namespace

void GameSceneLoader::StartSceneWithLevel(const std::string& sceneName, int level) {
  // Both fields are set before the load is requested, so whatever the load runs reads the new
  // values.
  SceneName = sceneName;
  LevelNumber = level;
  SceneManager::LoadScene(SceneName);
}

int GameSceneLoader::LanguageIndexForDevice(const std::string& code) {
  // Codes must match exactly. Several may share an index: "es" and "ca" both give 3.
  static const std::vector<std::pair<const char*, int>> table = {
      {"en", 0}, {"fr", 1}, {"de", 2}, {"es", 3}, {"ca", 3}, {"it", 4},  {"ru", 5},
      {"uk", 5}, {"zh", 6}, {"ko", 7}, {"th", 8}, {"ja", 9}, {"tr", 10}, {"pt", 11},
  };
  for (auto& [c, index] : table)
    if (code == c) return index;
  return 0;
}

void GameSceneLoader::SelectSystemLanguage() {
  selectedLanguage = 0;
  const int v = StoredInt(keys::kLanguage);
  Log::Debug("savedLanguage :" + std::to_string(v));
  // The stored value is one above the index, leaving 0 for no choice: 1 selects index 0, 12
  // selects index 11.
  if (v != 0) {
    // In range by StoredInt: a forged value is read as "follow the device".
    selectedLanguage = v - 1;
    return;
  }
  selectedLanguage = LanguageIndexForDevice(Application::systemLanguage());
}

// The pointer is to the live static string, so writing through it changes the text for every
// reader.
std::string* GameSceneLoader::DisplayText(std::string_view field) {
  for (auto& [name, ptr] : TextTable())
    if (field == name) return ptr;
  return nullptr;
}

const std::vector<std::string>& GameSceneLoader::DisplayTextFields() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (auto& [name, ptr] : TextTable()) n.push_back(name);
    return n;
  }();
  return names;
}

void GameSceneLoader::ResetForTests() {
  SceneName = "init";
  LevelNumber = -1;
  testVehicle = -1;
  selectedLanguage = 0;
  // Entry i of the copy belongs to row i of the table.
  for (size_t i = 0; i < TextTable().size(); ++i) *TextTable()[i].second = kInitialTexts[i];
  // These numbers and flags repeat the header's initialisers, so a default changed there must be
  // changed here too.
  straddleLife = 60;
  rtgLife = 50;
  reachstackerLife = 80;
  sideloaderLife = 90;
  truckLife = 50;
  connectedToServices = false;
  transparent = false;
  rearSteer = true;
  limitVisibility = true;
  combineGas = false;
  adsLoaded = false;
}

}  // namespace qs
