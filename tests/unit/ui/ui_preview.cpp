// Developer tool: renders a sample screen (HUD line, alert, button, toggle, drop-down, scroll
// bar, lamp and arrow) in each of the 12 languages on the CPU and writes PNGs, one per language
// and a sheet of all of them, so a person can check that the UI is clean and legible.
//   ui_preview OUTDIR [WIDTH HEIGHT]
#include <stb/stb_image_write.h>

#include <cstdio>
#include <string>

#include "engine/core/scene.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_scrollbar.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "game/flow/display_texts.h"
#include "recording_overlay.h"

namespace qs {
namespace {

// Colours are red, green, blue and alpha from 0 to 1. kPanel's alpha of 0.85 lets some of the sky
// show through the HUD line and the bar's track.
const Vec4 kSky{0.16f, 0.22f, 0.30f, 1};
const Vec4 kPanel{0.08f, 0.10f, 0.13f, 0.85f};
const Vec4 kAccent{0.95f, 0.62f, 0.12f, 1};
const Vec4 kButton{0.18f, 0.46f, 0.78f, 1};

// The position is the offset of the pivot from the anchor, with y pointing up. The HUD line has
// both at the top centre, so {0, -16} puts its upper edge 16 units below the top of the canvas.
UiRect* Rect(Scene& s, SceneObject* parent, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
  return ui::AddRect(s, parent, "Widget", anchor, pivot, pos, size);
}

UiText* Label(Scene& s, SceneObject* parent, const std::string& text, float size,
              TextAlignH align = TextAlignH::Center) {
  return ui::AddLabel(s, parent, text, size, align);
}

UiImage* Shape(UiRect* r, UiImage::Shape shape, Vec4 color, float radius = 12) {
  return ui::AddShape(r, shape, color, radius);
}

// Builds a new scene for each call, draws it once and returns its RGBA bytes, four per pixel,
// which main writes out and shrinks into the sheet. lang must be a valid index into
// texts.languages().
std::vector<uint8_t> RenderLanguage(const DisplayTexts& texts, int lang, Vec2 screen) {
  // A field with no text in this language shows its own key, so a gap is visible in the picture
  // instead of stopping the run.
  auto text = [&](const char* field) {
    const std::string* s = texts.Get(field, lang);
    return s ? *s : std::string(field);
  };
  // This setting is static and outlives the call, so each render sets its own language before it
  // creates any label.
  UiText::SetDefaultLanguage(texts.languages()[size_t(lang)]);
  Scene scene("preview");
  SceneObject* canvas = scene.CreateObject("Canvas");
  canvas->AddComponent<UiCanvas>();
  canvas->AddComponent<UiRect>();
  canvas->AddComponent<UiImage>()->color = kSky;

  // HUD line along the top.
  UiRect* hud = Rect(scene, canvas, {0.5f, 1}, {0.5f, 1}, {0, -16}, {1240, 56});
  Shape(hud, UiImage::Shape::RoundedRectangle, kPanel, 16);
  UiText* hudText = Label(scene, &hud->gameObject(),
                          text("timeName") + ": 01:15    " + text("distanceName") + ": 0.42 m    " +
                              text("angleName") + ": 2.5°    " + text("containerName") + ": 1/3",
                          28);
  hudText->shadowColor = {0, 0, 0, 0.7f};

  // Alert line in the middle, wrapping.
  UiRect* alert = Rect(scene, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-170, 160}, {760, 130});
  UiText* alertText =
      Label(scene, &alert->gameObject(), text("allowedName") + "\n" + text("pressName"), 34);
  alertText->color = kAccent;
  alertText->shadowColor = {0, 0, 0, 0.6f};

  // Button.
  UiRect* br = Rect(scene, canvas, {0, 0}, {0, 0}, {60, 260}, {320, 80});
  auto* button = br->gameObject().AddComponent<UiButton>();
  button->targetGraphic = Shape(br, UiImage::Shape::RoundedRectangle, kButton, 18);
  Label(scene, &br->gameObject(), text("repairName"), 30);

  // Toggle with its label.
  UiRect* tr = Rect(scene, canvas, {0, 0}, {0, 0}, {60, 160}, {56, 56});
  auto* toggle = tr->gameObject().AddComponent<UiToggle>();
  toggle->targetGraphic = Shape(tr, UiImage::Shape::RoundedRectangle, {0.9f, 0.9f, 0.9f, 1}, 10);
  // The mark is a child of the toggle's box and so draws over it; 34 units centred in 56 leave a
  // rim of 11 on each side.
  UiRect* check = Rect(scene, &tr->gameObject(), {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {34, 34});
  toggle->graphic = Shape(check, UiImage::Shape::RoundedRectangle, kButton, 7);
  // Called once graphic is assigned, because the toggle shows or hides that image to match its
  // state.
  toggle->SetIsOnWithoutNotify(true);
  UiRect* tl = Rect(scene, canvas, {0, 0}, {0, 0}, {130, 160}, {520, 56});
  Label(scene, &tl->gameObject(), text("transparentName") + " : Yes", 28, TextAlignH::Left);

  // Drop-down of languages, open.
  UiRect* dr = Rect(scene, canvas, {1, 0}, {1, 0}, {-60, 560}, {300, 56});
  auto* dd = dr->gameObject().AddComponent<UiDropdown>();
  dd->targetGraphic = Shape(dr, UiImage::Shape::RoundedRectangle, {0.9f, 0.9f, 0.9f, 1}, 10);
  // "Auto" takes index 0, so the remaining entries have to follow the order of texts.languages()
  // for the selection below to name the language being drawn.
  dd->options = {"Auto", "English", "Français", "Deutsch", "Español", "Italiano", "Русский",
                 "中文", "한국어",  "ไทย",      "日本語",  "Türkçe",  "Português"};
  dd->itemHeight = 34;
  dd->fontSize = 22;
  UiText* caption = Label(scene, &dr->gameObject(), "", 26, TextAlignH::Left);
  caption->color = {0.1f, 0.1f, 0.1f, 1};
  dd->captionText = caption;
  UiRect* arrowDown = Rect(scene, &dr->gameObject(), {1, 0.5f}, {0.5f, 0.5f}, {-24, 0}, {22, 22});
  Shape(arrowDown, UiImage::Shape::Arrow, {0.2f, 0.2f, 0.2f, 1});
  arrowDown->transform().setLocalEulerAngles({0, 0, 180});
  // Language 0 selects entry 1. The options and captionText must be in place by now, since this
  // call fills the empty caption with the chosen option.
  dd->SetValueWithoutNotify(lang + 1);
  dd->Show();

  // Upgrade bar: a scroll bar whose handle shows the level.
  UiRect* sr = Rect(scene, canvas, {0, 0}, {0, 0}, {60, 60}, {520, 36});
  auto* bar = sr->gameObject().AddComponent<UiScrollbar>();
  bar->targetGraphic = Shape(sr, UiImage::Shape::RoundedRectangle, kPanel, 18);
  // The handle starts with no size because the scroll bar places it: size 0.5 and value 0 make it
  // cover the left 260 of the track's 520 units.
  UiRect* handle = Rect(scene, &sr->gameObject(), {0, 0}, {0, 0}, {0, 0}, {0, 0});
  Shape(handle, UiImage::Shape::RoundedRectangle, kAccent, 18);
  bar->handleRect = handle;
  bar->SetSize(0.5f);
  bar->SetValueWithoutNotify(0);

  // Attach lamp and navigation arrow.
  UiRect* lamp = Rect(scene, canvas, {1, 0}, {1, 0}, {-400, 60}, {90, 90});
  Shape(lamp, UiImage::Shape::Circle, {0, 1, 0.3f, 1});
  UiRect* navi = Rect(scene, canvas, {0.5f, 0}, {0.5f, 0}, {0, 120}, {90, 120});
  Shape(navi, UiImage::Shape::Arrow, {1, 0.15f, 0.1f, 1});
  navi->transform().setLocalEulerAngles({0, 0, -30});

  // The draw calls are collected first and turned into pixels afterwards, so DrawAll has to come
  // before Rasterise.
  test::RecordingOverlay overlay(screen);
  UiCanvas::DrawAll(scene, overlay);
  return overlay.Rasterise({0, 0, 0, 1});
}

}  // namespace
}  // namespace qs

// Returns 2 for wrong usage and 1 when the texts cannot be loaded or a language's PNG cannot be
// written. Such a write failure ends the run before the sheet is written, but leaves the earlier
// PNGs in place.
int main(int argc, char** argv) {
  if (argc != 2 && argc != 4) {
    std::fprintf(stderr, "usage: %s OUTDIR [WIDTH HEIGHT]\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  const qs::Vec2 screen =
      argc == 4 ? qs::Vec2(std::stof(argv[2]), std::stof(argv[3])) : qs::Vec2(1280, 720);
  qs::DisplayTexts texts;
  std::string error;
  if (!texts.Load(qs::AssetDir() + "/lang/texts.json", &error)) {
    std::fprintf(stderr, "ui_preview: %s\n", error.c_str());
    return 1;
  }
  const int w = int(screen.x), h = int(screen.y), cols = 3;
  // Rounds up so that a partly filled last row still gets room: 12 languages need 4 rows, 13 would
  // need 5.
  const int n = int(texts.languages().size()), rows = (n + cols - 1) / cols;
  // The sheet is at half size: enough to compare layouts side by side.
  const int sw = w / 2, sh = h / 2;
  // Filled with opaque white, which remains in any cell that no language fills.
  std::vector<uint8_t> sheet(size_t(sw) * cols * size_t(sh) * rows * 4, 255);
  for (int lang = 0; lang < n; ++lang) {
    const std::vector<uint8_t> img = qs::RenderLanguage(texts, lang, screen);
    const std::string path = dir + "/ui_" + texts.languages()[size_t(lang)] + ".png";
    if (!stbi_write_png(path.c_str(), w, h, 4, img.data(), w * 4)) {
      std::fprintf(stderr, "ui_preview: cannot write %s\n", path.c_str());
      return 1;
    }
    // Cells fill from left to right, then down: at 1280 x 720, language 4 goes to column 1, row 1,
    // at pixel (640, 360).
    const int ox = (lang % cols) * sw, oy = (lang / cols) * sh;
    for (int y = 0; y < sh; ++y)
      for (int x = 0; x < sw; ++x)
        for (int k = 0; k < 4; ++k) {
          // Averages a 2 x 2 block per channel, with d / 2 choosing the row and d % 2 the column.
          // The sum can reach 1020, too much for a byte, and the division rounds down: 10, 20, 30
          // and 41 give 25. With an odd width or height, the last column or row is left out.
          int sum = 0;
          for (int d = 0; d < 4; ++d)
            sum += img[(size_t(2 * y + d / 2) * w + size_t(2 * x + d % 2)) * 4 + size_t(k)];
          sheet[(size_t(oy + y) * sw * cols + size_t(ox + x)) * 4 + size_t(k)] = uint8_t(sum / 4);
        }
    std::printf("%s\n", path.c_str());
  }
  const std::string sheetPath = dir + "/ui_all_languages.png";
  stbi_write_png(sheetPath.c_str(), sw * cols, sh * rows, 4, sheet.data(), sw * cols * 4);
  std::printf("%s\n", sheetPath.c_str());
  return 0;
}
