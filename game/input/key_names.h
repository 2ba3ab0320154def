// The vocabulary of key names that the stored key assignment ("Keycodes") is written in, and the
// reading of that list into the identifiers of the eleven assignable virtual keys.
//
// The list is eleven names joined by ';', one per position W S A D Z X Q E C V T. The settings
// screen always writes eleven good names, but a save from an older build, a damaged file or a
// hand edit can hold fewer, or names outside the vocabulary. Such a list must never leave a
// machine without its key: a bad position takes the default letter of that position, unless that
// letter is already given to another position (two functions would then share one key without the
// player having asked for it), in which case the whole default list is used. Either way it is
// logged as a warning, and the stored text itself is left as it is: the game only reads it.
#pragma once

#include <array>
#include <string_view>

namespace qs {

struct KeyNameEntry {
  std::string_view name;
  int identifier;
};

// Every name a key may be stored under, in the order the settings screen looks for a pressed key:
// "A" to "Z", the four arrows, space, the ten keypad digits (the digits name keypad keys, not the
// digit row). Comparison is exact and case-sensitive.
inline constexpr std::array<KeyNameEntry, 41> kKeyNameTable{{
    {"A", 97},    {"B", 98},    {"C", 99},   {"D", 100}, {"E", 101}, {"F", 102},   {"G", 103},
    {"H", 104},   {"I", 105},   {"J", 106},  {"K", 107}, {"L", 108}, {"M", 109},   {"N", 110},
    {"O", 111},   {"P", 112},   {"Q", 113},  {"R", 114}, {"S", 115}, {"T", 116},   {"U", 117},
    {"V", 118},   {"W", 119},   {"X", 120},  {"Y", 121}, {"Z", 122}, {"Lar", 276}, {"Uar", 273},
    {"Rar", 275}, {"Dar", 274}, {"Spc", 32}, {"0", 256}, {"1", 257}, {"2", 258},   {"3", 259},
    {"4", 260},   {"5", 261},   {"6", 262},  {"7", 263}, {"8", 264}, {"9", 265},
}};

// The identifier of a key name; 0 (no key) for any text outside the table.
int GetKeyCode(std::string_view name);

// Positions of the stored list and the default name of each.
inline constexpr int kKeyListSize = 11;
inline constexpr std::array<std::string_view, kKeyListSize> kKeyListDefaults{
    "W", "S", "A", "D", "Z", "X", "Q", "E", "C", "V", "T"};

// The identifiers of positions 0 to 10 of a stored list, mended as described above (with a
// warning in the log). Names after the eleventh are ignored.
std::array<int, kKeyListSize> ReadKeyList(std::string_view stored);

}  // namespace qs
