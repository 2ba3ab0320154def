// The cross-scene record: process-wide state carried between the menu scene and the level scene.
// It lives as long as the process and is never saved; the stored keys are the lasting copy.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qs {

inline constexpr const char* kMenuSceneName = "showcaseCameraScene";
inline constexpr const char* kLevelSceneName = "1stScene";
inline constexpr int kLanguageCount = 12;

struct GameSceneLoader {
  static inline std::string SceneName = "init";
  static inline int LevelNumber = -1;
  static inline int testVehicle = -1;
  static inline int selectedLanguage = 0;

  // The 26 display texts of the selected language (English until the menu first starts).
  static inline std::string timeName = "Time";
  static inline std::string distanceName = "Distance";
  static inline std::string angleName = "Angle";
  static inline std::string containerName = "Container";
  static inline std::string allowedName = "";
  static inline std::string loadTruckName = "";
  static inline std::string unloadTruckName = "";
  static inline std::string skipName = "";
  static inline std::string shareName = "";
  static inline std::string waitLoadingName = "WAIT FOR LOADING";
  static inline std::string levelName = "LEVEL";
  static inline std::string testDriveName = "Test drive";
  static inline std::string lifeName = "Life";
  static inline std::string dropContainerName = "Drop the container here";
  static inline std::string putContainerName = "Put the container here";
  static inline std::string stopTruckName = "Stop the truck here";
  static inline std::string transparentName = "Transparent Controllers";
  static inline std::string rearSteerName = "Rear Steering";
  static inline std::string limitVisibilityName = "Limit Visibility";
  static inline std::string combineGasName = "Combine Gas&Steering";
  static inline std::string pointName = "Points";
  static inline std::string levelEndSkipWatchName =
      "You can skip level with coins. \nWatch video if you don't have coins.";
  static inline std::string damagedInfoName =
      "is Damaged. \nUse coins to repair or watch video if you don't have coins.";
  static inline std::string watchName = "Watch";
  static inline std::string repairName = "Repair";
  static inline std::string pressName = "Press";
  static inline std::string spreaderHelpName = "";
  // The menu's notice of a save that could not be read; {0} stands for the kept file's name.
  static inline std::string saveSetAsideName = "";

  static inline int straddleLife = 60;
  static inline int rtgLife = 50;
  static inline int reachstackerLife = 80;
  static inline int sideloaderLife = 90;
  static inline int truckLife = 50;

  static inline bool connectedToServices = false;
  static inline bool transparent = false;
  static inline bool rearSteer = true;
  static inline bool limitVisibility = true;
  static inline bool combineGas = false;
  static inline bool adsLoaded = false;

  static void StartSceneWithLevel(const std::string& sceneName, int level);
  static void SelectSystemLanguage();

  // The language index a device language code selects (0 for every code not in the table).
  static int LanguageIndexForDevice(const std::string& code);
  // The display-text field of that name, or nullptr; the names are those of the texts file.
  static std::string* DisplayText(std::string_view field);
  static const std::vector<std::string>& DisplayTextFields();
  // Puts every field back to its value at process start (tests).
  static void ResetForTests();
};

}  // namespace qs
