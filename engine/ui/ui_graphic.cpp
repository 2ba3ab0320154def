/*
 * Runs alpha fades: CrossFadeAlpha records the endpoints and Update interpolates between them.
 */
#include "engine/ui/ui_graphic.h"

#include "engine/core/time.h"

namespace qs {

void UiGraphic::CrossFadeAlpha(float target, float seconds) {
  // Starting from the current alpha lets a new fade interrupt a running one without a jump.
  fadeFrom_ = fadeAlpha_;
  fadeTo_ = target;
  fadeTime_ = 0;
  fadeDuration_ = seconds;
  if (seconds <= 0) fadeAlpha_ = target;
}

void UiGraphic::Update() {
  if (fadeAlpha_ == fadeTo_) return;
  fadeTime_ += Time::unscaledDeltaTime();
  const float t = fadeDuration_ > 0 ? Clamp01(fadeTime_ / fadeDuration_) : 1;
  fadeAlpha_ = Lerp(fadeFrom_, fadeTo_, t);
}

}  // namespace qs
