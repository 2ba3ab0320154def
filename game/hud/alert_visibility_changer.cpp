/*
 * Shows one message for a set time. ShowAlert stores the text and the duration, Update counts down
 * and hides the object at zero, and StopAlert only clears the time, so the text disappears at the
 * next Update.
 */
#include "game/hud/alert_visibility_changer.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"

namespace qs {

void AlertVisibilityChanger::Init() {
  if (initialised_) return;
  initialised_ = true;
  if (!alertText) alertText = gameObject().GetComponent<UiText>();
  if (alertText) textColor = alertText->color;
}

void AlertVisibilityChanger::Start() {
  Init();
}

void AlertVisibilityChanger::ShowAlert(const std::string& message, float duration, bool blinking) {
  Init();
  if (!alertText) return;
  alertText->gameObject().SetActive(true);
  alertText->text = message;
  blink = blinking;
  time = duration;
  alertText->color = {textColor.x, textColor.y, textColor.z, 1.0f};
  running = true;
}

void AlertVisibilityChanger::StopAlert() {
  time = 0.0f;
  running = false;
}

void AlertVisibilityChanger::Update() {
  Init();
  if (!alertText) return;
  if (time <= 0.0f) {
    alertText->gameObject().SetActive(false);
    running = false;
    time = 0.0f;
    return;
  }
  alertText->gameObject().SetActive(true);
  if (blink) {
    float a = alertText->color.w;
    // The limits are tested before the step, so alpha may overshoot by one step: rising from 1.0
    // it reaches 1.02, and the next frame clamps it to 1 and falls to 0.98.
    if (a > 1.0f) {
      a = 1.0f;
      colorDirection = false;
    } else if (a < 0.0f) {
      a = 0.0f;
      colorDirection = true;
    }
    a += colorDirection ? kBlinkStepPerFrame : -kBlinkStepPerFrame;
    alertText->color = {textColor.x, textColor.y, textColor.z, a};
  }
  time -= Time::deltaTime();
}

}  // namespace qs
