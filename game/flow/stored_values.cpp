#include "game/flow/stored_values.h"

#include <string>

#include "engine/core/log.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/stored_keys.h"

namespace qs {
namespace {

using namespace keys;

// What the game itself ever writes: languages 0 (follow the device) to 12, lives in percent, the
// showroom's four levels and their speeds (sideloader and straddle carrier 40 to 70 km/h, truck and
// reachstacker 35 to 65), the highest finished level, and experience and coins that never go below
// 0.
constexpr StoredRange kRanges[] = {
    {kFirstRun, 0, 1, 0},
    {kLevelFinished, 0, 32, 0},
    {kEarnedXP, 0, 2000000000, 0},
    {kCoins, 0, 2000000000, 100},
    {kStraddleModLevel, 1, 4, 1},
    {kReachstackerModLevel, 1, 4, 1},
    {kSideloaderModLevel, 1, 4, 1},
    {kTruckModLevel, 1, 4, 1},
    {kStraddleSpeed, 40, 70, 40},
    {kSideloaderSpeed, 40, 70, 40},
    {kReachstackerSpeed, 35, 65, 35},
    {kTruckSpeed, 35, 65, 35},
    {kStraddleLife, 0, 100, 100},
    {kReachstackerLife, 0, 100, 100},
    {kSideloaderLife, 0, 100, 100},
    {kTruckLife, 0, 100, 100},
    {kRtgLife, 0, 100, 100},
    {kLanguage, 0, 12, 0},
    // The options ("Transparent", "RearSteer", "LimitVisibility", "CombineGas", "Targeting",
    // "AdsChoice") have no range here: every reader takes exactly 1 as on and anything else
    // as off, which no stored value can upset.
};

}  // namespace

const StoredRange* StoredRangeOf(std::string_view key) {
  for (const StoredRange& r : kRanges)
    if (key == r.key) return &r;
  return nullptr;
}

int StoredInt(const char* key) {
  const int v = SecurePrefs::GetInt(key);
  const StoredRange* r = StoredRangeOf(key);
  if (!r || (v >= r->min && v <= r->max)) return v;
  Log::Warning(std::string("stored ") + key + " = " + std::to_string(v) + " is out of its range " +
               std::to_string(r->min) + ".." + std::to_string(r->max) + "; read as " +
               std::to_string(r->fallback));
  return r->fallback;
}

}  // namespace qs
