/*
 * Turns the stored key text into eleven identifiers in one pass, then mends positions that gave
 * none. Lookup yields 0 for an unknown name, and that 0 marks a position as bad. A list with no
 * bad position returns early, without a warning.
 */
#include "game/input/key_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/log.h"

namespace qs {
namespace {

// A stored text as it can be shown in a log line: damaged saves may hold anything.
std::string Printable(std::string_view text) {
  constexpr size_t kShown = 80;
  std::string out;
  // Works byte by byte, so a multi-byte character shows as several question marks.
  for (char c : text.substr(0, kShown)) out += (c >= 32 && c < 127) ? c : '?';
  if (text.size() > kShown) out += "...";
  return out;
}

std::string DefaultList() {
  std::string out;
  for (std::string_view name : kKeyListDefaults) {
    if (!out.empty()) out += ';';
    out += name;
  }
  return out;
}

}  // namespace

int GetKeyCode(std::string_view name) {
  for (const KeyNameEntry& e : kKeyNameTable)
    if (e.name == name) return e.identifier;
  return 0;
}

std::array<int, kKeyListSize> ReadKeyList(std::string_view stored) {
  std::array<int, kKeyListSize> codes{};
  std::vector<int> bad;
  size_t start = 0;
  for (int i = 0; i < kKeyListSize; ++i) {
    // A start equal to the size is still valid for substr; one beyond it would throw.
    if (start > stored.size()) {  // the list ran out before this position
      bad.push_back(i);
      continue;
    }
    // Without a further ';' find gives npos, cut here to the size: "W;S" ends at 3, start becomes
    // 4, and positions 2 to 10 are bad.
    const size_t end = std::min(stored.find(';', start), stored.size());
    codes[size_t(i)] = GetKeyCode(stored.substr(start, end - start));
    if (codes[size_t(i)] == 0) bad.push_back(i);
    start = end + 1;
  }
  if (bad.empty()) return codes;

  // Copied before any default goes in, so the clash test sees only names the list really gave.
  const std::array<int, kKeyListSize> goodOnly = codes;
  bool clash = false;
  for (int i : bad) {
    const int fallback = GetKeyCode(kKeyListDefaults[size_t(i)]);
    clash |= std::find(goodOnly.begin(), goodOnly.end(), fallback) != goodOnly.end();
    codes[size_t(i)] = fallback;
  }
  std::string positions;
  for (int i : bad)
    positions += (positions.empty() ? "" : ", ") + std::to_string(i) + " (" +
                 std::string(kKeyListDefaults[size_t(i)]) + ")";
  const std::string head = "input: the stored key list \"" + Printable(stored) +
                           "\" has no usable key at position " + positions;
  // With position 0 unreadable and "W" at position 1, even the good positions are overwritten.
  if (clash) {
    for (int i = 0; i < kKeyListSize; ++i)
      codes[size_t(i)] = GetKeyCode(kKeyListDefaults[size_t(i)]);
    Log::Warning(head +
                 "; its default letter is taken by another position, so the default list \"" +
                 DefaultList() + "\" is used; the stored list is left as it is");
  } else {
    Log::Warning(head +
                 "; those positions take their default letters; the stored list is left "
                 "as it is");
  }
  return codes;
}

}  // namespace qs
