/*
 * Looks a level up in the table by linear search and words the message for a level without a row.
 */
#include "game/autoplay/autoplay_levels.h"

namespace qs {

const AutoplayLevel* FindAutoplayLevel(int level) {
  for (const AutoplayLevel& l : kAutoplayLevels)
    if (l.level == level) return &l;
  return nullptr;
}

std::string NotPlayableMessage(int level) {
  return "level " + std::to_string(level) +
         " cannot be played by the autoplay yet: no driver for its machines yet";
}

}  // namespace qs
