#include "engine/ui/ui_selectable.h"

namespace qs {

void UiSelectable::PointerDown(const UiPointerEvent& e) {
  ++pressCount_;
  ApplyTint();
  OnPointerDown(e);
}

void UiSelectable::PointerUp(const UiPointerEvent& e) {
  if (pressCount_ > 0) --pressCount_;
  ApplyTint();
  OnPointerUp(e);
}

void UiSelectable::OnDisable() {
  // A hidden widget cannot be seen pressed when it is shown again.
  pressCount_ = 0;
  ApplyTint();
}

void UiSelectable::ApplyTint() {
  if (UiGraphic* g = targetGraphic.get())
    g->stateTint = !interactable ? disabledTint : pressed() ? pressedTint : normalTint;
}

}  // namespace qs
