/*
 * Blinks a key label by swinging the red of the colour InitText remembered, which Update writes
 * back to the label.
 */
#include "game/menus/key_change_color_changer.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace qs {

void KeyChangeColorChanger::InitText() {
  keyText = gameObject().GetComponent<UiText>();
  if (keyText) textColor = keyText->color;
}

void KeyChangeColorChanger::Update() {
  if (!keyText) return;
  if (blinkEnabled) {
    float r = textColor.x;
    if (r > kRedHigh) {
      r = kRedHigh;
      colorDirection = false;
    } else if (r < kRedLow) {
      // Also where a blink starts: a resting red of 0 jumps to 0.5 and rises.
      r = kRedLow;
      colorDirection = true;
    }
    r += (colorDirection ? 1.0f : -1.0f) * kRedPerSecond * Time::deltaTime();
    textColor.x = r;
  } else {
    textColor.x = 0;
  }
  keyText->color = textColor;
}

}  // namespace qs
