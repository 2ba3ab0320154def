#include "game/autoplay/autoplay_levels.h"

namespace qs {

namespace {

// What stands in the way of the levels next in line; any other level has no driver for its
// machines yet.
struct Missing {
  int level;
  std::string_view what;
};
constexpr std::array<Missing, 4> kNextInLine{{
    {3, "the portal crane's automatic unloading after the truck"},
    {4, "the portal crane's automatic loading of the truck"},
    {9, "the portal crane's automatic unloading after the truck"},
    {10, "the portal crane's automatic loading of the truck"},
}};

}  // namespace

const AutoplayLevel* FindAutoplayLevel(int level) {
  for (const AutoplayLevel& l : kAutoplayLevels)
    if (l.level == level) return &l;
  return nullptr;
}

std::string NotPlayableMessage(int level) {
  std::string why = "no driver for its machines yet";
  for (const Missing& m : kNextInLine)
    if (m.level == level) why = "it needs " + std::string(m.what) + ", which comes later";
  return "level " + std::to_string(level) + " cannot be played by the autoplay yet: " + why;
}

}  // namespace qs
