// Base of the widgets that react to touches. The event system finds one by walking up from the
// topmost touched graphic, so a button's label or icon passes its touches to the button.
//
// Visual state: while pressed (by any finger) the target graphic is tinted pressedTint, while
// not interactable disabledTint, otherwise normalTint.
#pragma once

#include "engine/core/object.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_graphic.h"

namespace qs {

class UiSelectable : public Component {
 public:
  bool interactable = true;
  Ref<UiGraphic> targetGraphic;
  Vec4 normalTint{1, 1, 1, 1};
  Vec4 pressedTint{0.72f, 0.72f, 0.72f, 1};  // dimmed, so a thumb-covered button still shows
  Vec4 disabledTint{0.78f, 0.78f, 0.78f, 0.5f};

  bool pressed() const { return pressCount_ > 0; }

  // Called by the event system. Down and up always pair up per finger, even if the widget stops
  // being interactable in between, so a held key is always let go.
  void PointerDown(const UiPointerEvent& e);
  void PointerUp(const UiPointerEvent& e);
  void PointerClick(const UiPointerEvent& e) {
    if (interactable) OnPointerClick(e);
  }
  void Drag(const UiPointerEvent& e) {
    if (interactable) OnDrag(e);
  }

  void Update() override { ApplyTint(); }
  void OnDisable() override;
  void RemapRefs(const RefRemapper& remap) override { remap(targetGraphic); }
  void ApplyTint();

 protected:
  virtual void OnPointerDown(const UiPointerEvent&) {}
  virtual void OnPointerUp(const UiPointerEvent&) {}
  virtual void OnPointerClick(const UiPointerEvent&) {}
  virtual void OnDrag(const UiPointerEvent&) {}

 private:
  int pressCount_ = 0;
};

}  // namespace qs
