// An on-screen button that acts as a key: its press raises the pressed flag of one virtual key
// of the unified input, exactly as a key event would, and what its release does depends on the
// key. The machines read the keys; a button never calls game code itself.
#pragma once

#include "game/input/uni_input.h"

namespace qs {

class UiButton;

// What lifting the finger does.
enum class KeyRelease {
  kNone,      // a one-shot key (C switches machine, V changes view)
  kReleased,  // the key's released flag, for keys the machines hold (pedals, hoists)
  kWithdraw,  // a hold key (T): a press nobody has read yet is taken back
};

// Binds the button's press and release events to `key`. The handlers hold only the key and
// the mode, so a copied button keeps working.
void BindKeyButton(UiButton& button, VirtualKey key, KeyRelease release);

}  // namespace qs
