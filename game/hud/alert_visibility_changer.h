// The alert line: one text that shows a message for a while, optionally blinking, then hides.
//
// The remaining time runs on scaled frame time, so a message stays up while the game is paused
// (time scale 0.0001) and goes on when it resumes; the blink, by contrast, steps its alpha a
// fixed amount every frame, so a paused alert keeps blinking and the blink rate follows the
// frame rate. A new message replaces the one on show and restarts the time. The component sits
// on the text's own object, which it activates to show and deactivates to hide.
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

namespace qs {

class AlertVisibilityChanger : public ComponentT<AlertVisibilityChanger> {
 public:
  // Alpha change of a blinking text per frame: a full fade takes 50 frames (0.83 s at 60 fps).
  static constexpr float kBlinkStepPerFrame = 0.02f;

  Ref<UiText> alertText;        // the text on this object; found on first use when unset
  Vec4 textColor{1, 1, 1, 1};   // the text's colour as found; its alpha is what blinks
  bool colorDirection = false;  // the alpha is rising
  bool blink = true;
  float time = 0.0f;  // seconds left
  bool running = false;

  void Start() override;
  void Update() override;

  void ShowAlert(const std::string& message, float duration, bool blinking);
  void StopAlert();

  void RemapRefs(const RefRemapper& m) override { m(alertText); }

 private:
  void Init();
  bool initialised_ = false;
};

}  // namespace qs
