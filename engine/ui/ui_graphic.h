// Base of everything a canvas draws: a colour, whether it catches touches, and an alpha fade.
#pragma once

#include "engine/core/component.h"
#include "engine/ui/ui_rect.h"

namespace qs {

class Overlay;
class UiShapes;

struct UiDrawContext {
  Overlay& overlay;
  UiShapes& shapes;
};

class UiGraphic : public Component {
 public:
  Vec4 color{1, 1, 1, 1};
  // Catches touches (and so blocks what lies under it), whether or not anything handles them.
  bool raycastTarget = true;

  virtual void Draw(UiDrawContext& ctx, const UiLayout& layout) = 0;
  virtual bool Hit(const UiLayout& layout, const Vec2& screen) const {
    return layout.contains(screen);
  }

  // Colour multiplier of a button's or toggle's visual state; not the widget's own colour.
  Vec4 stateTint{1, 1, 1, 1};
  Vec4 drawColor() const {
    Vec4 c = color * stateTint;
    c.w *= fadeAlpha_;
    return c;
  }
  // Fades the drawn alpha (on top of the colour's own) to target over seconds of unscaled time.
  void CrossFadeAlpha(float target, float seconds);
  float fadeAlpha() const { return fadeAlpha_; }
  void Update() override;

 private:
  float fadeAlpha_ = 1, fadeFrom_ = 1, fadeTo_ = 1, fadeTime_ = 0, fadeDuration_ = 0;
};

}  // namespace qs
