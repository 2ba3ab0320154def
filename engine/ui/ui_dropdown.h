// A drop-down: shows the chosen option in its caption; a click opens the list of options
// below it (above it when the screen ends first), a click on an option chooses it and closes
// the list, and a touch anywhere else only closes the list.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/ui_selectable.h"
#include "engine/ui/ui_text.h"

namespace qs {

class UiDropdown : public UiSelectable {
 public:
  std::vector<std::string> options;
  Ref<UiText> captionText;
  UiEvent<int> onValueChanged;

  // Look of the list (canvas units and colours).
  float itemHeight = 0;  // 0: the drop-down's own height
  float fontSize = 24;
  float listPadding = 4;
  float cornerRadius = 8;
  Vec4 listColor{0.12f, 0.14f, 0.17f, 0.97f};
  Vec4 itemColor{0.22f, 0.25f, 0.30f, 1};
  Vec4 chosenColor{0.16f, 0.45f, 0.75f, 1};
  Vec4 itemTextColor{1, 1, 1, 1};

  int value() const { return value_; }
  // Clamps to the options; tells the listeners only when the value changes.
  void SetValue(int v);
  void SetValueWithoutNotify(int v);
  void RefreshShownValue();

  bool isOpen() const { return open_; }
  void Show() { open_ = !options.empty(); }
  void Hide() { open_ = false; }

  // The open list in the drop-down's local space, and which option a screen point is on
  // (-1: not on the list).
  void ListRect(const UiLayout& own, Vec2* lo, Vec2* hi) const;
  int ItemAt(const UiLayout& own, const Vec2& screen) const;
  void DrawList(UiDrawContext& ctx, const UiLayout& own);

  void Start() override { RefreshShownValue(); }
  void OnDisable() override;
  void RemapRefs(const RefRemapper& remap) override {
    UiSelectable::RemapRefs(remap);
    remap(captionText);
  }
  std::unique_ptr<Component> Clone() const override { return std::make_unique<UiDropdown>(*this); }

 protected:
  void OnPointerClick(const UiPointerEvent&) override { open_ ? Hide() : Show(); }

 private:
  float rowHeight(const UiLayout& own) const;
  int value_ = 0;
  bool open_ = false;
};

}  // namespace qs
