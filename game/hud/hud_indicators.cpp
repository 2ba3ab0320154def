// The on-screen buttons are plain discs and plates in the HUD's colours, labelled by the key
// each one stands for, so that the keyboard and the touch screen say the same thing. The attach
// button's rim is its lamp: a coloured disc behind the face shows as a ring around it.
#include "game/hud/hud_indicators.h"

#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/key_button.h"
#include "game/hud/level_complete_text_color_change.h"
#include "game/hud/level_panels.h"
#include "game/hud/pause_panel_time_text_updater.h"
#include "game/hud/placement_gauge.h"

namespace qs {
namespace {

// ---- Look and layout, tuned by eye on the preview tool's pictures ---------------------------
namespace look {
const Vec4 kPlate{0.05f, 0.08f, 0.13f, 0.74f};  // as the HUD's other plates
const Vec4 kFace{0.10f, 0.15f, 0.24f,
                 1};  // a button's face, a little lighter, opaque over the lamp
const Vec4 kRim{0.30f, 0.40f, 0.56f, 0.95f};
const Vec4 kText{0.97f, 0.98f, 1, 1};
const Vec4 kMuted{0.68f, 0.75f, 0.86f, 1};
const Vec4 kShadow{0, 0, 0, 0.55f};
// The lamp starts unlit (red); Attached and Deattached keep this blue and alpha.
const Vec4 kLampOff{1, 0, 0.22f, 1};
// The navigation arrow starts green; the level set-up and the machines switch it.
const Vec4 kNaviStart{0, 1, 0.3f, 1};
constexpr float kLampRing = 9;  // the lamp's ring around the attach button's face
}  // namespace look

namespace layout {
// Left edge, bottom up: the attach button, the spreader button above it.
constexpr float kEdge = 28;
constexpr float kAttachSize = 128, kAttachY = 196;
constexpr float kSpreaderW = 128, kSpreaderH = 64, kSpreaderY = kAttachY + kAttachSize + 18;
// Right edge, bottom up: C, then V.
constexpr float kKeySize = 92, kCY = 140, kVY = kCY + kKeySize + 16;
// Top row: the navigation arrow and the readout, either side of the middle.
constexpr float kTopY = -24, kNaviSize = 84, kNaviX = -150;
constexpr float kGaugeW = 236, kGaugeH = 84, kGaugeX = 40;
}  // namespace layout

UiRect* Centred(Scene& s, SceneObject* parent, const char* name, Vec2 pos, Vec2 size) {
  return ui::AddRect(s, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

UiImage* Fill(UiRect* r, Vec4 color, UiImage::Shape shape, float radius = 0,
              bool catchesTouches = false) {
  auto* img = r->gameObject().AddComponent<UiImage>();
  img->shape = shape;
  img->cornerRadius = radius;
  img->color = color;
  img->raycastTarget = catchesTouches;
  return img;
}

UiText* Label(UiRect* r, const std::string& text, float size, Vec4 color, const std::string& code) {
  auto* t = r->gameObject().AddComponent<UiText>();
  t->text = text;
  t->fontSize = size;
  t->color = color;
  t->alignH = TextAlignH::Center;
  t->language = code;
  t->shadowColor = look::kShadow;
  return t;
}

// A button plate: the touch area and tinted face, with its label in the middle.
struct Plate {
  UiButton* button;
  UiText* label;
};
Plate KeyPlate(Scene& s, UiRect* r, UiImage::Shape shape, float radius, const std::string& text,
               float fontSize, const std::string& code) {
  auto* face = Fill(r, look::kFace, shape, radius, true);
  auto* b = r->gameObject().AddComponent<UiButton>();
  b->targetGraphic = face;
  UiRect* lr = Centred(s, &r->gameObject(), "Label", {0, 0}, r->sizeDelta - Vec2(12, 8));
  return {b, Label(lr, text, fontSize, look::kText, code)};
}

}  // namespace

void BuildHudIndicators(Scene& scene, SceneObject* canvas, const DisplayTexts& texts, int language,
                        const std::string& code, LevelPanels& p) {
  using namespace layout;
  auto word = [&](const char* key) {
    const std::string* w = texts.Get(key, language);
    if (!w || w->empty()) w = texts.Get(key, 0);
    return w ? *w : std::string(key);
  };

  // Attach button T: the lamp's disc, the face over it, the letter.
  {
    UiRect* r = ui::AddRect(scene, canvas, "AttachButton", {0, 0}, {0, 0}, {kEdge, kAttachY},
                            {kAttachSize, kAttachSize});
    p.attachButtonObj = &r->gameObject();
    UiRect* lamp = Centred(scene, &r->gameObject(), "Lamp", {0, 0}, {kAttachSize, kAttachSize});
    UiImage* light = Fill(lamp, look::kLampOff, UiImage::Shape::Circle);
    p.attachButtonScript = lamp->gameObject().AddComponent<AttachButtonColorChanger>();
    p.attachButtonScript->lightImage = light;
    const float face = kAttachSize - 2 * look::kLampRing;
    UiRect* fr = Centred(scene, &r->gameObject(), "Face", {0, 0}, {face, face});
    const Plate t = KeyPlate(scene, fr, UiImage::Shape::Circle, 0, "T", 56, code);
    p.attachButton = t.button;
    BindKeyButton(*t.button, VirtualKey::kT, KeyRelease::kWithdraw);
  }
  // The reachstacker's spreader button, above it; the level controller writes its label.
  {
    UiRect* r = ui::AddRect(scene, canvas, "OpenSpreaderButton", {0, 0}, {0, 0},
                            {kEdge, kSpreaderY}, {kSpreaderW, kSpreaderH});
    p.openSprButtonObj = &r->gameObject();
    Fill(r, look::kRim, UiImage::Shape::RoundedRectangle, 20);
    UiRect* fr =
        ui::AddRect(scene, &r->gameObject(), "Face", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-6, -6});
    fr->Stretch();
    fr->sizeDelta = {-6, -6};
    const Plate b = KeyPlate(scene, fr, UiImage::Shape::RoundedRectangle, 17, "< Open", 28, code);
    b.label->gameObject().GetComponent<UiRect>()->Stretch();
    b.label->gameObject().GetComponent<UiRect>()->sizeDelta = {-12, -8};
    p.openSprButton = b.button;
    p.openSprButtonText = b.label;
  }
  // C (switch machine) and V (view), up the right edge.
  {
    struct Key {
      const char* name;
      const char* letter;
      float y;
      VirtualKey key;
      Ref<SceneObject>* obj;
      Ref<UiButton>* button;
    } keys[] = {{"CButton", "C", kCY, VirtualKey::kC, &p.cButtonObj, &p.cButton},
                {"VButton", "V", kVY, VirtualKey::kV, &p.vButtonObj, &p.vButton}};
    for (const Key& k : keys) {
      UiRect* r =
          ui::AddRect(scene, canvas, k.name, {1, 0}, {1, 0}, {-kEdge, k.y}, {kKeySize, kKeySize});
      *k.obj = &r->gameObject();
      Fill(r, look::kRim, UiImage::Shape::Circle);
      UiRect* fr = Centred(scene, &r->gameObject(), "Face", {0, 0}, Vec2(kKeySize - 6));
      const Plate b = KeyPlate(scene, fr, UiImage::Shape::Circle, 0, k.letter, 44, code);
      *k.button = b.button;
      BindKeyButton(*b.button, k.key, KeyRelease::kNone);
    }
  }
  // The navigation arrow: its colour tells whether the box is still to fetch (green) or to
  // bring (red); the guidance pointer over the cab shows the way.
  {
    UiRect* r = ui::AddRect(scene, canvas, "Navi", {0.5f, 1}, {0.5f, 1}, {kNaviX, kTopY},
                            {kNaviSize, kNaviSize});
    p.naviObj = &r->gameObject();
    Fill(r, look::kPlate, UiImage::Shape::RoundedRectangle, 24);
    UiRect* ar = Centred(scene, &r->gameObject(), "NaviImage", {0, 0}, {54, 58});
    p.naviImage = Fill(ar, look::kNaviStart, UiImage::Shape::Arrow);
  }
  // The placement readout: distance over angle error on a plate with a coloured rim.
  {
    UiRect* holder = ui::AddRect(scene, canvas, "PlacementGauge", {0.5f, 1}, {0.5f, 1},
                                 {kGaugeX, kTopY}, {kGaugeW, kGaugeH});
    auto* gauge = holder->gameObject().AddComponent<PlacementGauge>();
    UiRect* body = Centred(scene, &holder->gameObject(), "Body", {0, 0}, {kGaugeW, kGaugeH});
    gauge->body = &body->gameObject();
    gauge->rim = Fill(body, look::kText, UiImage::Shape::RoundedRectangle, 24);
    UiRect* face = Centred(scene, &body->gameObject(), "Face", {0, 0}, {kGaugeW - 6, kGaugeH - 6});
    Fill(face, look::kPlate, UiImage::Shape::RoundedRectangle, 21);
    // A cross-hair, then the two numbers.
    UiRect* ring = Centred(scene, &face->gameObject(), "Ring", {-82, 0}, {44, 44});
    Fill(ring, look::kMuted, UiImage::Shape::Circle);
    UiRect* hole = Centred(scene, &ring->gameObject(), "Hole", {0, 0}, {32, 32});
    Fill(hole, look::kPlate, UiImage::Shape::Circle);
    UiRect* dot = Centred(scene, &ring->gameObject(), "Dot", {0, 0}, {12, 12});
    Fill(dot, look::kMuted, UiImage::Shape::Circle);
    gauge->distanceText =
        Label(Centred(scene, &face->gameObject(), "Distance", {30, 15}, {160, 38}), "0.0 m", 32,
              look::kText, code);
    gauge->angleText = Label(Centred(scene, &face->gameObject(), "Angle", {30, -19}, {160, 30}),
                             "0.0\xC2\xB0", 26, look::kText, code);
    body->gameObject().SetActive(false);
    p.placementGauge = gauge;
    p.placementGaugeObj = &holder->gameObject();
  }

  // The pause clock and the success heading's swing, on the texts the panels made.
  if (p.pausePanelTimeText) {
    auto* clock = p.pausePanelTimeText->gameObject().AddComponent<PausePanelTimeTextUpdater>();
    clock->timeText = p.pausePanelTimeText;
    clock->timeWord = word("timeName");
    p.pauseClockScript = clock;
  }
  if (p.levelCompletedText) {
    auto* swing = p.levelCompletedText->gameObject().AddComponent<LevelCompleteTextColorChange>();
    swing->levelCompleteText = p.levelCompletedText;
    p.levelCompleteScript = swing;
  }
  // Hidden until the level controller arranges the controls for the machine in use.
  for (const Ref<SceneObject>* o : {&p.openSprButtonObj, &p.naviObj}) (*o)->SetActive(false);
}

}  // namespace qs
