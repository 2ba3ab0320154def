/*
 * Sets the switch state and its graphic, invoking listeners last, so they already see the new
 * value.
 */
#include "engine/ui/ui_toggle.h"

namespace qs {

void UiToggle::SetIsOnWithoutNotify(bool on) {
  isOn_ = on;
  if (UiGraphic* g = graphic.get()) g->setEnabled(on);
}

void UiToggle::SetIsOn(bool on) {
  const bool changed = on != isOn_;
  SetIsOnWithoutNotify(on);
  if (changed) onValueChanged.Invoke(on);
}

}  // namespace qs
