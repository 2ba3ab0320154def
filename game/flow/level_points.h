// The rules of a level's result as pure functions: success or time-out, the four kinds of
// points, the two-decimal rounding of the placement, the level-end panel's texts, and which
// achievement a level earns. The level controller only feeds them its fields and shows what they
// return, so the whole table of cases tests without a scene.
//
// Points are worked in single precision, each kind truncated toward zero on its own, then halved
// (truncating) on a replay, then the time and angle points floored at 0. The distance and level
// points are not floored: a placement far off the mark costs points.
#pragma once

#include <string>
#include <string_view>

namespace qs {

namespace points {
// Time points: kTimeBase - seconds taken + (kTimePerLevel * level + kTimeLevelBase), so later
// levels, which take longer, still give time points to a good run.
inline constexpr float kTimeBase = 180.0f;
inline constexpr int kTimePerLevel = 25;
inline constexpr int kTimeLevelBase = 200;
// Level points: kPerDestination for each container to deliver, plus a share of the level number.
inline constexpr int kPerDestination = 100;
inline constexpr int kLevelPerLevel = 20;
inline constexpr int kLevelBase = 300;
// Placement points: a perfect placement gives these; 1 m or 1 degree off gives nothing.
inline constexpr float kDistanceFull = 100.0f;
inline constexpr float kAngleFull = 150.0f;
// Seconds added to a level's time limit while an interstitial ad is loaded.
inline constexpr float kAdsLoadedExtraTime = 120.0f;
}  // namespace points

struct LevelPoints {
  int time = 0, level = 0, distance = 0, angle = 0;
  int total() const { return time + level + distance + angle; }
};

// The delivery came in time: before the limit, or the extra 120 s while an ad is loaded.
bool LevelSucceeded(float timeElapsed, float levelTimeLimit, bool adsLoaded);

// n(x): the nearest integer, a half going to the even neighbour (n(2.5) = 2, n(3.5) = 4).
float RoundHalfEven(float x);
// The placement's figures as the panel shows and the points use them: n(v * 100) / 100.
float TwoDecimals(float v);

// The points of a successful level. `distance` and `angle` are the two-decimal figures;
// `replay` is set when the level had already been finished before.
LevelPoints ComputeLevelPoints(int level, float timeElapsed, int destinationCount, float distance,
                               float angle, bool replay);

// A number in its plain decimal form: the shortest digits that read back as the same float,
// never in exponent form (0.25, 3, 0.1).
std::string DecimalText(float v);
// "Time: 01:40": whole seconds as minutes and seconds, each of two digits at least.
std::string LevelTimeText(std::string_view timeName, float timeElapsed);
// "405 Points".
std::string PointsText(int points, std::string_view pointName);
// "+1055 Points".
std::string TotalPointsText(int total, std::string_view pointName);
// "Distance: 0.25 m".
std::string DistanceText(std::string_view distanceName, float distance);
// "Angle: 0.5 °".
std::string AngleText(std::string_view angleName, float angle);

// Game-services identifiers. The local provider knows them by these names; a platform
// provider would map them to its console's identifiers.
inline constexpr const char* kLevelScoreLeaderboard = "leaderboard_level_score";
struct LevelAchievement {
  int level;
  const char* id;
};
// The achievement each machine's first level earns (every success of it reports again).
inline constexpr LevelAchievement kLevelAchievements[] = {
    {2, "achievement_sideloader_truck_driver"}, {4, "achievement_port_truck_driver"},
    {6, "achievement_straddle_carrier_driver"}, {20, "achievement_rtg_crane_operator"},
    {22, "achievement_portal_crane_operator"},  {24, "achievement_ship_to_shore_crane_operator"},
    {26, "achievement_reachstacker_driver"},
};
// The achievement a success of `level` reports, or empty for a level that has none.
std::string_view AchievementForLevel(int level);

}  // namespace qs
