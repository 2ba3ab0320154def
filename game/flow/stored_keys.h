// Names of the stored keys and their first-run values. The names are part of every player's
// saved file: never rename one.
#pragma once

namespace qs::keys {

inline constexpr const char* kFirstRun = "FirstRun";
inline constexpr const char* kLevelFinished = "IstSceneLevelFinished";
inline constexpr const char* kEarnedXP = "EarnedXP";
inline constexpr const char* kCoins = "Coins";
inline constexpr const char* kStraddleModLevel = "StraddleModLevel";
inline constexpr const char* kReachstackerModLevel = "ReachstackerModLevel";
inline constexpr const char* kSideloaderModLevel = "SideloaderModLevel";
inline constexpr const char* kTruckModLevel = "TruckModLevel";
inline constexpr const char* kStraddleSpeed = "StraddleSpeed";
inline constexpr const char* kReachstackerSpeed = "ReachstackerSpeed";
inline constexpr const char* kSideloaderSpeed = "SideloaderSpeed";
inline constexpr const char* kTruckSpeed = "TruckSpeed";
inline constexpr const char* kStraddleLife = "StraddleLife";
inline constexpr const char* kReachstackerLife = "ReachstackerLife";
inline constexpr const char* kSideloaderLife = "SideloaderLife";
inline constexpr const char* kTruckLife = "TruckLife";
inline constexpr const char* kRtgLife = "RtgLife";
inline constexpr const char* kLanguage = "Language";
inline constexpr const char* kAdsChoice = "AdsChoice";
inline constexpr const char* kTransparent = "Transparent";
inline constexpr const char* kRearSteer = "RearSteer";
inline constexpr const char* kLimitVisibility = "LimitVisibility";
inline constexpr const char* kCombineGas = "CombineGas";
inline constexpr const char* kTargeting = "Targeting";
inline constexpr const char* kBuildVersion = "BuildVersion";
inline constexpr const char* kKeycodes = "Keycodes";
// Picture quality: 0 chosen by the game from the frame times (first-run value), 1 low,
// 2 medium, 3 high; and the tier the game's own choice last settled on (0: none yet, else the
// tier + 1), which the next start begins from.
inline constexpr const char* kRenderQuality = "RenderQuality";
inline constexpr const char* kRenderQualityMeasured = "RenderQualityMeasured";

inline constexpr const char* kBuildVersionValue = "v1.09";
inline constexpr const char* kDefaultKeycodes = "W;S;A;D;Z;X;Q;E;C;V;T";

}  // namespace qs::keys
