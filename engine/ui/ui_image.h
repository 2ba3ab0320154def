// An image: a flat or textured rectangle ("raw image" when it carries a texture), a rounded
// rectangle, a circle or an arrow pointing along the rect's +Y. The fill amount shows only part
// of it, cut from the left (horizontal) or the bottom (vertical), with the texture cut to match.
#pragma once

#include "engine/render/overlay.h"
#include "engine/ui/ui_graphic.h"

namespace qs {

class UiImage : public UiGraphic {
 public:
  enum class Shape { Rectangle, RoundedRectangle, Circle, Arrow };
  enum class FillMethod { Horizontal, Vertical };

  Shape shape = Shape::Rectangle;
  float cornerRadius = 12;    // canvas units, RoundedRectangle only
  TextureHandle texture = 0;  // Rectangle only; 0 is plain colour
  Vec2 uvMin{0, 0}, uvMax{1, 1};
  float fillAmount = 1;
  FillMethod fillMethod = FillMethod::Horizontal;

  void Draw(UiDrawContext& ctx, const UiLayout& layout) override;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<UiImage>(*this); }
};

}  // namespace qs
