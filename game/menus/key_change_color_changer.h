// A key label of the key-assignment panel. While it waits for a key it blinks: its red channel
// swings between 0.5 and 1 at 1.5 a second (a swing every third of a second); otherwise the red
// channel sits at 0, so a label's resting colour is its set-up colour without red.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_text.h"

namespace qs {

class KeyChangeColorChanger : public ComponentT<KeyChangeColorChanger> {
 public:
  static constexpr float kRedLow = 0.5f, kRedHigh = 1.0f, kRedPerSecond = 1.5f;

  Vec4 textColor{1, 1, 1, 1};
  Ref<UiText> keyText;
  bool colorDirection = true;  // red rising
  // Blinking (the component itself stays enabled: a resting label keeps its red at 0).
  bool blinkEnabled = false;

  // Takes the text on its own object and remembers its colour.
  void InitText();
  void Update() override;
  void RemapRefs(const RefRemapper& m) override { m(keyText); }
};

}  // namespace qs
