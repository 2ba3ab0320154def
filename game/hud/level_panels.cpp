// The level scene's panels and HUD, built from shapes and texts (no picture files).
//
// Look: dark navy cards with a lighter rim on a dimmed screen, a coloured heading band per
// state (green success, red time-out and game over, amber damage), chunky rounded buttons
// with a darker lip below the face (green goes on, blue tries again, slate leaves, purple
// skips), amber for points and highlights, white text with a soft shadow on the HUD.
//
// Layout: canvas units of the 1280 x 720 reference; a 19.5:9 phone shows 1412 x 652 of them
// (UiCanvas blends width and height), a 4:3 tablet 1108 x 831. Every card is at most 600 tall
// and 940 wide, HUD pieces hug the corners, and the panels draw on a canvas of their own above
// every other widget, so that a paused game cannot be touched through them. The damage panel
// alone does not dim the screen: the player may switch to another machine while it shows.
//
// Words: every label comes from the texts table by key, in the build's language, and shrinks
// to fit its box (labels the level controller writes later shrink as they change), so long
// German and Russian words stay inside their buttons.
#include "game/hud/level_panels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/scene_object.h"
#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_shapes.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/damage_panel.h"
#include "game/hud/hud_indicators.h"
#include "game/hud/scroll_text_controller.h"

namespace qs {
namespace {

// ---- Look, tuned by eye on the preview tool's pictures -------------------------------------
namespace look {
const Vec4 kDim{0.02f, 0.04f, 0.08f, 0.66f};   // behind modal panels
const Vec4 kRim{0.30f, 0.40f, 0.56f, 1};       // a card's edge
const Vec4 kCard{0.09f, 0.13f, 0.21f, 1};      // a card
const Vec4 kRow{0.14f, 0.20f, 0.30f, 1};       // a result row on a card
const Vec4 kHud{0.05f, 0.08f, 0.13f, 0.74f};   // HUD plates over the yard
const Vec4 kDial{0.05f, 0.08f, 0.13f, 0.88f};  // round HUD faces, busier inside
const Vec4 kText{0.97f, 0.98f, 1, 1};
const Vec4 kMuted{0.68f, 0.75f, 0.86f, 1};
const Vec4 kInk{0.08f, 0.10f, 0.16f, 1};  // dark text on amber
const Vec4 kAmber{1.0f, 0.74f, 0.18f, 1};
const Vec4 kGreen{0.22f, 0.74f, 0.40f, 1};
const Vec4 kRed{0.90f, 0.29f, 0.29f, 1};
const Vec4 kOrange{0.96f, 0.55f, 0.16f, 1};
const Vec4 kBlue{0.22f, 0.52f, 0.94f, 1};
const Vec4 kSlate{0.36f, 0.42f, 0.53f, 1};
const Vec4 kPurple{0.55f, 0.38f, 0.93f, 1};
const Vec4 kContainer{0.93f, 0.42f, 0.16f, 1};
const Vec4 kHeart{0.95f, 0.30f, 0.36f, 1};
const Vec4 kShadow{0, 0, 0, 0.55f};
constexpr float kCardRadius = 30, kRimWidth = 3;
constexpr float kButtonRadius = 22, kButtonLip = 7;  // the darker edge under a button's face
constexpr float kLipShade = 0.68f;                   // the lip's colour: the face's times this
constexpr float kFitFloor = 0.55f;                   // a label shrinks to this share at most
}  // namespace look

// ---- Speedometer. The needle rule is the level controller's: 0 km/h at 47.57 degrees, and
// -154.83 degrees per 80 km/h, about the needle's Z. The needle is drawn along -X, so the mark
// of a speed sits at 180 degrees plus the needle's angle for it.
constexpr float kNeedleZeroDeg = 47.57f;
constexpr float kNeedleDegPerKmh = -154.83f / 80.0f;
// A face to 140 km/h sweeps 271 degrees, even about the top; the machines run at up to 45.
constexpr int kDialTopKmh = 140, kDialMajorKmh = 20, kDialMinorKmh = 10;
float DialMarkDeg(float kmh) {
  return 180.0f + kNeedleZeroDeg + kNeedleDegPerKmh * kmh;
}

// The banner's band opens at a fixed height-scale rate (ScrollTextController), so its full
// height scale sets how long it takes: 0.1 opens it in 0.67 s, as the texts slide in.
constexpr float kBannerFullScaleY = 0.1f, kBannerHeight = 84;

// ---- Icons, drawn with the overlay's anti-aliased shapes ------------------------------------

// clang-format off
enum class Icon {
  None, Pause, Play, Retry, Home, Next, Skip, Coin, Video, Wrench, Container, Heart, Clock,
  Target, Angle, Star, Warning, Ring, Needle, Dial
};
// clang-format on

// One icon in its rect: drawn in a unit square centred in the rect (x, y in -0.5..0.5 of its
// shorter side), in `color`; cut-outs (a clock's face, a door) in `hole`.
class PanelIcon : public UiGraphic {
 public:
  Icon kind = Icon::None;
  Vec4 hole{0, 0, 0, 0};
  PanelIcon() { raycastTarget = false; }
  void Draw(UiDrawContext& ctx, const UiLayout& l) override;
  std::unique_ptr<Component> Clone() const override { return std::make_unique<PanelIcon>(*this); }

 private:
  struct Pen {
    UiDrawContext& ctx;
    const UiLayout& l;
    Vec2 c;
    float s;
    Vec2 at(Vec2 u) const { return c + u * s; }
    void Disc(Vec2 u, float r, Vec4 col) const {
      const Vec2 p = at(u);
      ctx.shapes.Ellipse(ctx.overlay, l, p - Vec2(r * s), p + Vec2(r * s), col);
    }
    // A rounded bar of size w x h (units) centred at u, turned by deg.
    void Bar(Vec2 u, float w, float h, float deg, Vec4 col, float radius = 0.5f) const {
      UiLayout t = l;
      t.toScreen = l.toScreen * Turned(at(u), deg);
      const Vec2 half{w * s * 0.5f, h * s * 0.5f};
      ctx.shapes.RoundedRect(ctx.overlay, t, -half, half, radius * std::min(w, h) * s, col);
    }
    // A triangle of base w and height h centred at u, its tip along +Y turned by deg.
    void Tri(Vec2 u, float w, float h, float deg, Vec4 col) const {
      // The arrow texture's head spans 88% of its width at the base, v 0.5 to its tip at 0.97.
      const Vec2 half{w * s * 0.5f / 0.88f, h * s * 0.5f};
      UiShapes::Quad(ctx.overlay, l.toScreen * Turned(at(u), deg), -half, half, {0, 0.5f},
                     {1, 0.97f}, col, ctx.shapes.arrow());
    }
    // A line along a circle, drawn as discs a fifth of their width apart.
    void Arc(Vec2 u, float r, float from, float to, float thick, Vec4 col) const {
      const int n =
          std::max(2, int(std::ceil(std::fabs(to - from) * kDeg2Rad * r / (thick * 0.2f))));
      for (int i = 0; i <= n; ++i) {
        const float a = (from + (to - from) * float(i) / float(n)) * kDeg2Rad;
        Disc(u + r * Vec2(std::cos(a), std::sin(a)), thick * 0.5f, col);
      }
    }
    static Affine2 Turned(Vec2 origin, float deg) {
      const float a = deg * kDeg2Rad, cs = std::cos(a), sn = std::sin(a);
      return {origin, {cs, sn}, {-sn, cs}};
    }
  };
  void DrawNeedle(UiDrawContext& ctx, const UiLayout& l, const Vec4& col) const;
  void DrawDial(const Pen& p, const Vec4& col) const;
};

void PanelIcon::DrawNeedle(UiDrawContext& ctx, const UiLayout& l, const Vec4& col) const {
  // Tapered along the rect: the tip at its -X end, the base (the rect's height) at +X.
  const Vec2 size = l.size(), mid = (l.min + l.max) * 0.5f;
  const Vec2 half{size.y * 0.5f / 0.88f, size.x * 0.5f};
  UiShapes::Quad(ctx.overlay, l.toScreen * Pen::Turned(mid, 90), -half, half, {0, 0.5f}, {1, 0.97f},
                 col, ctx.shapes.arrow());
}

void PanelIcon::DrawDial(const Pen& p, const Vec4& col) const {
  const Vec4 minor{col.x, col.y, col.z, col.w * 0.55f};
  for (int v = 0; v <= kDialTopKmh; v += kDialMinorKmh) {
    const bool major = v % kDialMajorKmh == 0;
    const float a = DialMarkDeg(float(v)), len = major ? 0.075f : 0.045f;
    const float r = 0.435f - len * 0.5f;
    const Vec2 u = r * Vec2(std::cos(a * kDeg2Rad), std::sin(a * kDeg2Rad));
    p.Bar(u, len, major ? 0.022f : 0.014f, a, major ? col : minor, 0.3f);
  }
  p.Arc({0, 0}, 0.475f, DialMarkDeg(0), DialMarkDeg(float(kDialTopKmh)), 0.02f,
        {look::kAmber.x, look::kAmber.y, look::kAmber.z, col.w});
}

void PanelIcon::Draw(UiDrawContext& ctx, const UiLayout& l) {
  const Vec4 col = drawColor();
  if (col.w <= 0 || kind == Icon::None) return;
  if (kind == Icon::Needle) return DrawNeedle(ctx, l, col);
  const Vec2 size = l.size();
  const Pen p{ctx, l, (l.min + l.max) * 0.5f, std::min(size.x, size.y)};
  const Vec4 c = col, h{hole.x, hole.y, hole.z, hole.w * fadeAlpha()};
  switch (kind) {
    case Icon::Pause:
      p.Bar({-0.16f, 0}, 0.2f, 0.72f, 0, c, 0.3f);
      p.Bar({0.16f, 0}, 0.2f, 0.72f, 0, c, 0.3f);
      break;
    case Icon::Play:
      p.Tri({0.05f, 0}, 0.8f, 0.72f, -90, c);
      break;
    case Icon::Next:
      p.Tri({-0.17f, 0}, 0.66f, 0.42f, -90, c);
      p.Tri({0.19f, 0}, 0.66f, 0.42f, -90, c);
      break;
    case Icon::Skip:
      p.Tri({-0.24f, 0}, 0.6f, 0.36f, -90, c);
      p.Tri({0.07f, 0}, 0.6f, 0.36f, -90, c);
      p.Bar({0.33f, 0}, 0.11f, 0.6f, 0, c, 0.3f);
      break;
    case Icon::Retry: {
      // A circular arrow turning clockwise, its head at the gap on the upper left.
      p.Arc({0, 0}, 0.3f, 60, -225, 0.12f, c);
      const float a = 135 * kDeg2Rad;
      p.Tri(0.3f * Vec2(std::cos(a), std::sin(a)) + Vec2(0.03f, 0.03f), 0.34f, 0.26f, -45, c);
      break;
    }
    case Icon::Home:
      p.Tri({0, 0.15f}, 0.96f, 0.42f, 0, c);
      p.Bar({0, -0.16f}, 0.62f, 0.44f, 0, c, 0.1f);
      p.Bar({0, -0.25f}, 0.17f, 0.27f, 0, h, 0.2f);
      break;
    case Icon::Coin:
      p.Disc({0, 0}, 0.48f, {0.86f, 0.56f, 0.08f, c.w});
      p.Disc({0, 0}, 0.39f, {1.0f, 0.80f, 0.22f, c.w});
      p.Bar({0, 0}, 0.13f, 0.44f, 0, {0.86f, 0.56f, 0.08f, c.w}, 0.5f);
      p.Disc({-0.2f, 0.2f}, 0.07f, {1, 1, 1, 0.55f * c.w});
      break;
    case Icon::Video:
      p.Bar({-0.1f, 0}, 0.6f, 0.5f, 0, c, 0.18f);
      p.Tri({0.33f, 0}, 0.44f, 0.26f, 90, c);
      break;
    case Icon::Wrench:
      // An open-ended spanner: handle, head, and the jaw cut into the head's far side.
      p.Bar({0.1f, -0.1f}, 0.72f, 0.17f, -45, c, 0.5f);
      p.Disc({-0.19f, 0.19f}, 0.23f, c);
      p.Bar({-0.29f, 0.29f}, 0.17f, 0.26f, 45, h, 0.2f);
      break;
    case Icon::Container:
      p.Bar({0, 0}, 0.98f, 0.64f, 0, c, 0.1f);
      for (int i = -3; i <= 3; ++i) p.Bar({0.12f * float(i), 0}, 0.045f, 0.46f, 0, h, 0.5f);
      break;
    case Icon::Heart:
      p.Disc({-0.1625f, 0.1025f}, 0.23f, c);
      p.Disc({0.1625f, 0.1025f}, 0.23f, c);
      p.Bar({0, -0.06f}, 0.46f, 0.46f, 45, c, 0.08f);
      break;
    case Icon::Clock:
      p.Disc({0, 0}, 0.47f, c);
      p.Disc({0, 0}, 0.36f, h);
      p.Bar({0, 0.11f}, 0.085f, 0.28f, 0, c);
      p.Bar({0.1f, 0}, 0.26f, 0.085f, 0, c);
      break;
    case Icon::Target:
      p.Disc({0, 0}, 0.47f, c);
      p.Disc({0, 0}, 0.35f, h);
      p.Disc({0, 0}, 0.22f, c);
      p.Disc({0, 0}, 0.09f, h);
      break;
    case Icon::Angle: {
      const Vec2 o{-0.36f, -0.3f};
      p.Bar(o + Vec2(0.39f, 0), 0.8f, 0.09f, 0, c);
      const float a = 42 * kDeg2Rad;
      p.Bar(o + 0.39f * Vec2(std::cos(a), std::sin(a)), 0.8f, 0.09f, 42, c);
      p.Arc(o, 0.44f, 4, 38, 0.07f, c);
      break;
    }
    case Icon::Star:
      for (int k = 0; k < 5; ++k) {
        const float phi = 90.0f + 72.0f * float(k), a = phi * kDeg2Rad;
        p.Tri(0.331f * Vec2(std::cos(a), std::sin(a)), 0.235f, 0.338f, phi - 90, c);
      }
      p.Disc({0, 0}, 0.2f, c);
      break;
    case Icon::Warning:
      p.Tri({0, 0}, 1.0f, 0.88f, 0, c);
      p.Bar({0, 0.0f}, 0.1f, 0.32f, 0, h);
      p.Disc({0, -0.25f}, 0.06f, h);
      break;
    case Icon::Ring:
      p.Arc({0, 0}, 0.47f, 0, 360, 0.04f, c);
      break;
    case Icon::Dial:
      DrawDial(p, c);
      break;
    case Icon::None:
    case Icon::Needle:
      break;
  }
}

// ---- Small behaviours of the widgets ----------------------------------------------------------

// Keeps a text inside its rect: whenever the text (or the rect) changes, the font shrinks from
// its base size until the text fits, on one line or, when it wraps, in the box; never below
// look::kFitFloor of the base.
class TextFit : public ComponentT<TextFit> {
 public:
  float baseSize = 28;
  void LateUpdate() override { Apply(); }
  void Apply() {
    UiText* t = gameObject().GetComponent<UiText>();
    const UiRect* r = gameObject().GetComponent<UiRect>();
    if (!t || !r) return;
    const Vec2 box = r->Resolve().size();
    if (t->text == last_ && box == lastBox_) return;
    last_ = t->text;
    lastBox_ = box;
    t->fontSize = FittedSize(*t, box, baseSize);
  }
  static float FittedSize(const UiText& t, Vec2 box, float base) {
    const float floor = base * look::kFitFloor;
    float size = base;
    TextEngine& engine = TextEngine::Get();
    for (int i = 0; i < 12; ++i) {
      TextLayoutRequest rq;
      rq.text = t.text;
      rq.language = t.effectiveLanguage();
      rq.pixelSize = size;
      rq.wrap = t.wrap;
      rq.box = t.wrap ? box : Vec2(0, 0);
      const Vec2 need = engine.Layout(rq).size;
      const float sx = need.x > 0 ? box.x / need.x : 1, sy = need.y > 0 ? box.y / need.y : 1;
      if (need.x <= box.x && need.y <= box.y) break;
      // One line scales straight to width; wrapped text re-flows, so it steps down.
      size = std::max(floor, t.wrap ? size * 0.9f : size * std::min(sx, sy) * 0.98f);
      if (size <= floor) break;
    }
    return std::floor(size);
  }

 private:
  std::string last_;
  Vec2 lastBox_{-1, -1};
};

// A button whose label says either the "watch" word or something else (a price, "Repair")
// shows the video icon for the one and its own icon for the other.
class WatchIconSwitch : public ComponentT<WatchIconSwitch> {
 public:
  Ref<UiText> label;
  Ref<PanelIcon> icon;
  std::string watchWord;
  Icon otherwise = Icon::Coin;
  void LateUpdate() override {
    if (label && icon) icon->kind = label->text == watchWord ? Icon::Video : otherwise;
  }
  void RemapRefs(const RefRemapper& m) override {
    m(label);
    m(icon);
  }
};

// Keeps a button's icon and label centred together as one group while the label changes
// (repair or watch). Runs after the label's TextFit, which was made first.
class IconLabelRow : public ComponentT<IconLabelRow> {
 public:
  Ref<UiText> label;
  Ref<UiRect> labelRect, iconRect;
  float iconSize = 0, gap = 0, room = 0;
  void LateUpdate() override { Apply(); }
  void Apply() {
    if (!label || !labelRect || (label->text == last_ && label->fontSize == lastSize_)) return;
    last_ = label->text;
    lastSize_ = label->fontSize;
    const float w = std::min(
        room, TextEngine::Get().Measure(label->text, label->effectiveLanguage(), lastSize_).x);
    const float left = -(iconSize + gap + w) * 0.5f;
    labelRect->anchoredPosition = {left + iconSize + gap + room * 0.5f, 0};
    if (iconRect) iconRect->anchoredPosition = {left + iconSize * 0.5f, 0};
  }
  void RemapRefs(const RefRemapper& m) override {
    m(label);
    m(labelRect);
    m(iconRect);
  }

 private:
  std::string last_;
  float lastSize_ = -1;
};

// The speedometer's digits follow the speed the driving model reports.
class SpeedReadout : public ComponentT<SpeedReadout> {
 public:
  void LateUpdate() override {
    if (UiText* t = gameObject().GetComponent<UiText>())
      t->text = std::to_string(int(std::lround(std::fabs(GameController::vehicleSpeed))));
  }
};

// ---- The builder ------------------------------------------------------------------------------

Vec4 Shade(Vec4 c, float k) {
  return {c.x * k, c.y * k, c.z * k, c.w};
}

struct Builder {
  Scene& scene;
  const DisplayTexts& texts;
  int language;
  std::string code;  // the language's code, which picks the text's fonts

  // The entry of a key in the build's language; English when that one is missing or empty.
  std::string T(const char* key) const {
    const std::string* s = texts.Get(key, language);
    if (!s || s->empty()) s = texts.Get(key, 0);
    return s ? *s : std::string(key);
  }

  UiRect* Rect(SceneObject* parent, const char* name, Vec2 anchor, Vec2 pivot, Vec2 pos,
               Vec2 size) const {
    SceneObject* o = scene.CreateObject(name, &parent->transform());
    auto* r = o->AddComponent<UiRect>();
    r->SetAnchors(anchor, anchor);
    r->pivot = pivot;
    r->anchoredPosition = pos;
    r->sizeDelta = size;
    return r;
  }
  // A rect at a point of its parent's centre, sized.
  UiRect* At(SceneObject* parent, const char* name, Vec2 pos, Vec2 size) const {
    return Rect(parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
  }
  UiRect* Stretch(SceneObject* parent, const char* name) const {
    UiRect* r = Rect(parent, name, {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    r->Stretch();
    return r;
  }
  static UiImage* Fill(UiRect* r, Vec4 color, float radius, bool catchesTouches = false) {
    auto* img = r->gameObject().AddComponent<UiImage>();
    img->shape = radius > 0 ? UiImage::Shape::RoundedRectangle : UiImage::Shape::Rectangle;
    img->cornerRadius = radius;
    img->color = color;
    img->raycastTarget = catchesTouches;
    return img;
  }
  PanelIcon* AddIcon(SceneObject* parent, Icon kind, Vec2 pos, float size, Vec4 color,
                     Vec4 hole = {0, 0, 0, 0}) const {
    UiRect* r = At(parent, "Icon", pos, {size, size});
    auto* icon = r->gameObject().AddComponent<PanelIcon>();
    icon->kind = kind;
    icon->color = color;
    icon->hole = hole;
    return icon;
  }
  // A text on a rect of its own, in the build's language, kept inside that rect.
  UiText* Text(UiRect* r, const std::string& text, float size, Vec4 color,
               TextAlignH align = TextAlignH::Center, bool wrap = false) const {
    auto* t = r->gameObject().AddComponent<UiText>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignH = align;
    t->wrap = wrap;
    t->language = code;
    auto* fit = r->gameObject().AddComponent<TextFit>();
    fit->baseSize = size;
    fit->Apply();
    return t;
  }
  UiText* TextAt(SceneObject* parent, const char* name, Vec2 pos, Vec2 box, const std::string& text,
                 float size, Vec4 color, TextAlignH align = TextAlignH::Center,
                 bool wrap = false) const {
    return Text(At(parent, name, pos, box), text, size, color, align, wrap);
  }
  // A full-screen layer that holds a modal panel; dimmed ones also take every touch.
  SceneObject* Layer(SceneObject* parent, const char* name, bool dim) const {
    UiRect* r = Stretch(parent, name);
    if (dim) Fill(r, look::kDim, 0, true);
    return &r->gameObject();
  }
  // A card: a lighter rim around the body; the body is what the card's contents go under.
  SceneObject* Card(SceneObject* parent, Vec2 pos, Vec2 size) const {
    UiRect* rim = At(parent, "Card", pos, size + Vec2(2 * look::kRimWidth));
    Fill(rim, look::kRim, look::kCardRadius + look::kRimWidth, true);
    UiRect* body = Stretch(&rim->gameObject(), "Body");
    body->sizeDelta = Vec2(-2 * look::kRimWidth);
    Fill(body, look::kCard, look::kCardRadius);
    return &body->gameObject();
  }
  // A band across the top of a card, rounded above and square below.
  SceneObject* Band(SceneObject* card, const char* name, float height, Vec4 color) const {
    UiRect* band = Rect(card, name, {0.5f, 1}, {0.5f, 1}, {0, 0}, {0, height});
    band->SetAnchors({0, 1}, {1, 1});
    Fill(band, color, look::kCardRadius);
    UiRect* square =
        Rect(&band->gameObject(), "Square", {0.5f, 0}, {0.5f, 0}, {0, 0}, {0, height * 0.5f});
    square->SetAnchors({0, 0}, {1, 0});
    Fill(square, color, 0);
    return &band->gameObject();
  }
  // A pill of amber with dark text, centred on a card's top edge: "LEVEL 5". The word is a
  // label of its own; the returned text holds the number alone, as the level set-up writes it.
  // The test drive has no number: its name fills the pill instead.
  UiText* LevelBadge(SceneObject* card) const {
    if (GameSceneLoader::LevelNumber != -1) return Badge(card, 240, T("levelName"));
    return Badge(card, 300, T("testDriveButton"), true);
  }
  UiText* Badge(SceneObject* card, float width, const std::string& word,
                bool wordOnly = false) const {
    UiRect* r = Rect(card, "Badge", {0.5f, 1}, {0.5f, 0.5f}, {0, -2}, {width, 52});
    Fill(r, Shade(look::kAmber, 0.75f), 26);
    UiRect* face = Stretch(&r->gameObject(), "Face");
    face->sizeDelta = {-4, -4};
    face->anchoredPosition = {0, 1};
    Fill(face, look::kAmber, 24);
    UiRect* label = Stretch(&face->gameObject(), "Label");
    label->SetAnchors({0, 0}, {wordOnly ? 1.0f : 0.64f, 1});
    label->sizeDelta = {-16, -6};
    label->anchoredPosition = {wordOnly ? 0.0f : 8.0f, 0};
    Text(label, word, 28, look::kInk, wordOnly ? TextAlignH::Center : TextAlignH::Right);
    UiRect* number = Stretch(&face->gameObject(), "Number");
    number->SetAnchors({0.66f, 0}, {1, 1});
    number->sizeDelta = {-12, -6};
    number->anchoredPosition = {-6, 0};
    return Text(number, "", 28, look::kInk, TextAlignH::Left);
  }

  // Side by side, stacked, or nothing: the caller fills the face.
  enum class Content { IconLeft, IconAbove, Custom };
  struct ButtonParts {
    UiButton* button = nullptr;
    SceneObject* face = nullptr;
    UiText* label = nullptr;
    PanelIcon* icon = nullptr;
  };
  // A chunky button: a darker lip, the face above it (the tinted graphic), a gloss, and an
  // icon with its label, side by side or stacked.
  ButtonParts Button(SceneObject* parent, const char* name, Vec2 pos, Vec2 size, Vec4 color,
                     Icon icon, const std::string& label, float fontSize,
                     Content content = Content::IconLeft) const {
    ButtonParts out;
    UiRect* root = At(parent, name, pos, size);
    Fill(root, Shade(color, look::kLipShade), look::kButtonRadius, true);
    auto* button = root->gameObject().AddComponent<UiButton>();
    UiRect* face = Stretch(&root->gameObject(), "Face");
    face->sizeDelta = {0, -look::kButtonLip};
    face->anchoredPosition = {0, look::kButtonLip * 0.5f};
    button->targetGraphic = Fill(face, color, look::kButtonRadius, true);
    UiRect* gloss = Rect(&face->gameObject(), "Gloss", {0.5f, 1}, {0.5f, 1}, {0, -4},
                         {-12, (size.y - look::kButtonLip) * 0.38f});
    gloss->SetAnchors({0, 1}, {1, 1});
    Fill(gloss, {1, 1, 1, 0.07f}, look::kButtonRadius - 5);
    SceneObject* f = &face->gameObject();
    out.button = button;
    out.face = f;
    const float h = size.y - look::kButtonLip;
    if (content == Content::Custom) return out;
    if (content == Content::IconAbove) {
      const float iconSize = std::min(h * 0.38f, 52.0f);
      out.icon = AddIcon(f, icon, {0, h * 0.2f}, iconSize, look::kText, color);
      out.label = TextAt(f, "Label", {0, -h * 0.24f}, {size.x - 20, h * 0.42f}, label, fontSize,
                         look::kText);
    } else {
      // Icon and label centred together; the label first shrinks to what is left beside it.
      auto* row = f->AddComponent<IconLabelRow>();
      row->iconSize = icon == Icon::None ? 0 : std::min(h * 0.5f, 48.0f);
      row->gap = icon == Icon::None ? 0 : 14;
      row->room = size.x - 40 - row->iconSize - row->gap;
      UiRect* lr = At(f, "Label", {0, 0}, {row->room, h * 0.8f});
      out.label = Text(lr, label, fontSize, look::kText, TextAlignH::Left);
      if (icon != Icon::None) {
        out.icon = AddIcon(f, icon, {0, 0}, row->iconSize, look::kText, color);
        row->iconRect = out.icon->gameObject().GetComponent<UiRect>();
      }
      row->label = out.label;
      row->labelRect = lr;
      row->Apply();
    }
    out.label->shadowColor = {0, 0, 0, 0.25f};
    return out;
  }

  // A result row: icon, the text the controller writes ("Time: 01:40"), its points on the right.
  void Row(SceneObject* card, float y, Icon icon, UiText** value, UiText** points,
           const std::string& valueText, const std::string& pointsText) const {
    UiRect* r = At(card, "Row", {0, y}, {860, 48});
    Fill(r, look::kRow, 14);
    SceneObject* o = &r->gameObject();
    AddIcon(o, icon, {-398, 0}, 32, look::kMuted, look::kRow);
    *value = TextAt(o, "Value", {-104, 0}, {512, 40}, valueText, 28, look::kText, TextAlignH::Left);
    *points =
        TextAt(o, "Points", {282, 0}, {236, 40}, pointsText, 28, look::kAmber, TextAlignH::Right);
  }
};

// ---- Panels -----------------------------------------------------------------------------------

void BuildPause(const Builder& b, SceneObject* root, LevelPanels& p) {
  SceneObject* layer = b.Layer(root, "PausePanel", true);
  p.pausePanel = layer;
  SceneObject* card = b.Card(layer, {0, 0}, {760, 400});
  p.pausePanelLevelText = b.LevelBadge(card);
  b.TextAt(card, "Title", {0, 122}, {680, 70}, b.T("pauseTitle"), 56, look::kText)->shadowColor =
      look::kShadow;
  p.pausePanelTimeText =
      b.TextAt(card, "Time", {0, 66}, {600, 40}, b.T("timeName") + ": 00:00", 30, look::kMuted);
  using C = Builder::Content;
  p.pauseRetryButton = b.Button(card, "RetryButton", {-252, -78}, {200, 150}, look::kBlue,
                                Icon::Retry, b.T("retryButton"), 28, C::IconAbove)
                           .button;
  p.pauseResumeButton = b.Button(card, "ResumeButton", {0, -78}, {264, 150}, look::kGreen,
                                 Icon::Play, b.T("resumeButton"), 32, C::IconAbove)
                            .button;
  p.pauseMainMenuButton = b.Button(card, "MainMenuButton", {252, -78}, {200, 150}, look::kSlate,
                                   Icon::Home, b.T("mainMenuButton"), 28, C::IconAbove)
                              .button;
}

// The level-end panel: one card for both outcomes. The success heading, the next-level button
// and the reward strip (total and coins) show on success; the time-out heading, the skip button
// and its hint on time-out. The strip and the hint share a place, as the two buttons do.
void BuildLevelEnd(const Builder& b, SceneObject* root, LevelPanels& p) {
  SceneObject* layer = b.Layer(root, "LevelEndPanel", true);
  p.levelEndPanel = layer;
  SceneObject* card = b.Card(layer, {0, 0}, {940, 580});

  SceneObject* done = b.Band(card, "LevelCompleted", 104, look::kGreen);
  p.levelCompletedObj = done;
  p.levelCompletedText =
      b.TextAt(done, "Title", {0, -8}, {640, 64}, b.T("levelCompleteTitle"), 46, look::kText);
  p.levelCompletedText->shadowColor = {0, 0.2f, 0.05f, 0.5f};
  b.AddIcon(done, Icon::Star, {-370, -8}, 50, look::kAmber);
  b.AddIcon(done, Icon::Star, {370, -8}, 50, look::kAmber);
  SceneObject* out = b.Band(card, "Timeout", 104, look::kRed);
  p.timeoutObj = out;
  b.TextAt(out, "Title", {0, -8}, {640, 64}, b.T("timeOutTitle"), 46, look::kText)->shadowColor = {
      0.25f, 0, 0, 0.5f};
  b.AddIcon(out, Icon::Clock, {-370, -8}, 50, look::kText, look::kRed);
  b.AddIcon(out, Icon::Clock, {370, -8}, 50, look::kText, look::kRed);
  p.levelEndPanelLevelText = b.LevelBadge(card);

  UiText *v = nullptr, *pts = nullptr;
  const std::string zero = "0 " + b.T("pointName");
  b.Row(card, 148, Icon::Clock, &v, &pts, b.T("timeName") + ": 00:00", zero);
  p.levelTimeText = v, p.timePointText = pts;
  b.Row(card, 92, Icon::Target, &v, &pts, b.T("distanceName") + ": 0 m", zero);
  p.distanceText = v, p.distancePointText = pts;
  b.Row(card, 36, Icon::Angle, &v, &pts, b.T("angleName") + ": 0 \xC2\xB0", zero);
  p.angleText = v, p.anglePointText = pts;
  b.Row(card, -20, Icon::Star, &v, &pts, b.T("levelBonusName"), zero);
  p.levelPointText = pts;

  // Reward strip: the total and the coins paid for leaving the panel.
  UiRect* strip = b.At(card, "Reward", {0, -92}, {860, 64});
  p.coinsObj = &strip->gameObject();
  Builder::Fill(strip, Shade(look::kAmber, 0.22f) + Vec4(0, 0, 0, 0.78f), 18);
  b.TextAt(&strip->gameObject(), "TotalName", {-292, 0}, {220, 50}, b.T("totalName"), 32,
           look::kText, TextAlignH::Left);
  p.totalXpText = b.TextAt(&strip->gameObject(), "Total", {40, 0}, {420, 54},
                           "+0 " + b.T("pointName"), 40, look::kAmber, TextAlignH::Center);
  UiRect* coins = b.At(&strip->gameObject(), "Coins", {340, 0}, {160, 48});
  Builder::Fill(coins, {0, 0, 0, 0.25f}, 24);
  b.AddIcon(&coins->gameObject(), Icon::Coin, {-50, 0}, 36, look::kText);
  p.coinsText = b.TextAt(&coins->gameObject(), "Text", {22, 0}, {96, 40}, "+20", 30, look::kAmber,
                         TextAlignH::Left);

  // Hint of the time-out variant, in the strip's place.
  UiRect* hint = b.At(card, "WatchText", {0, -92}, {860, 72});
  p.watchTextObj = &hint->gameObject();
  p.watchText =
      b.Text(hint, b.T("levelEndSkipWatchName"), 26, look::kMuted, TextAlignH::Center, true);

  using C = Builder::Content;
  p.endMainMenuButton = b.Button(card, "MainMenuButton", {-322, -202}, {196, 100}, look::kSlate,
                                 Icon::Home, b.T("mainMenuButton"), 24, C::IconAbove)
                            .button;
  p.endRetryButton = b.Button(card, "RetryButton", {-110, -202}, {196, 100}, look::kBlue,
                              Icon::Retry, b.T("retryButton"), 24, C::IconAbove)
                         .button;
  const Builder::ButtonParts next = b.Button(card, "NextLevelButton", {212, -202}, {416, 100},
                                             look::kGreen, Icon::Next, b.T("nextLevelButton"), 34);
  p.endNextLevelButton = next.button;
  p.nextLevelButtonObj = &next.button->gameObject();

  // The skip button: "Skip level" over its price ("-100", with a coin) or the watch word (with
  // the video icon), which the level controller writes.
  const Builder::ButtonParts skip = b.Button(card, "SkipButton", {212, -202}, {416, 100},
                                             look::kPurple, Icon::None, "", 30, C::Custom);
  p.endSkipButton = p.endWatchButton = skip.button;
  p.watchButtonEndObj = &skip.button->gameObject();
  b.AddIcon(skip.face, Icon::Skip, {-150, 0}, 48, look::kText);
  b.TextAt(skip.face, "Title", {40, 17}, {300, 40}, b.T("skipButton"), 30, look::kText,
           TextAlignH::Left)
      ->shadowColor = {0, 0, 0, 0.25f};
  UiRect* price = b.At(skip.face, "Price", {40, -20}, {300, 34});
  PanelIcon* priceIcon =
      b.AddIcon(&price->gameObject(), Icon::Coin, {-134, 0}, 30, look::kText, look::kPurple);
  p.levelEndWatchText = b.TextAt(&price->gameObject(), "Text", {22, 0}, {256, 34}, "-100", 26,
                                 look::kText, TextAlignH::Left);
  auto* sw = price->gameObject().AddComponent<WatchIconSwitch>();
  sw->label = p.levelEndWatchText;
  sw->icon = priceIcon;
  sw->watchWord = b.T("watchName");
  sw->otherwise = Icon::Coin;
}

void BuildGameOver(const Builder& b, SceneObject* root, LevelPanels& p) {
  SceneObject* layer = b.Layer(root, "GameOverPanel", true);
  p.gameOverPanelObj = layer;
  SceneObject* card = b.Card(layer, {0, 0}, {640, 320});
  SceneObject* band = b.Band(card, "Heading", 110, look::kRed);
  UiText* title =
      b.TextAt(band, "Title", {30, 0}, {460, 70}, b.T("gameOverTitle"), 50, look::kText);
  title->shadowColor = {0.25f, 0, 0, 0.5f};
  const float w = TextEngine::Get().Measure(title->text, b.code, title->fontSize).x;
  b.AddIcon(band, Icon::Warning, {30 - w * 0.5f - 44, 2}, 56, look::kAmber, look::kRed);
  p.gameOverRetryButton = b.Button(card, "RetryButton", {-140, -70}, {264, 110}, look::kBlue,
                                   Icon::Retry, b.T("retryButton"), 32)
                              .button;
  p.gameOverMainMenuButton = b.Button(card, "MainMenuButton", {140, -70}, {264, 110}, look::kSlate,
                                      Icon::Home, b.T("mainMenuButton"), 30)
                                 .button;
}

// The damage panel: the machine's name on the heading, the explanation, the player's coins and
// the repair button, whose label (repair or watch) the damage rules write.
void BuildDamage(const Builder& b, SceneObject* root, LevelPanels& p) {
  SceneObject* layer = b.Layer(root, "RepairPanel", false);
  p.repairPanelObj = layer;
  // Low on the screen, so the alert line above it stays readable.
  SceneObject* card = b.Card(layer, {0, -120}, {660, 320});
  SceneObject* band = b.Band(card, "Heading", 96, look::kOrange);
  b.AddIcon(band, Icon::Wrench, {-270, -4}, 46, look::kText, look::kOrange);
  p.vehicleRepairText = b.TextAt(band, "Machine", {0, -4}, {440, 60}, "", 42, look::kText);
  p.vehicleRepairText->shadowColor = {0.3f, 0.1f, 0, 0.5f};

  // The player's coins, on a pill at the card's top right corner.
  UiRect* purse = b.Rect(card, "Coins", {1, 1}, {1, 0.5f}, {-28, 0}, {216, 48});
  p.coinsRepairObj = &purse->gameObject();
  Builder::Fill(purse, Shade(look::kAmber, 0.75f), 24);
  UiRect* purseFace = b.Stretch(&purse->gameObject(), "Face");
  purseFace->sizeDelta = {-4, -4};
  Builder::Fill(purseFace, look::kCard, 22);
  b.AddIcon(&purseFace->gameObject(), Icon::Coin, {-78, 0}, 32, look::kText);
  b.TextAt(&purseFace->gameObject(), "Name", {-12, 0}, {88, 34}, b.T("coinsName"), 20, look::kMuted,
           TextAlignH::Left);
  p.repairCoinsText = b.TextAt(&purseFace->gameObject(), "Text", {62, 0}, {70, 38}, "0", 28,
                               look::kAmber, TextAlignH::Right);

  p.damagedText = b.TextAt(card, "Damaged", {0, 10}, {590, 104}, b.T("damagedInfoName"), 28,
                           look::kText, TextAlignH::Center, true);
  const Builder::ButtonParts repair = b.Button(card, "RepairButton", {-112, -100}, {340, 92},
                                               look::kGreen, Icon::Wrench, b.T("repairName"), 34);
  p.repairButton = p.repairWatchButton = repair.button;
  p.repairWatchText = repair.label;
  auto* sw = repair.button->gameObject().AddComponent<WatchIconSwitch>();
  sw->label = repair.label;
  sw->icon = repair.icon;
  sw->watchWord = b.T("watchName");
  sw->otherwise = Icon::Wrench;
  p.repairMainMenuButton =
      b.Button(card, "MainMenuButton", {192, -100}, {220, 92}, look::kSlate, Icon::Home,
               b.T("mainMenuButton"), 24, Builder::Content::IconAbove)
          .button;
  // The panel's own record of its widgets, for the level controller to take.
  auto* record = layer->AddComponent<DamagePanel>();
  record->vehicleRepairText = p.vehicleRepairText;
  record->repairWatchText = p.repairWatchText;
  record->damagedText = p.damagedText;
  record->coinsText = p.repairCoinsText;
  record->coinsRepairObj = p.coinsRepairObj;
  record->repairButton = p.repairButton;
  record->BindButton();
}

// ---- HUD --------------------------------------------------------------------------------------

void BuildHud(const Builder& b, SceneObject* canvas, LevelPanels& p) {
  // Pause button, top left.
  {
    UiRect* r = b.Rect(canvas, "PauseButton", {0, 1}, {0, 1}, {28, -24}, {84, 84});
    auto* button = r->gameObject().AddComponent<UiButton>();
    button->targetGraphic = Builder::Fill(r, look::kHud, 24, true);
    b.AddIcon(&r->gameObject(), Icon::Pause, {0, 0}, 40, look::kText);
    p.pauseButton = button;
  }
  // Containers left, beside it.
  {
    UiRect* r = b.Rect(canvas, "ContainerText", {0, 1}, {0, 1}, {128, -34}, {300, 64});
    Builder::Fill(r, look::kHud, 32);
    p.containerTextObj = &r->gameObject();
    b.AddIcon(&r->gameObject(), Icon::Container, {-112, 0}, 48, look::kContainer,
              Shade(look::kContainer, 0.72f));
    p.containerLeftText =
        b.TextAt(&r->gameObject(), "Text", {28, 0}, {220, 50}, "0/1 " + b.T("containerName"), 30,
                 look::kText, TextAlignH::Left);
    p.containerLeftText->shadowColor = look::kShadow;
  }
  // Life, top right: the word over the percentage ("Life\n100 %").
  {
    UiRect* r = b.Rect(canvas, "LifeText", {1, 1}, {1, 1}, {-28, -24}, {196, 84});
    Builder::Fill(r, look::kHud, 24);
    p.lifeTextObj = &r->gameObject();
    b.AddIcon(&r->gameObject(), Icon::Heart, {-66, 0}, 44, look::kHeart);
    p.lifeText = b.TextAt(&r->gameObject(), "Text", {26, 0}, {128, 76}, b.T("lifeName") + "\n100 %",
                          26, look::kText, TextAlignH::Center);
    p.lifeText->shadowColor = look::kShadow;
  }
  // Speedometer, bottom centre, between the thumb controls: dial, needle, digits.
  {
    UiRect* r = b.Rect(canvas, "Speedometer", {0.5f, 0}, {0.5f, 0}, {0, 6}, {180, 180});
    p.speedoObj = &r->gameObject();
    UiRect* face = b.Stretch(&r->gameObject(), "SpeedoImage");
    p.speedoImageObj = &face->gameObject();
    auto* disc = face->gameObject().AddComponent<UiImage>();
    disc->shape = UiImage::Shape::Circle;
    disc->color = look::kDial;
    disc->raycastTarget = false;
    UiRect* marks = b.Stretch(&face->gameObject(), "Marks");
    auto* dial = marks->gameObject().AddComponent<PanelIcon>();
    dial->kind = Icon::Dial;
    dial->color = look::kText;
    for (int v = 0; v <= kDialTopKmh; v += kDialMajorKmh) {
      const float a = DialMarkDeg(float(v)) * kDeg2Rad;
      const Vec2 at = 57.0f * Vec2(std::cos(a), std::sin(a));
      b.TextAt(&face->gameObject(), "Mark", at, {40, 22}, std::to_string(v), 16, look::kMuted);
    }
    p.speedoValueText =
        b.TextAt(&face->gameObject(), "Value", {0, -38}, {90, 38}, "0", 32, look::kText);
    p.speedoValueText->gameObject().AddComponent<SpeedReadout>();
    b.TextAt(&face->gameObject(), "Unit", {0, -63}, {90, 20}, b.T("speedUnitName"), 16,
             look::kMuted);

    UiRect* needle = b.At(&r->gameObject(), "SpeedoNeedle", {0, 0}, {12, 12});
    p.speedoNeedleObj = &needle->gameObject();
    UiRect* bar =
        b.Rect(&needle->gameObject(), "Needle", {0.5f, 0.5f}, {1, 0.5f}, {14, 0}, {84, 13});
    auto* shape = bar->gameObject().AddComponent<PanelIcon>();
    shape->kind = Icon::Needle;
    shape->color = look::kRed;
    UiRect* hub = b.At(&needle->gameObject(), "Hub", {0, 0}, {24, 24});
    auto* hubDisc = hub->gameObject().AddComponent<UiImage>();
    hubDisc->shape = UiImage::Shape::Circle;
    hubDisc->color = look::kText;
    hubDisc->raycastTarget = false;
    needle->transform().setLocalEulerAngles({0, 0, kNeedleZeroDeg});
    p.speedometerNeedleTransform = &needle->transform();
  }
  // Scrolling banner, under the top row.
  {
    UiRect* band = b.Rect(canvas, "ScrollPanel", {0.5f, 1}, {0.5f, 0.5f}, {0, -158},
                          {0, kBannerHeight / kBannerFullScaleY});
    band->SetAnchors({0, 1}, {1, 1});
    Builder::Fill(band, {0.04f, 0.07f, 0.12f, 0.80f}, 0);
    for (float edge : {0.0f, 1.0f}) {
      UiRect* line = b.Rect(&band->gameObject(), "Stripe", {0.5f, edge}, {0.5f, edge}, {0, 0},
                            {0, 5 / kBannerFullScaleY});
      line->SetAnchors({0, edge}, {1, edge});
      Builder::Fill(line, look::kAmber, 0);
    }
    band->transform().setLocalScale({1, kBannerFullScaleY, 1});
    auto* scroll = band->gameObject().AddComponent<ScrollTextController>();
    UiText* texts[2] = {};
    for (int i = 0; i < 2; ++i) {
      UiRect* tr =
          b.At(&band->gameObject(), i ? "RightText" : "LeftText", {0, 0}, {1200, kBannerHeight});
      tr->transform().setLocalScale({1, 1 / kBannerFullScaleY, 1});
      texts[i] = b.Text(tr, "", 46, look::kText);
      texts[i]->shadowColor = look::kShadow;
    }
    scroll->leftTextObj = &texts[0]->gameObject();
    scroll->rightTextObj = &texts[1]->gameObject();
    p.scrollTextScript = scroll;
    p.scrollPanelObj = &band->gameObject();
  }
  // Alert line, under the banner.
  {
    UiRect* r = b.Rect(canvas, "AlertText", {0.5f, 1}, {0.5f, 1}, {0, -206}, {1080, 92});
    UiText* t = b.Text(r, "", 36, {1.0f, 0.88f, 0.42f, 1}, TextAlignH::Center, true);
    t->alignV = TextAlignV::Top;
    t->shadowColor = {0, 0, 0, 0.85f};
    t->shadowOffset = {2, -3};
    p.alertTextScript = r->gameObject().AddComponent<AlertVisibilityChanger>();
    p.alertTextObj = &r->gameObject();
  }
  // Countdown digits, big in the middle.
  {
    UiRect* r = b.At(canvas, "CountdownText", {0, -52}, {150, 150});
    auto* disc = r->gameObject().AddComponent<UiImage>();
    disc->shape = UiImage::Shape::Circle;
    disc->color = look::kDial;
    disc->raycastTarget = false;
    p.countdownText = b.Text(r, "3", 100, look::kAmber);
    p.countdownText->shadowColor = look::kShadow;
    p.countdownText->shadowOffset = {3, -4};
    b.AddIcon(&r->gameObject(), Icon::Ring, {0, 0}, 150, look::kAmber);
    p.countdownObj = &r->gameObject();
  }
}

}  // namespace

LevelPanels BuildLevelPanels(Scene& scene, SceneObject* canvas, const DisplayTexts& texts,
                             int language) {
  const std::vector<std::string>& codes = texts.languages();
  const std::string code =
      language >= 0 && size_t(language) < codes.size() ? codes[size_t(language)] : "en";
  const Builder b{scene, texts, language, code};
  LevelPanels p;
  BuildHud(b, canvas, p);

  // The panels' own canvas, nested in the HUD's and drawn above it whatever is added later.
  SceneObject* top = scene.CreateObject("PanelsCanvas", &canvas->transform());
  auto* own = top->AddComponent<UiCanvas>();
  if (const UiCanvas* hud = canvas->GetComponent<UiCanvas>()) {
    own->scaleMode = hud->scaleMode;
    own->referenceResolution = hud->referenceResolution;
    own->matchWidthOrHeight = hud->matchWidthOrHeight;
    own->scaleFactor = hud->scaleFactor;
    own->sortOrder = hud->sortOrder + 10;
  } else {
    own->sortOrder = 10;
  }
  top->AddComponent<UiRect>();
  p.panelsCanvas = top;
  BuildDamage(b, top, p);
  BuildLevelEnd(b, top, p);
  BuildGameOver(b, top, p);
  BuildPause(b, top, p);
  BuildHudIndicators(scene, canvas, texts, language, code, p);

  for (const Ref<SceneObject>* o :
       {&p.pausePanel, &p.levelEndPanel, &p.gameOverPanelObj, &p.repairPanelObj, &p.scrollPanelObj,
        &p.alertTextObj, &p.countdownObj})
    (*o)->SetActive(false);
  return p;
}

}  // namespace qs
