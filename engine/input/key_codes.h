// Key identifiers: the numbers the game stores in its key assignment and asks the input layer
// about. They are fixed by the game (saved assignments hold them), so they never follow SDL's
// own numbering: printable keys are their lower-case ASCII code, the rest sit from 256 upward.
#pragma once

#include <string_view>

namespace qs::keys {

inline constexpr int kNone = 0;
inline constexpr int kBackspace = 8;
inline constexpr int kTab = 9;
inline constexpr int kReturn = 13;
inline constexpr int kPause = 19;
inline constexpr int kEscape = 27;
inline constexpr int kSpace = 32;
inline constexpr int kQuote = 39;
inline constexpr int kComma = 44;
inline constexpr int kMinus = 45;
inline constexpr int kPeriod = 46;
inline constexpr int kSlash = 47;
inline constexpr int kAlpha0 = 48;  // digits 0..9 of the main block: 48..57
inline constexpr int kSemicolon = 59;
inline constexpr int kEquals = 61;
inline constexpr int kLeftBracket = 91;
inline constexpr int kBackslash = 92;
inline constexpr int kRightBracket = 93;
inline constexpr int kBackQuote = 96;
inline constexpr int kA = 97;  // letters a..z: 97..122
inline constexpr int kZ = 122;
inline constexpr int kDelete = 127;
inline constexpr int kKeypad0 = 256;  // keypad 0..9: 256..265
inline constexpr int kKeypadPeriod = 266;
inline constexpr int kKeypadDivide = 267;
inline constexpr int kKeypadMultiply = 268;
inline constexpr int kKeypadMinus = 269;
inline constexpr int kKeypadPlus = 270;
inline constexpr int kKeypadEnter = 271;
inline constexpr int kKeypadEquals = 272;
inline constexpr int kUpArrow = 273;
inline constexpr int kDownArrow = 274;
inline constexpr int kRightArrow = 275;
inline constexpr int kLeftArrow = 276;
inline constexpr int kInsert = 277;
inline constexpr int kHome = 278;
inline constexpr int kEnd = 279;
inline constexpr int kPageUp = 280;
inline constexpr int kPageDown = 281;
inline constexpr int kF1 = 282;  // F1..F15: 282..296
inline constexpr int kF15 = 296;
inline constexpr int kNumLock = 300;
inline constexpr int kCapsLock = 301;
inline constexpr int kScrollLock = 302;
inline constexpr int kRightShift = 303;
inline constexpr int kLeftShift = 304;
inline constexpr int kRightControl = 305;
inline constexpr int kLeftControl = 306;
inline constexpr int kRightAlt = 307;
inline constexpr int kLeftAlt = 308;
inline constexpr int kRightSuper = 309;
inline constexpr int kLeftSuper = 310;
inline constexpr int kPrint = 316;
inline constexpr int kMenu = 319;

// Every identifier is below this bound, so per-key state fits a flat array.
inline constexpr int kMaxKey = 320;

constexpr int Letter(char c) {
  return kA + (c - 'a');
}
constexpr int Digit(int d) {
  return kAlpha0 + d;
}
constexpr int Keypad(int d) {
  return kKeypad0 + d;
}
constexpr int F(int n) {
  return kF1 + n - 1;
}

// A readable name of a known key ("A", "5", "Keypad 5", "Up Arrow", "F3", "Left Shift"), or an
// empty view for a number that names no key.
std::string_view KeyName(int key);
// The key of a name KeyName gives (exact, case-sensitive); kNone for any other text.
int KeyFromName(std::string_view name);
// Whether the number is a key the platform layer can report.
bool IsKnownKey(int key);

}  // namespace qs::keys
