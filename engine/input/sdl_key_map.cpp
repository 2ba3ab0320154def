/*
 * Builds one table pairing SDL key codes and scancodes with the game's key identifiers, indexes it
 * by both codes, and answers translations from those indexes. The table joins the fixed rows with
 * runs worked out by arithmetic. It is made once, on first use, and both public functions read
 * that one instance, so the rows handed out and the translations given cannot disagree.
 */
#include "engine/input/sdl_key_map.h"

#include <SDL.h>

#include <unordered_map>
#include <vector>

#include "engine/input/key_codes.h"

namespace qs {
namespace {

using namespace keys;

// Keys that follow no arithmetic rule. Letters, main-block digits, keypad digits and F1..F15
// are added by rule in Rows() because SDL numbers each run consecutively, except its
// scancodes for the digit 0 and keypad 0, which come after 9.
constexpr SdlKeyRow kFixedRows[] = {
    {SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, kBackspace},
    {SDLK_TAB, SDL_SCANCODE_TAB, kTab},
    {SDLK_RETURN, SDL_SCANCODE_RETURN, kReturn},
    {SDLK_PAUSE, SDL_SCANCODE_PAUSE, kPause},
    {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, kEscape},
    {SDLK_SPACE, SDL_SCANCODE_SPACE, kSpace},
    {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, kQuote},
    {SDLK_COMMA, SDL_SCANCODE_COMMA, kComma},
    {SDLK_MINUS, SDL_SCANCODE_MINUS, kMinus},
    {SDLK_PERIOD, SDL_SCANCODE_PERIOD, kPeriod},
    {SDLK_SLASH, SDL_SCANCODE_SLASH, kSlash},
    {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, kSemicolon},
    {SDLK_EQUALS, SDL_SCANCODE_EQUALS, kEquals},
    {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, kLeftBracket},
    {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, kBackslash},
    {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, kRightBracket},
    {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, kBackQuote},
    {SDLK_DELETE, SDL_SCANCODE_DELETE, kDelete},
    {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, kKeypadPeriod},
    {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, kKeypadDivide},
    {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, kKeypadMultiply},
    {SDLK_KP_MINUS, SDL_SCANCODE_KP_MINUS, kKeypadMinus},
    {SDLK_KP_PLUS, SDL_SCANCODE_KP_PLUS, kKeypadPlus},
    {SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, kKeypadEnter},
    {SDLK_KP_EQUALS, SDL_SCANCODE_KP_EQUALS, kKeypadEquals},
    {SDLK_UP, SDL_SCANCODE_UP, kUpArrow},
    {SDLK_DOWN, SDL_SCANCODE_DOWN, kDownArrow},
    {SDLK_RIGHT, SDL_SCANCODE_RIGHT, kRightArrow},
    {SDLK_LEFT, SDL_SCANCODE_LEFT, kLeftArrow},
    {SDLK_INSERT, SDL_SCANCODE_INSERT, kInsert},
    {SDLK_HOME, SDL_SCANCODE_HOME, kHome},
    {SDLK_END, SDL_SCANCODE_END, kEnd},
    {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, kPageUp},
    {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, kPageDown},
    {SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, kNumLock},
    {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, kCapsLock},
    {SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, kScrollLock},
    {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, kRightShift},
    {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, kLeftShift},
    {SDLK_RCTRL, SDL_SCANCODE_RCTRL, kRightControl},
    {SDLK_LCTRL, SDL_SCANCODE_LCTRL, kLeftControl},
    {SDLK_RALT, SDL_SCANCODE_RALT, kRightAlt},
    {SDLK_LALT, SDL_SCANCODE_LALT, kLeftAlt},
    {SDLK_RGUI, SDL_SCANCODE_RGUI, kRightSuper},
    {SDLK_LGUI, SDL_SCANCODE_LGUI, kLeftSuper},
    {SDLK_PRINTSCREEN, SDL_SCANCODE_PRINTSCREEN, kPrint},
    {SDLK_APPLICATION, SDL_SCANCODE_APPLICATION, kMenu},
};

std::vector<SdlKeyRow> Rows() {
  std::vector<SdlKeyRow> rows(std::begin(kFixedRows), std::end(kFixedRows));
  // SDL's letter key codes are the lower-case characters, whether or not Shift is held, so one row
  // per letter is enough: c = 2 gives SDLK_c, SDL_SCANCODE_C and Letter('c').
  for (int c = 0; c < 26; ++c)
    rows.push_back({SDLK_a + c, SDL_SCANCODE_A + c, Letter(char('a' + c))});
  // The main-block key codes are the characters '0' to '9' and need no exception. The keypad key
  // codes are derived from scancodes, so their 0 also comes after 9. For d = 3 the keypad scancode
  // is SDL_SCANCODE_KP_1 + 2, which is SDL_SCANCODE_KP_3.
  for (int d = 0; d < 10; ++d) {
    const int sc = d == 0 ? SDL_SCANCODE_0 : SDL_SCANCODE_1 + d - 1;
    const int kp = d == 0 ? SDL_SCANCODE_KP_0 : SDL_SCANCODE_KP_1 + d - 1;
    const int kpCode = d == 0 ? SDLK_KP_0 : SDLK_KP_1 + d - 1;
    rows.push_back({SDLK_0 + d, sc, Digit(d)});
    rows.push_back({kpCode, kp, Keypad(d)});
  }
  for (int f = 1; f <= 12; ++f) rows.push_back({SDLK_F1 + f - 1, SDL_SCANCODE_F1 + f - 1, F(f)});
  // A separate run, because SDL's codes for F13 onwards do not follow on from F12.
  for (int f = 13; f <= 15; ++f)
    rows.push_back({SDLK_F13 + f - 13, SDL_SCANCODE_F13 + f - 13, F(f)});
  return rows;
}

// The maps are filled in the constructor body, which runs after every member is initialised, so
// rows is already complete there.
struct Index {
  std::vector<SdlKeyRow> rows = Rows();
  std::unordered_map<int, int> byKeycode, byScancode;
  Index() {
    for (const SdlKeyRow& r : rows) {
      // emplace leaves an existing entry alone: if two rows ever shared a code, the earlier one
      // would win.
      byKeycode.emplace(r.keycode, r.key);
      byScancode.emplace(r.scancode, r.key);
    }
  }
};

const Index& TheIndex() {
  static const Index index;
  return index;
}

}  // namespace

// The span views the static table without copying it. The rows are not changed after construction,
// so the view stays valid while the program runs.
std::span<const SdlKeyRow> SdlKeyTable() {
  return TheIndex().rows;
}

int KeyFromSdl(int keycode, int scancode) {
  const Index& ix = TheIndex();
  // A key that types "a" where a US board has Q arrives as SDLK_a with SDL_SCANCODE_Q and is
  // settled here as Letter('a'). A Cyrillic key in the same place misses here and becomes
  // Letter('q') by its scancode.
  if (auto it = ix.byKeycode.find(keycode); it != ix.byKeycode.end()) return it->second;
  if (auto it = ix.byScancode.find(scancode); it != ix.byScancode.end()) return it->second;
  return kNone;
}

}  // namespace qs
