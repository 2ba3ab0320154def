// A push button: press when a finger goes down on it, release when that finger goes up
// (wherever it is then), click when it goes up over the same button.
#pragma once

#include "engine/ui/ui_selectable.h"

namespace qs {

class UiButton : public UiSelectable {
 public:
  UiEvent<> onClick;
  UiEvent<> onPress;
  UiEvent<> onRelease;

  std::unique_ptr<Component> Clone() const override { return std::make_unique<UiButton>(*this); }

 protected:
  void OnPointerDown(const UiPointerEvent&) override { onPress.Invoke(); }
  void OnPointerUp(const UiPointerEvent&) override { onRelease.Invoke(); }
  void OnPointerClick(const UiPointerEvent&) override { onClick.Invoke(); }
};

}  // namespace qs
