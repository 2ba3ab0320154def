/*
 * Lays out a text label and draws it as glyph quads. Draw derives the pixels per canvas unit from
 * the screen transform, reuses the cached layout while its key still matches and hands it to
 * DrawLayout, first for the shadow and then for the text. Layouts are in pixels, so DrawLayout
 * divides by ppu to return to canvas units before applying the transform.
 */
#include "engine/ui/ui_text.h"

#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/render/overlay.h"
#include "engine/ui/ui_shapes.h"

namespace qs {
namespace {
// A function-local static is built on the first call, so its use does not depend on the
// initialisation order of other globals.
std::string& DefaultLanguage() {
  static std::string language = "en";
  return language;
}
}  // namespace

void UiText::SetDefaultLanguage(const std::string& code) {
  DefaultLanguage() = code;
}
const std::string& UiText::defaultLanguage() {
  return DefaultLanguage();
}

TextLayout UiText::LayoutFor(const UiText& t, const UiLayout& l, float ppu) {
  TextLayoutRequest rq;
  rq.text = t.text;
  rq.language = t.effectiveLanguage();
  rq.pixelSize = t.fontSize * ppu;
  rq.box = l.size() * ppu;
  rq.wrap = t.wrap;
  rq.alignH = t.alignH;
  rq.alignV = t.alignV;
  return TextEngine::Get().Layout(rq);
}

void UiText::DrawLayout(Overlay& overlay, const TextLayout& layout, const Affine2& m, Vec2 origin,
                        float ppu, const Vec4& color) {
  if (layout.glyphs.empty() || color.w <= 0 || ppu <= 0) return;
  TextEngine& engine = TextEngine::Get();
  // Rasterise what is missing first, so the atlas uploads once for the whole text.
  std::vector<const GlyphAtlas::Entry*> entries;
  // The pointers are held across later Glyph calls, so an entry must keep its address while others
  // are added.
  entries.reserve(layout.glyphs.size());
  for (const LaidGlyph& g : layout.glyphs)
    entries.push_back(&engine.Glyph(g.face, g.glyph, layout.pixelSize));
  engine.atlas().Sync(overlay);

  const float inv = 1.0f / GlyphAtlas::kPageSize;
  // Only an upright, unmirrored transform can snap; a turned or flipped one goes through Quad with
  // its exact corners.
  const bool snap = m.axisAligned() && m.axisX.x > 0 && m.axisY.y > 0;
  for (size_t i = 0; i < layout.glyphs.size(); ++i) {
    const GlyphAtlas::Entry& e = *entries[i];
    if (e.page < 0) continue;
    const LaidGlyph& g = layout.glyphs[i];
    // top is measured up from the pen, so the bitmap's lower edge is at top - height: top 20 and
    // height 26 reach 6 pixels below it.
    const Vec2 px0{g.pen.x + float(e.left), g.pen.y + float(e.top - e.height)};
    const Vec2 size{float(e.width), float(e.height)};
    // v is swapped because atlas rows run downwards: the quad's lower edge takes the glyph's last
    // row.
    const Vec2 uv0{e.x * inv, (e.y + e.height) * inv}, uv1{(e.x + e.width) * inv, e.y * inv};
    const TextureHandle tex = engine.atlas().texture(e.page);
    if (snap) {
      // Whole pixels on screen: each texel of the glyph lands on one pixel, which keeps small
      // text crisp.
      const Vec2 lo = m.apply(origin + px0 / ppu);
      const Vec2 a{std::round(lo.x), std::round(lo.y)};
      OverlayQuad q;
      q.corners[0] = a;
      q.corners[1] = {a.x + size.x, a.y};
      q.corners[2] = a + size;
      q.corners[3] = {a.x, a.y + size.y};
      q.uv0 = uv0;
      q.uv1 = uv1;
      q.color = color;
      q.texture = tex;
      overlay.DrawQuad(q);
    } else {
      UiShapes::Quad(overlay, m, origin + px0 / ppu, origin + (px0 + size) / ppu, uv0, uv1, color,
                     tex);
    }
  }
}

void UiText::Draw(UiDrawContext& ctx, const UiLayout& l) {
  const Vec4 c = drawColor();
  if (text.empty() || c.w <= 0) return;
  const float ppu = glm::length(l.toScreen.axisX);
  Key k{text,  effectiveLanguage(), int(std::lround(fontSize * ppu)), l.size() * ppu, wrap, alignH,
        alignV};
  if (!hasLayout_ || !(k == key_)) {
    layout_ = LayoutFor(*this, l, ppu);
    key_ = std::move(k);
    hasLayout_ = true;
  }
  if (shadowColor.w > 0) {
    Vec4 sc = shadowColor;
    sc.w *= c.w;  // fades with the text
    DrawLayout(ctx.overlay, layout_, l.toScreen, l.min + shadowOffset, ppu, sc);
  }
  DrawLayout(ctx.overlay, layout_, l.toScreen, l.min, ppu, c);
}

const TextLayout& UiText::CurrentLayout() {
  // Once a layout exists, only a changed text forces a new one here; a changed size, box or wrap
  // waits for the next Draw.
  if (!hasLayout_ || key_.text != text) {
    UiLayout l;
    if (const UiRect* r = gameObject().GetComponent<UiRect>()) l = r->Resolve();
    const float ppu = glm::length(l.toScreen.axisX);
    layout_ = LayoutFor(*this, l, ppu);
    key_ = Key{
        text,  effectiveLanguage(), int(std::lround(fontSize * ppu)), l.size() * ppu, wrap, alignH,
        alignV};
    hasLayout_ = true;
  }
  return layout_;
}

Vec2 UiText::PreferredSize() const {
  return TextEngine::Get().Measure(text, effectiveLanguage(), fontSize);
}

}  // namespace qs
