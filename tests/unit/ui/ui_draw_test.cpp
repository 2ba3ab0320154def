/*
 * Draws small UI scenes through UiCanvas::DrawAll into a recording overlay, then checks either the
 * list of quads or the rasterised pixels. Each scene is built first and drawn by Frame, and
 * changes to a widget show up in the next Frame. The screen size, the unscaled delta and the text
 * engine are shared by the whole process. Tests that change the first two put them back at their
 * end, while glyphs stay in the engine's atlas from test to test.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "recording_overlay.h"
#include "ui_builders.h"

namespace qs {

// Sets the delta directly, so a fade advances by exact steps without a real clock. It stands
// outside the unnamed namespace, so its name is visible to other files.
class TimeTestAccess {
 public:
  static void SetUnscaledDelta(float dt) { Time::sUnscaledDelta = dt; }
};

namespace {

using test::MakeButton;
using test::MakeCanvas;
using test::MakeRect;
using test::RecordingOverlay;

const Vec4 kBackground{0, 0, 0, 1};

class Draw : public ::testing::Test {
 protected:
  // Clears the quads, so counts are for one frame, but keeps the textures: glyph pages made in
  // earlier frames are still in use.
  void Frame() {
    overlay.quads.clear();
    UiCanvas::DrawAll(scene, overlay);
  }
  UiImage* Image(Vec2 pos, Vec2 size, UiImage::Shape shape, Vec4 color) {
    UiRect* r = MakeRect(scene, "Image", canvas, pos, size);
    auto* img = r->gameObject().AddComponent<UiImage>();
    img->shape = shape;
    img->color = color;
    return img;
  }
  UiText* Text(const std::string& s, Vec2 pos, Vec2 size) {
    UiRect* r = MakeRect(scene, "Text", canvas, pos, size);
    auto* t = r->gameObject().AddComponent<UiText>();
    t->text = s;
    return t;
  }
  Vec4 At(const std::vector<uint8_t>& img, int x, int y) { return overlay.Pixel(img, x, y); }

  // Order matters: the canvas is created in the scene, and the overlay, declared last, is
  // destroyed while the scene still exists.
  Scene scene{"ui"};
  SceneObject* canvas = MakeCanvas(scene, "Canvas");
  RecordingOverlay overlay{{1280, 720}};
};

TEST_F(Draw, HiddenOrDisabledWidgetsEmitNothing) {
  UiImage* img = Image({10, 10}, {50, 50}, UiImage::Shape::Rectangle, {1, 1, 1, 1});
  Frame();
  EXPECT_EQ(overlay.quads.size(), 1u);
  img->gameObject().SetActive(false);
  Frame();
  EXPECT_TRUE(overlay.quads.empty());
  img->gameObject().SetActive(true);
  img->setEnabled(false);
  Frame();
  EXPECT_TRUE(overlay.quads.empty());
  img->setEnabled(true);
  canvas->SetActive(false);
  // A new overlay holds no textures, so an empty map afterwards shows that this frame created
  // none.
  RecordingOverlay fresh({1280, 720});
  UiCanvas::DrawAll(scene, fresh);
  EXPECT_TRUE(fresh.quads.empty());
  EXPECT_TRUE(fresh.textures.empty());  // nothing to show, nothing made
  // Active again, so that the empty frame below can only come from the zero alpha.
  canvas->SetActive(true);
  img->color.w = 0;  // fully transparent costs nothing either
  Frame();
  EXPECT_TRUE(overlay.quads.empty());
}

TEST_F(Draw, TextEmitsOneQuadPerVisibleGlyph) {
  struct Case {
    const char* text;
    const char* language;
    size_t quads;
  } cases[] = {
      {"Hello World", "en", 10},  // the space has nothing to draw
      {"A\nB C", "en", 3},
      {"时间", "zh", 2},
  };
  for (const Case& k : cases) {
    UiText* t = Text(k.text, {100, 100}, {600, 200});
    t->language = k.language;
    Frame();
    EXPECT_EQ(overlay.quads.size(), k.quads) << k.text;
    for (const auto& d : overlay.quads) {
      EXPECT_NE(d.quad.texture, 0u);
      // Texels map one to one to pixels: sharp glyphs.
      const RecordingOverlay::Texture& tex = overlay.textures.at(d.quad.texture);
      const Vec2 size = d.quad.corners[2] - d.quad.corners[0];
      EXPECT_NEAR(size.x, (d.quad.uv1.x - d.quad.uv0.x) * tex.width, 1e-3f);
      // The v difference is taken the other way round from u: texture row 0 is at v = 0 but screen
      // y points up, so the bottom corner has the larger v.
      EXPECT_NEAR(size.y, (d.quad.uv0.y - d.quad.uv1.y) * tex.height, 1e-3f);
    }
    // Without removing the text, the next case would count its glyphs too: 10 + 3 instead of 3.
    scene.Destroy(&t->gameObject());
    scene.FlushDestroyed();
  }
}

TEST_F(Draw, CrossFadeRunsOnUnscaledTimeAndFadedOutDrawsNothing) {
  UiImage* img = Image({10, 10}, {50, 50}, UiImage::Shape::Rectangle, {1, 1, 1, 0.8f});
  img->CrossFadeAlpha(0, 0.5f);
  TimeTestAccess::SetUnscaledDelta(0.25f);
  img->Update();
  // Half of the 0.5 second fade has passed, so the fade is 0.5 and multiplies the image's own
  // alpha: 0.8 * 0.5 = 0.4.
  EXPECT_NEAR(img->drawColor().w, 0.4f, 1e-5f);
  Frame();
  ASSERT_EQ(overlay.quads.size(), 1u);
  EXPECT_NEAR(overlay.quads[0].quad.color.w, 0.4f, 1e-5f);
  img->Update();
  img->Update();  // past the end: stays at the target
  EXPECT_EQ(img->fadeAlpha(), 0.0f);
  Frame();
  EXPECT_TRUE(overlay.quads.empty());
  img->CrossFadeAlpha(1, 0);  // no duration: at once
  EXPECT_NEAR(img->drawColor().w, 0.8f, 1e-5f);
  TimeTestAccess::SetUnscaledDelta(0);
}

TEST_F(Draw, TextIsRasterisedAtTheScreenSizeOfEachFrame) {
  UiText* t = Text("Angle", {100, 100}, {600, 200});
  t->fontSize = 30;
  // Distance from the leftmost bottom-left corner to the rightmost top-right corner. It needs at
  // least one quad to mean anything.
  auto inkWidth = [](const RecordingOverlay& o) {
    float lo = 1e9f, hi = -1e9f;
    for (const auto& d : o.quads) {
      lo = std::min(lo, d.quad.corners[0].x);
      hi = std::max(hi, d.quad.corners[2].x);
    }
    return hi - lo;
  };
  Frame();
  const float small = inkWidth(overlay);
  RecordingOverlay big({1920, 1080});
  UiCanvas::DrawAll(scene, big);
  // 1920 x 1080 is 1.5 times the 1280 x 720 screen, so font size 30 becomes 45 pixels.
  EXPECT_EQ(t->CurrentLayout().pixelSize, 45);
  // Glyph quads match their texels one to one, so the width need not grow by exactly 1.5; the
  // tolerance allows for that.
  EXPECT_NEAR(inkWidth(big) / small, 1.5f, 0.06f);
  // A changed text is laid out again.
  t->text = "Angle Angle";
  Frame();
  EXPECT_GT(inkWidth(overlay), small * 1.8f);
  // The screen size is static and would otherwise carry over into later tests.
  UiCanvas::SetScreen({1280, 720});
}

TEST_F(Draw, TextShadowDrawsUnderTheGlyphs) {
  UiText* t = Text("Life", {100, 100}, {300, 100});
  t->color = {1, 1, 1, 0.5f};
  t->shadowColor = {0, 0, 0, 0.8f};
  t->shadowOffset = {3, -3};
  Frame();
  // Four letters make eight quads: all the shadows first, then the glyphs in the same order, so
  // quad i pairs with quad i + 4.
  ASSERT_EQ(overlay.quads.size(), 8u);
  for (size_t i = 0; i < 4; ++i) {
    const OverlayQuad& shadow = overlay.quads[i].quad;
    const OverlayQuad& glyph = overlay.quads[i + 4].quad;
    EXPECT_EQ(shadow.corners[0], glyph.corners[0] + Vec2(3, -3));
    EXPECT_EQ(shadow.uv0, glyph.uv0);
    // The shadow fades with the text: its alpha 0.8 times the text's 0.5 is 0.4.
    EXPECT_NEAR(shadow.color.w, 0.4f, 1e-5f);
  }
}

TEST_F(Draw, ThaiDrawsEveryShapedGlyphWithInk) {
  UiText* t = Text("ที่นี่", {100, 100}, {600, 200});
  t->language = "th";
  Frame();
  size_t inked = 0;
  // Counts the laid out glyphs that own a place in the atlas; a negative page marks one with
  // nothing to draw. The lookup uses the layout's pixel size, so it asks for the same bitmaps the
  // frame drew.
  for (const LaidGlyph& g : t->CurrentLayout().glyphs)
    inked += TextEngine::Get().Glyph(g.face, g.glyph, t->CurrentLayout().pixelSize).page >= 0;
  EXPECT_EQ(overlay.quads.size(), inked);
  EXPECT_EQ(inked, 6u);  // three consonants, each with its marks as separate glyphs
}

TEST_F(Draw, ShapesAndOrder) {
  Image({100, 100}, {200, 100}, UiImage::Shape::RoundedRectangle, {1, 0, 0, 1});
  Frame();
  EXPECT_EQ(overlay.quads.size(), 9u);
  for (const auto& d : overlay.quads) {
    // Every corner must stay within the widget's rect, 100 to 300 by 100 to 200, with a little
    // slack for float rounding.
    for (const Vec2& c : d.quad.corners) {
      EXPECT_GE(c.x, 100 - 1e-3f);
      EXPECT_LE(c.x, 300 + 1e-3f);
      EXPECT_GE(c.y, 100 - 1e-3f);
      EXPECT_LE(c.y, 200 + 1e-3f);
    }
  }
  // A later canvas with a lower sort order draws first.
  SceneObject* under = MakeCanvas(scene, "Under", -1);
  UiRect* r = MakeRect(scene, "Dot", under, {0, 0}, {10, 10});
  r->gameObject().AddComponent<UiImage>()->color = {0, 0, 1, 1};
  Frame();
  ASSERT_EQ(overlay.quads.size(), 10u);
  EXPECT_EQ(overlay.quads.front().quad.color, Vec4(0, 0, 1, 1));
}

TEST_F(Draw, PixelsOfShapesFillAndPressedState) {
  Image({100, 100}, {200, 100}, UiImage::Shape::Rectangle, {1, 0, 0, 1});
  Image({400, 100}, {100, 100}, UiImage::Shape::Circle, {0, 1, 0, 1});
  Image({600, 100}, {200, 100}, UiImage::Shape::RoundedRectangle, {0, 0, 1, 1})->cornerRadius = 30;
  Image({900, 100}, {100, 100}, UiImage::Shape::Arrow, {1, 1, 0, 1});
  UiImage* half = Image({100, 400}, {200, 100}, UiImage::Shape::RoundedRectangle, {1, 1, 1, 1});
  // The image spans x = 100 to 300, so half filled it ends at 200; the probes at 150 and 250 lie
  // on either side.
  half->fillAmount = 0.5f;
  UiButton* b = MakeButton(scene, "Button", canvas, {400, 400}, {100, 100});
  b->pressedTint = {0.5f, 0.5f, 0.5f, 1};
  // The press is never released, so the frame below shows the button with its pressed tint.
  b->PointerDown({0, {450, 450}, {0, 0}});
  Frame();
  // Every clip pushed while drawing must have been popped, or it would cut the quads of whatever
  // is drawn next.
  EXPECT_EQ(overlay.clipDepth(), 0);
  const std::vector<uint8_t> img = overlay.Rasterise(kBackground);

  // Expected colours at single pixels. The circle has radius 50 about (450, 150): the centre of
  // pixel (403, 103) is about 66 away, so it shows background, while that of (450, 198) is 48.5
  // away and inside.
  struct Probe {
    int x, y;
    Vec4 color;
    const char* what;
  } probes[] = {
      {200, 150, {1, 0, 0, 1}, "rectangle inside"},
      {99, 150, kBackground, "rectangle outside"},
      {450, 150, {0, 1, 0, 1}, "circle centre"},
      {403, 103, kBackground, "circle's square corner"},
      {450, 198, {0, 1, 0, 1}, "circle top edge"},
      {602, 102, kBackground, "rounded corner"},
      {700, 101, {0, 0, 1, 1}, "rounded edge middle"},
      {950, 190, {1, 1, 0, 1}, "arrow tip"},
      {905, 130, kBackground, "beside the arrow's shaft"},
      {950, 110, {1, 1, 0, 1}, "arrow shaft"},
      {150, 450, {1, 1, 1, 1}, "filled half"},
      {250, 450, kBackground, "unfilled half"},
      {450, 450, {0.5f, 0.5f, 0.5f, 1}, "pressed button"},
  };
  for (const Probe& p : probes) {
    const Vec4 c = At(img, p.x, p.y);
    // Alpha is left out because it is 1 everywhere over an opaque background. The tolerance covers
    // rounding to bytes: 0.5 is stored as 128, which reads back as 0.502.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(c[k], p.color[k], 0.02f) << p.what;
  }
  // The rim is soft: a pixel on the circle's edge is between the two colours.
  const Vec4 rim = At(img, 450, 199);
  EXPECT_GT(rim.y, 0.05f);
  EXPECT_LT(rim.y, 0.95f);
}

TEST_F(Draw, TextInkAndAtlasGrowth) {
  UiText* t = Text("Press", {100, 100}, {400, 100});
  t->color = {1, 1, 0, 1};
  t->fontSize = 40;
  Frame();
  // Glyphs added after the page exists reach the texture through an update.
  t->text = "Zoom";
  Frame();
  std::vector<uint8_t> img = overlay.Rasterise(kBackground);
  // The text is yellow on black, so red alone measures its coverage. The loops cover exactly the
  // text's rect.
  int ink = 0;
  for (int y = 100; y < 200; ++y)
    for (int x = 100; x < 500; ++x) ink += At(img, x, y).x > 0.5f;
  EXPECT_GT(ink, 300);

  // Many sizes of many ideographs fill more than one page; every quad uses a live texture.
  t->language = "zh";
  t->text = "集装箱装上卡车从卸下附近没有可以切换的其他机械双击跳过等待加载关卡生命";
  t->wrap = true;
  // Each pixel size needs its own bitmaps, so stepping the size fills the atlas. It stops at the
  // second page or after at most 16 sizes, 30 to 90; pages filled by earlier tests count as well.
  for (int size = 30; size <= 90 && TextEngine::Get().atlas().pageCount() < 2; size += 4) {
    t->fontSize = float(size);
    Frame();
  }
  EXPECT_GE(TextEngine::Get().atlas().pageCount(), 2);
  img = overlay.Rasterise(kBackground);
  int drawn = 0;
  // count gives 0 or 1 for each quad, so the sum reaches the number of quads only if every texture
  // is live.
  for (const auto& d : overlay.quads) drawn += overlay.textures.count(d.quad.texture);
  EXPECT_EQ(drawn, int(overlay.quads.size()));
}

}  // namespace
}  // namespace qs
