// Reading stored integers through their ranges. A save can be forged or damaged into values
// the game never writes (a language of -2147483648, a life of 5000); every reader of a ranged
// key goes through StoredInt, which takes an out-of-range value as the key's first-run value
// and logs it. The stored value itself is left as it is: it is the save's, and a later write
// of the game's own replaces it.
#pragma once

#include <string_view>

namespace qs {

struct StoredRange {
  const char* key;
  int min, max;
  int fallback;  // the first-run value
};

// The range of a ranged key, or nullptr for a key read as it stands (texts, counters).
const StoredRange* StoredRangeOf(std::string_view key);
// The stored integer of `key`, within its range.
int StoredInt(const char* key);

}  // namespace qs
