/*
 * Builds one table of readable key names, indexed by key identifier, and answers lookups in both
 * directions from it. A slot left empty means that the number is no key, so the table also decides
 * which keys are known. A new key needs an entry here, by rule or in kNamed, or KeyName returns
 * nothing for it.
 */
#include "engine/input/key_codes.h"

#include <array>
#include <string>
#include <vector>

namespace qs::keys {
namespace {

struct Named {
  int key;
  const char* name;
};

// Keys whose names are not simply their character; letters, digits, keypad digits and function
// keys are named by rule below.
constexpr Named kNamed[] = {
    {kBackspace, "Backspace"},
    {kTab, "Tab"},
    {kReturn, "Return"},
    {kPause, "Pause"},
    {kEscape, "Escape"},
    {kSpace, "Space"},
    {kQuote, "'"},
    {kComma, ","},
    {kMinus, "-"},
    {kPeriod, "."},
    {kSlash, "/"},
    {kSemicolon, ";"},
    {kEquals, "="},
    {kLeftBracket, "["},
    {kBackslash, "\\"},
    {kRightBracket, "]"},
    {kBackQuote, "`"},
    {kDelete, "Delete"},
    {kKeypadPeriod, "Keypad ."},
    {kKeypadDivide, "Keypad /"},
    {kKeypadMultiply, "Keypad *"},
    {kKeypadMinus, "Keypad -"},
    {kKeypadPlus, "Keypad +"},
    {kKeypadEnter, "Keypad Enter"},
    {kKeypadEquals, "Keypad ="},
    {kUpArrow, "Up Arrow"},
    {kDownArrow, "Down Arrow"},
    {kRightArrow, "Right Arrow"},
    {kLeftArrow, "Left Arrow"},
    {kInsert, "Insert"},
    {kHome, "Home"},
    {kEnd, "End"},
    {kPageUp, "Page Up"},
    {kPageDown, "Page Down"},
    {kNumLock, "Num Lock"},
    {kCapsLock, "Caps Lock"},
    {kScrollLock, "Scroll Lock"},
    {kRightShift, "Right Shift"},
    {kLeftShift, "Left Shift"},
    {kRightControl, "Right Ctrl"},
    {kLeftControl, "Left Ctrl"},
    {kRightAlt, "Right Alt"},
    {kLeftAlt, "Left Alt"},
    {kRightSuper, "Right Super"},
    {kLeftSuper, "Left Super"},
    {kPrint, "Print"},
    {kMenu, "Menu"},
};

// Filled on the first call and unchanged after that, so the views KeyName returns stay valid while
// the program runs. Letters sit at their lower-case code but are named in upper case: slot 97
// holds "A".
const std::array<std::string, kMaxKey>& Names() {
  static const std::array<std::string, kMaxKey> names = [] {
    std::array<std::string, kMaxKey> n;
    for (int c = 0; c < 26; ++c) n[kA + c] = std::string(1, char('A' + c));
    for (int d = 0; d < 10; ++d) {
      n[Digit(d)] = std::string(1, char('0' + d));
      n[Keypad(d)] = "Keypad " + std::to_string(d);
    }
    for (int f = 1; f <= 15; ++f) n[F(f)] = "F" + std::to_string(f);
    for (const Named& k : kNamed) n[k.key] = k.name;
    return n;
  }();
  return names;
}

}  // namespace

std::string_view KeyName(int key) {
  if (key <= kNone || key >= kMaxKey) return {};
  return Names()[key];
}

int KeyFromName(std::string_view name) {
  // Unused slots hold empty strings, so without this check an empty name would match the first
  // gap, slot 1.
  if (name.empty()) return kNone;
  const auto& names = Names();
  for (int k = 1; k < kMaxKey; ++k)
    if (names[k] == name) return k;
  return kNone;
}

bool IsKnownKey(int key) {
  return !KeyName(key).empty();
}

}  // namespace qs::keys
