#include "game/flow/level_points.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace qs {

namespace {

// Truncation toward zero that saturates instead of overflowing: a clock left running for days
// or a placement measured kilometres off gives the extreme points, not undefined behaviour.
int Trunc(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT_MAX;
  if (v < -2147483648.0f) return INT_MIN;
  return int(v);
}

std::string TwoDigits(int v) {
  return (v <= 9 ? "0" : "") + std::to_string(v);
}

}  // namespace

bool LevelSucceeded(float timeElapsed, float levelTimeLimit, bool adsLoaded) {
  return timeElapsed < levelTimeLimit + (adsLoaded ? points::kAdsLoadedExtraTime : 0.0f);
}

float RoundHalfEven(float x) {
  const float f = std::floor(x);
  const float rest = x - f;
  if (rest > 0.5f) return f + 1.0f;
  if (rest < 0.5f) return f;
  return std::fmod(f, 2.0f) == 0.0f ? f : f + 1.0f;
}

float TwoDecimals(float v) {
  return RoundHalfEven(v * 100.0f) / 100.0f;
}

LevelPoints ComputeLevelPoints(int level, float timeElapsed, int destinationCount, float distance,
                               float angle, bool replay) {
  using namespace points;
  LevelPoints p;
  p.time = Trunc(kTimeBase - timeElapsed + float(kTimePerLevel * level + kTimeLevelBase));
  p.level = kPerDestination * destinationCount + kLevelPerLevel * level + kLevelBase;
  p.distance = Trunc((1.0f - distance) * kDistanceFull);
  p.angle = Trunc((1.0f - angle) * kAngleFull);
  if (replay) {
    p.level /= 2;
    p.time /= 2;
    p.angle /= 2;
    p.distance /= 2;
  }
  if (p.angle < 0) p.angle = 0;
  if (p.time < 0) p.time = 0;
  return p;
}

std::string DecimalText(float v) {
  if (v == 0.0f) v = 0.0f;  // no "-0"
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  // The shortest fixed-point text that reads back as the same float (what to_chars gives;
  // the browser build's library has no floating-point to_chars).
  char buf[64];
  for (int digits = 0; digits <= 9; ++digits) {
    std::snprintf(buf, sizeof buf, "%.*f", digits, double(v));
    if (std::strtof(buf, nullptr) == v) break;
  }
  return buf;
}

std::string LevelTimeText(std::string_view timeName, float timeElapsed) {
  // The clock never runs backwards; a negative value would only come from a caller's slip.
  const int s = std::max(0, Trunc(timeElapsed));
  const int mm = s / 60, ss = s % 60;
  return std::string(timeName) + ": " + (s <= 599 ? "0" : "") + std::to_string(mm) + ":" +
         TwoDigits(ss);
}

std::string PointsText(int points, std::string_view pointName) {
  return std::to_string(points) + " " + std::string(pointName);
}

std::string TotalPointsText(int total, std::string_view pointName) {
  return "+" + PointsText(total, pointName);
}

std::string DistanceText(std::string_view distanceName, float distance) {
  return std::string(distanceName) + ": " + DecimalText(distance) + " m";
}

std::string AngleText(std::string_view angleName, float angle) {
  return std::string(angleName) + ": " + DecimalText(angle) + " \xC2\xB0";
}

std::string_view AchievementForLevel(int level) {
  for (const LevelAchievement& a : kLevelAchievements)
    if (a.level == level) return a.id;
  return {};
}

}  // namespace qs
