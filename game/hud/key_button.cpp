/*
 * Registers one listener on press and at most one on release; the release mode is settled here, at
 * binding, and isn't consulted again when the finger lifts.
 */
#include "game/hud/key_button.h"

#include "engine/ui/ui_button.h"

namespace qs {

void BindKeyButton(UiButton& button, VirtualKey key, KeyRelease release) {
  button.onPress.AddListener([key] { UniInput::SetPressed(key); });
  switch (release) {
    case KeyRelease::kNone:
      break;
    case KeyRelease::kReleased:
      button.onRelease.AddListener([key] { UniInput::SetReleased(key); });
      break;
    case KeyRelease::kWithdraw:
      button.onRelease.AddListener([key] { UniInput::WithdrawPress(key); });
      break;
  }
}

}  // namespace qs
