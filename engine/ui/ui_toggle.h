// An on/off switch; a click flips it. The check graphic is enabled exactly while it is on.
#pragma once

#include "engine/ui/ui_selectable.h"

namespace qs {

class UiToggle : public UiSelectable {
 public:
  Ref<UiGraphic> graphic;
  UiEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  // Tells the listeners only when the value changes.
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);

  void Start() override { SetIsOnWithoutNotify(isOn_); }
  void RemapRefs(const RefRemapper& remap) override {
    UiSelectable::RemapRefs(remap);
    remap(graphic);
  }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<UiToggle>(*this); }

 protected:
  void OnPointerClick(const UiPointerEvent&) override { SetIsOn(!isOn_); }

 private:
  bool isOn_ = false;
};

}  // namespace qs
