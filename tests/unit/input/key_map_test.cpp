/*
 * Checks how SDL key events become the game's key numbers, and how those numbers pair with names.
 * The first test sends hand-written pairs of keycode and scancode through KeyFromSdl, then takes
 * the resulting number to its name and back. The second walks SdlKeyTable itself and checks that a
 * row is found by either of its SDL codes and shares none of them with another row. The last scans
 * the number range for names that round-trip, then tries names and numbers that must not resolve.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/input/key_codes.h"
#include "engine/input/sdl_key_map.h"

namespace qs {
namespace {

// The numbers and names are literals, not values taken from the engine, so a renumbered or renamed
// key fails here even when the engine still agrees with itself.
TEST(KeyMap, SdlKeysGiveTheGameIdentifiersAndNames) {
  struct Case {
    SDL_Keycode sym;
    SDL_Scancode scan;
    int key;
    const char* name;
  };
  const Case cases[] = {
      {SDLK_a, SDL_SCANCODE_A, 97, "A"},
      {SDLK_z, SDL_SCANCODE_Z, 122, "Z"},
      {SDLK_0, SDL_SCANCODE_0, 48, "0"},
      {SDLK_9, SDL_SCANCODE_9, 57, "9"},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 256, "Keypad 0"},
      {SDLK_KP_5, SDL_SCANCODE_KP_5, 261, "Keypad 5"},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 265, "Keypad 9"},
      {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 266, "Keypad ."},
      {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 267, "Keypad /"},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 268, "Keypad *"},
      {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, 269, "Keypad -"},
      {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, 270, "Keypad +"},
      {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 271, "Keypad Enter"},
      {SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS, 272, "Keypad ="},
      {SDLK_UP, SDL_SCANCODE_UP, 273, "Up Arrow"},
      {SDLK_DOWN, SDL_SCANCODE_DOWN, 274, "Down Arrow"},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 275, "Right Arrow"},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 276, "Left Arrow"},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 277, "Insert"},
      {SDLK_HOME, SDL_SCANCODE_HOME, 278, "Home"},
      {SDLK_END, SDL_SCANCODE_END, 279, "End"},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 280, "Page Up"},
      {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 281, "Page Down"},
      {SDLK_F1, SDL_SCANCODE_F1, 282, "F1"},
      {SDLK_F12, SDL_SCANCODE_F12, 293, "F12"},
      {SDLK_F13, SDL_SCANCODE_F13, 294, "F13"},
      {SDLK_F15, SDL_SCANCODE_F15, 296, "F15"},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 32, "Space"},
      {SDLK_RETURN, SDL_SCANCODE_RETURN, 13, "Return"},
      {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 27, "Escape"},
      {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 8, "Backspace"},
      {SDLK_TAB, SDL_SCANCODE_TAB, 9, "Tab"},
      {SDLK_DELETE, SDL_SCANCODE_DELETE, 127, "Delete"},
      {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 303, "Right Shift"},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 304, "Left Shift"},
      {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 305, "Right Ctrl"},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 306, "Left Ctrl"},
      {SDLK_RALT, SDL_SCANCODE_RALT, 307, "Right Alt"},
      {SDLK_LALT, SDL_SCANCODE_LALT, 308, "Left Alt"},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 44, ","},
      {SDLK_MINUS, SDL_SCANCODE_MINUS, 45, "-"},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 46, "."},
      {SDLK_SLASH, SDL_SCANCODE_SLASH, 47, "/"},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 59, ";"},
      {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 61, "="},
      {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 91, "["},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 92, "\\"},
      {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 93, "]"},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 96, "`"},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 39, "'"},
      // Layouts: the printed letter wins (French A sits where Q is); a key typing a letter
      // outside the table (Cyrillic) falls back to its position.
      {SDLK_a, SDL_SCANCODE_Q, 97, "A"},
      {0x0444 /* Cyrillic ef */, SDL_SCANCODE_A, 97, "A"},
      {SDLK_AMPERSAND, SDL_SCANCODE_1, 49, "1"},
      // Keys the game has no number for.
      {SDLK_AUDIOPLAY, SDL_SCANCODE_AUDIOPLAY, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int key = KeyFromSdl(c.sym, c.scan);
    EXPECT_EQ(key, c.key);
    EXPECT_EQ(keys::KeyName(key), c.name);
    // A key without a number has the empty name, which leads back to no key, so there is no round
    // trip to check for it.
    if (c.key != 0) {
      EXPECT_EQ(keys::KeyFromName(c.name), c.key);
    }
  }
}

TEST(KeyMap, TableIsConsistent) {
  // operator[] starts a missing count at 0, so a code seen once ends at 1 and a duplicated one at
  // 2 or more.
  std::map<int, int> rowsPerKey, rowsPerCode, rowsPerScan;
  for (const SdlKeyRow& r : SdlKeyTable()) {
    ++rowsPerKey[r.key], ++rowsPerCode[r.keycode], ++rowsPerScan[r.scancode];
    EXPECT_TRUE(keys::IsKnownKey(r.key)) << r.key;
    // Each lookup is tried with the other code unknown. With both given, a match on one could hide
    // a missing match on the other.
    EXPECT_EQ(KeyFromSdl(r.keycode, SDL_SCANCODE_UNKNOWN), r.key) << r.key;
    EXPECT_EQ(KeyFromSdl(SDLK_UNKNOWN, r.scancode), r.key) << r.key;
  }
  for (auto [key, n] : rowsPerKey) EXPECT_EQ(n, 1) << "key " << key;
  for (auto [code, n] : rowsPerCode) EXPECT_EQ(n, 1) << "keycode " << code;
  for (auto [scan, n] : rowsPerScan) EXPECT_EQ(n, 1) << "scancode " << scan;
}

TEST(KeyMap, NamesRoundTripAndRejectOthers) {
  for (int k = 0; k < keys::kMaxKey; ++k) {
    if (keys::IsKnownKey(k)) {
      // Two known keys sharing a name would fail here, since KeyFromName can return just one of
      // them.
      EXPECT_EQ(keys::KeyFromName(keys::KeyName(k)), k) << k;
    }
  }
  // Names must match in full and in case: "a" is not "A", "Keypad" is only the start of several
  // names, and "F16" lies one past the last function key.
  for (const char* other : {"", "a", "up arrow", "Lar", "Keypad", "F16", "Spc"})
    EXPECT_EQ(keys::KeyFromName(other), keys::kNone) << other;
  // These sit at the edges and in the gaps: 255 is just below Keypad 0 (256), 297 just above F15
  // (296), and kMaxKey is the first number past the range. Numbers outside it must give an empty
  // name too.
  for (int k : {-1, 0, 1, 128, 255, 297, keys::kMaxKey, 100000})
    EXPECT_TRUE(keys::KeyName(k).empty()) << k;
}

}  // namespace
}  // namespace qs
