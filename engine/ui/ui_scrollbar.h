// A scroll bar: value 0..1 places the handle along the track, size 0..1 is the handle's share
// of the track. Dragging moves the handle with the finger; a press on the track off the handle
// first centres the handle on the finger.
#pragma once

#include "engine/ui/ui_selectable.h"

namespace qs {

class UiScrollbar : public UiSelectable {
 public:
  enum class Direction { LeftToRight, BottomToTop };

  Direction direction = Direction::LeftToRight;
  Ref<UiRect> handleRect;  // a child of the scroll bar; its anchors are set from value and size
  UiEvent<float> onValueChanged;

  float value() const { return value_; }
  float size() const { return size_; }
  // Clamped to 0..1; listeners hear of a changed value only.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  void SetSize(float s);
  void UpdateHandle();

  void Start() override { UpdateHandle(); }
  void RemapRefs(const RefRemapper& remap) override {
    UiSelectable::RemapRefs(remap);
    remap(handleRect);
  }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<UiScrollbar>(*this); }

 protected:
  void OnPointerDown(const UiPointerEvent& e) override;
  void OnDrag(const UiPointerEvent& e) override;

 private:
  // Where a screen point lies along the track, 0 at its start and 1 at its end.
  bool TrackPosition(const Vec2& screen, float* t) const;
  float value_ = 0, size_ = 0.2f;
  float grab_ = 0;  // where on the handle the finger holds it, in track units
};

}  // namespace qs
