// Translation of SDL's key events into the game's key identifiers (engine/input/key_codes.h).
//
// The layout-dependent key code (what the key types) is looked up first, so the key printed "A"
// on a French keyboard is the game's A. A key whose code is not in the table (a Cyrillic or
// Greek letter, a dead key) falls back to its physical scancode, so every layout can still drive
// the machines with the keys in the usual places.
#pragma once

#include <span>

namespace qs {

struct SdlKeyRow {
  int keycode;   // SDL_Keycode
  int scancode;  // SDL_Scancode
  int key;       // the game's identifier
};

// Every row the translation knows, letters and digits included.
std::span<const SdlKeyRow> SdlKeyTable();
// The identifier for an SDL key event; keys::kNone when neither code is known.
int KeyFromSdl(int keycode, int scancode);

}  // namespace qs
