// A text label. Sizes are canvas units; glyphs are rasterised at the on-screen pixel size, so
// text stays sharp at every canvas scale. "\n" breaks lines; with wrap on, lines also break at
// the rect's width. The language picks the font fallback chain; empty follows the process-wide
// UI language (UiText::SetDefaultLanguage), which the game sets from the player's choice.
#pragma once

#include <string>

#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_graphic.h"

namespace qs {

class UiText : public UiGraphic {
 public:
  UiText() { raycastTarget = false; }

  std::string text;
  float fontSize = 28;
  TextAlignH alignH = TextAlignH::Left;
  TextAlignV alignV = TextAlignV::Middle;
  bool wrap = true;
  std::string language;
  // A drop shadow under the glyphs keeps HUD text legible over a bright yard; alpha 0 is off.
  Vec4 shadowColor{0, 0, 0, 0};
  Vec2 shadowOffset{2, -2};  // canvas units

  static void SetDefaultLanguage(const std::string& code);
  static const std::string& defaultLanguage();
  const std::string& effectiveLanguage() const {
    return language.empty() ? defaultLanguage() : language;
  }

  void Draw(UiDrawContext& ctx, const UiLayout& layout) override;
  // The layout of the last draw (or of a fresh one for this rect when asked before any draw).
  const TextLayout& CurrentLayout();
  // Size in canvas units the text needs at its font size, unwrapped.
  Vec2 PreferredSize() const;

  std::unique_ptr<Component> Clone() const override { return std::make_unique<UiText>(*this); }

  // Draws a laid-out text whose box's bottom-left corner is local point origin of m, scaled by
  // 1 / pixelsPerUnit (shared with the drop-down's list).
  static void DrawLayout(Overlay& overlay, const TextLayout& layout, const Affine2& m, Vec2 origin,
                         float pixelsPerUnit, const Vec4& color);
  static TextLayout LayoutFor(const UiText& t, const UiLayout& l, float pixelsPerUnit);

 private:
  // The cache: a layout stays valid while its inputs are equal.
  struct Key {
    std::string text, language;
    int pixelSize = 0;
    Vec2 box{0, 0};
    bool wrap = false;
    TextAlignH h{};
    TextAlignV v{};
    bool operator==(const Key&) const = default;
  };
  Key key_;
  TextLayout layout_;
  bool hasLayout_ = false;
};

}  // namespace qs
