/*
 * Puts together the menu's cards, bands, buttons and labels from rects, and keeps each label
 * inside its box. Rect creates the scene object, Fill and Text add what it shows, and the larger
 * pieces stack several such rects on one another. Text attaches a MenuTextFit, which compares the
 * text, box and language with its last fit every frame and shrinks the font after a change. Word
 * also attaches a TextLanguageChanger; when that swaps the string, the fit sees a new text and
 * measures again.
 */
#include "game/menus/menu_widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/core/scene_object.h"
#include "engine/ui/text/text_engine.h"
#include "game/menus/text_language_changer.h"

namespace qs {

using namespace menu_look;

namespace {

// Alpha is kept, so a button's darker lip is as opaque as its face.
Vec4 Shade(Vec4 c, float k) {
  return {c.x * k, c.y * k, c.z * k, c.w};
}

}  // namespace

void MenuTextFit::Apply() {
  UiText* t = gameObject().GetComponent<UiText>();
  const UiRect* r = gameObject().GetComponent<UiRect>();
  if (!t || !r) return;
  const Vec2 box = r->Resolve().size();
  // Runs every frame, so the layout is measured only when one of these three differs from the last
  // fit. A new baseSize alone does not start a fit.
  if (t->text == last_ && box == lastBox_ && t->effectiveLanguage() == lastLanguage_) return;
  last_ = t->text;
  lastBox_ = box;
  lastLanguage_ = t->effectiveLanguage();
  // Starts from baseSize, not from the present size, so a text that becomes shorter grows back.
  t->fontSize = FittedSize(*t, box, baseSize);
}

float MenuTextFit::FittedSize(const UiText& t, Vec2 box, float base) {
  const float floor = base * kFitFloor;
  float size = base;
  TextEngine& engine = TextEngine::Get();
  // Wrapped text reaches the floor on its ninth shrink (0.92 to the ninth is about 0.47, under
  // 0.5), well within the sixteen passes.
  for (int i = 0; i < 16; ++i) {
    TextLayoutRequest rq;
    rq.text = t.text;
    rq.language = t.effectiveLanguage();
    rq.pixelSize = size;
    rq.wrap = t.wrap;
    rq.box = t.wrap ? box : Vec2(0, 0);
    const Vec2 need = engine.Layout(rq).size;
    if (need.x <= box.x && need.y <= box.y) break;
    // A line of size 28 that needs 400 x 30 in a box of 300 x 56 gives sx 0.75 and sy 1.87, so the
    // next size is 28 * 0.75 * 0.98 = 20.58. An empty text needs nothing and keeps its base size.
    const float sx = need.x > 0 ? box.x / need.x : 1, sy = need.y > 0 ? box.y / need.y : 1;
    // One line scales straight to the box; wrapped text re-flows, so it steps down.
    size = std::max(floor, t.wrap ? size * 0.92f : size * std::min(sx, sy) * 0.98f);
    if (size <= floor) break;
  }
  // Rounds down because rounding up could overflow the box again. A base of 25 stopped at its
  // floor of 12.5 gives 12.
  return std::floor(size);
}

// An entry that is missing or empty falls back to language 0, and a key without that entry shows
// as the key itself.
std::string MenuBuilder::T(const char* key) const {
  const std::string* s = texts.Get(key, language);
  if (!s || s->empty()) s = texts.Get(key, 0);
  return s ? *s : std::string(key);
}

// TextLanguageChanger indexes this list by language number, so every language gets a slot, filled
// by fallback where it has no entry of its own.
std::vector<std::string> MenuBuilder::Entries(const char* key) const {
  std::vector<std::string> out;
  for (size_t i = 0; i < texts.languages().size(); ++i) {
    const std::string* s = texts.Get(key, int(i));
    const std::string* en = texts.Get(key, 0);
    out.push_back(s && !s->empty() ? *s : en ? *en : std::string(key));
  }
  return out;
}

// Both anchors are one point, so sizeDelta is the rect's own size and pos is measured from that
// point.
UiRect* MenuBuilder::Rect(SceneObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
                          Vec2 size) const {
  SceneObject* o = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
  auto* r = o->AddComponent<UiRect>();
  r->SetAnchors(anchor, anchor);
  r->pivot = pivot;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

// Callers inset the result with a negative sizeDelta, which the centred pivot splits evenly: -14
// leaves 7 on each side.
UiRect* MenuBuilder::Stretch(SceneObject* parent, const char* name) const {
  UiRect* r = Rect(parent, name, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  r->Stretch();
  return r;
}

UiImage* MenuBuilder::Fill(UiRect* r, Vec4 color, float radius, bool catchesTouches) {
  auto* img = r->gameObject().AddComponent<UiImage>();
  img->shape = radius > 0 ? UiImage::Shape::RoundedRectangle : UiImage::Shape::Rectangle;
  img->cornerRadius = radius;
  img->color = color;
  img->raycastTarget = catchesTouches;
  return img;
}

// The fit overwrites fontSize, so resizing a text later means changing baseSize.
UiText* MenuBuilder::Text(UiRect* r, const std::string& text, float size, Vec4 color,
                          TextAlignH align, bool wrap) const {
  auto* t = r->gameObject().AddComponent<UiText>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignH = align;
  t->wrap = wrap;
  auto* fit = r->gameObject().AddComponent<MenuTextFit>();
  fit->baseSize = size;
  return t;
}

UiText* MenuBuilder::Word(UiRect* r, const char* key, float size, Vec4 color, TextAlignH align,
                          bool wrap) const {
  UiText* t = Text(r, T(key), size, color, align, wrap);
  auto* follow = r->gameObject().AddComponent<TextLanguageChanger>();
  follow->textDictionary = Entries(key);
  follow->txt = t;
  return t;
}

SceneObject* MenuBuilder::Layer(SceneObject* parent, const char* name, bool dim) const {
  UiRect* r = Stretch(parent, name);
  if (dim) Fill(r, kDim, 0, true);
  return &r->gameObject();
}

// The size is that of the body; the rim is larger by its width on each side, so a 540 x 620 card
// takes up 546 x 626. The rim catches touches for the whole card.
SceneObject* MenuBuilder::Card(SceneObject* parent, Vec2 pos, Vec2 size) const {
  UiRect* rim = At(parent, "Card", pos, size + Vec2(2 * kRimWidth));
  Fill(rim, kRim, kCardRadius + kRimWidth, true);
  UiRect* body = Stretch(&rim->gameObject(), "Body");
  body->sizeDelta = Vec2(-2 * kRimWidth);
  Fill(body, kCard, kCardRadius);
  return &body->gameObject();
}

UiText* MenuBuilder::Band(SceneObject* card, const char* titleKey, float height, Vec4 color) const {
  UiRect* band = Rect(card, "Band", {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, height});
  band->SetAnchors({0, 1}, {1, 1});
  Fill(band, color, kCardRadius);
  // Covers the band's lower rounded corners, so only its top follows the card's outline.
  UiRect* square =
      Rect(&band->gameObject(), "Square", {0.5f, 0}, {0.5f, 0}, {0, 0}, {0, height * 0.5f});
  square->SetAnchors({0, 0}, {1, 0});
  Fill(square, color, 0);
  // The inset is the same on both sides to keep the title centred: a band 76 high leaves 92 on
  // each.
  UiRect* title = Stretch(&band->gameObject(), "Title");
  // Room on the right for a close button.
  title->sizeDelta = {-2 * (height + 16), -10};
  return Word(title, titleKey, height * 0.52f, kText);
}

MenuBuilder::ButtonParts MenuBuilder::Button(SceneObject* parent, const char* name, Vec2 pos,
                                             Vec2 size, Vec4 color, const char* labelKey,
                                             float fontSize, std::function<void()> onClick,
                                             const std::string& text) const {
  ButtonParts out;
  UiRect* root = At(parent, name, pos, size);
  Fill(root, Shade(color, kLipShade), kButtonRadius, true);
  out.button = root->gameObject().AddComponent<UiButton>();
  UiRect* face = Stretch(&root->gameObject(), "Face");
  // The face is shorter than the root by the lip and raised by half of it, so both tops meet and
  // the lip shows only below: a button 90 high has a face of 83, raised 3.5.
  face->sizeDelta = {0, -kButtonLip};
  face->anchoredPosition = {0, kButtonLip * 0.5f};
  out.face = Fill(face, color, kButtonRadius, true);
  out.button->targetGraphic = out.face;
  UiRect* gloss = Rect(&face->gameObject(), "Gloss", {0.5f, 1}, {0.5f, 1}, {0, -4},
                       {-12, (size.y - kButtonLip) * 0.38f});
  gloss->SetAnchors({0, 1}, {1, 1});
  Fill(gloss, {1, 1, 1, 0.07f}, kButtonRadius - 5);
  UiRect* label = Stretch(&face->gameObject(), "Label");
  label->sizeDelta = {-28, -10};
  out.label =
      labelKey ? Word(label, labelKey, fontSize, kText) : Text(label, text, fontSize, kText);
  out.label->shadowColor = {0, 0, 0, 0.35f};
  if (onClick) out.button->onClick.AddListener(std::move(onClick));
  return out;
}

UiButton* MenuBuilder::CloseButton(SceneObject* card, const char* name,
                                   std::function<void()> onClick) const {
  constexpr float kSize = kTouchHeight;
  UiRect* r = Rect(card, name, {1, 1}, {1, 1}, {-8, -8}, {kSize, kSize});
  auto* button = r->gameObject().AddComponent<UiButton>();
  UiRect* disc = Stretch(&r->gameObject(), "Face");
  disc->sizeDelta = {-14, -14};
  auto* face = Fill(disc, Shade(kRed, 0.9f), 0, true);
  // Fill chose a plain rectangle for radius 0, so the shape is set afterwards.
  face->shape = UiImage::Shape::Circle;
  button->targetGraphic = face;
  for (float deg : {45.0f, -45.0f}) {
    UiRect* bar = At(&disc->gameObject(), "Bar", {0, 0}, {36, 7});
    bar->transform().setLocalEulerAngles({0, 0, deg});
    Fill(bar, kText, 3.5f);
  }
  if (onClick) button->onClick.AddListener(std::move(onClick));
  return button;
}

}  // namespace qs
