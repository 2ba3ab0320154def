#include "game/hud/touch_controls.h"

#include <algorithm>
#include <string>

#include "engine/core/scene.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/thumb_control.h"
#include "game/hud/touch_camera.h"
#include "game/input/uni_input.h"

namespace qs {

namespace {

// ---- Look and layout, tuned by eye on the preview tool's pictures ---------------------------
namespace look {
const Vec4 kPlate{0.05f, 0.08f, 0.13f, 0.55f};  // a base: the yard shows through a little
const Vec4 kRim{0.30f, 0.40f, 0.56f, 0.85f};
const Vec4 kFace{0.10f, 0.15f, 0.24f, 1};
const Vec4 kKnobRim{0.62f, 0.72f, 0.86f, 1};
const Vec4 kGloss{1, 1, 1, 0.12f};
const Vec4 kMark{0.68f, 0.75f, 0.86f, 0.9f};
const Vec4 kArrow{0.80f, 0.86f, 0.95f, 0.9f};
const Vec4 kLetter{0.05f, 0.08f, 0.13f, 1};
// A held knob's rim lights up amber (the tint multiplies the rim's colour).
const Vec4 kHeldTint{1.61f, 1.03f, 0.21f, 1};
const Vec4 kTransparent{1, 1, 1, 0.4f};
const Vec4 kShade{0.02f, 0.04f, 0.08f, 1};  // the paused game stays out of sight
const Vec4 kPhone{0.92f, 0.95f, 1, 1};
const Vec4 kAmber{1.0f, 0.74f, 0.18f, 1};
const Vec4 kText{0.97f, 0.98f, 1, 1};
constexpr float kRimWidth = 4;
}  // namespace look

namespace layout {
// Centres from the bottom-left (x > 0) or bottom-right (x < 0) corner, canvas units. The
// attach button stands at x 28..156, y 196..324 on the left, C and V at 120..28 from the right
// edge, y 140..340, the speedometer in the middle 180 wide: the thumbs keep out of all of them.
constexpr float kSteerX = 210, kSteerY = 96;
constexpr float kSteerW = 300, kSteerH = 104;
constexpr float kFourX = 266, kFourY = 118, kFourD = 212;
constexpr float kQeX = 300, kQeY = 282, kQeW = 210, kQeH = 84;
constexpr float kWsX = -210, kZxX = -350, kSliderY = 150, kSliderW = 96, kSliderH = 230;
constexpr float kKnob = 84, kKnobSmall = 68;
constexpr float kArrowW = 44, kArrowH = 40;
}  // namespace layout

constexpr int kPortraitSortOrder = 2000;

void Show(const Ref<SceneObject>& o, bool on) {
  if (o && o->activeSelf() != on) o->SetActive(on);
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

UiRect* Centred(Scene& s, SceneObject* parent, const char* name, Vec2 pos, Vec2 size) {
  return ui::AddRect(s, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, pos, size);
}

struct ThumbSpec {
  const char* name;
  ThumbKind kind;
  int inputAxis;
  bool rightSide;
  Vec2 centre, base;
  float knob;
  // The letters at the "right" (up / right) and "left" (down / left) ends.
  const char* plus;
  const char* minus;
};

// An arrow at one end of a base, pointing outward, with its key's letter inside it.
void EndArrow(Scene& s, SceneObject* base, Vec2 at, float degrees, const char* letter,
              const std::string& code) {
  using namespace layout;
  UiRect* a = Centred(s, base, "Arrow", at, {kArrowW, kArrowH});
  Fill(a, look::kArrow, UiImage::Shape::Arrow);
  a->transform().setLocalEulerAngles({0, 0, degrees});
  if (!letter || !*letter) return;
  // In the arrow's wide end, where there is room for it.
  UiRect* lr = Centred(s, &a->gameObject(), "Letter", {0, -8}, {kArrowW, kArrowH * 0.6f});
  auto* t = lr->gameObject().AddComponent<UiText>();
  t->text = letter;
  t->fontSize = 19;
  t->color = look::kLetter;
  t->alignH = TextAlignH::Center;
  t->language = code;
  // The letter reads upright whichever way its arrow points.
  lr->transform().setLocalEulerAngles({0, 0, -degrees});
}

struct BuiltThumb {
  SceneObject* base;
  ThumbControl* control;
  SceneObject* centreMark;
};

BuiltThumb BuildThumb(Scene& s, SceneObject* canvas, const ThumbSpec& t, const std::string& code) {
  const Vec2 anchor = t.rightSide ? Vec2(1, 0) : Vec2(0, 0);
  UiRect* base = ui::AddRect(s, canvas, t.name, anchor, {0.5f, 0.5f}, t.centre, t.base);
  SceneObject* b = &base->gameObject();
  const bool round = t.kind == ThumbKind::kFourWay;
  const UiImage::Shape shape = round ? UiImage::Shape::Circle : UiImage::Shape::RoundedRectangle;
  const float radius = std::min(t.base.x, t.base.y) * 0.5f;
  Fill(base, look::kRim, shape, radius);
  UiRect* inner = Centred(s, b, "Plate", {0, 0}, t.base - Vec2(2 * look::kRimWidth));
  Fill(inner, look::kPlate, shape, radius - look::kRimWidth);

  // Arrows at the ends of the travel, and the centre mark under the knob.
  const float ex = t.base.x * 0.5f - layout::kArrowH * 0.5f - 12;
  const float ey = t.base.y * 0.5f - layout::kArrowH * 0.5f - 12;
  const bool xs = t.kind != ThumbKind::kVertical,
             ys = t.kind != ThumbKind::kSteering && t.kind != ThumbKind::kHorizontal;
  if (xs) {
    EndArrow(s, b, {ex, 0}, -90, t.kind == ThumbKind::kFourWay ? "D" : t.plus, code);
    EndArrow(s, b, {-ex, 0}, 90, t.kind == ThumbKind::kFourWay ? "A" : t.minus, code);
  }
  if (ys) {
    EndArrow(s, b, {0, ey}, 0, t.kind == ThumbKind::kFourWay ? "W" : t.plus, code);
    EndArrow(s, b, {0, -ey}, 180, t.kind == ThumbKind::kFourWay ? "S" : t.minus, code);
  }
  UiRect* mark = Centred(s, b, "KnobCenter", {0, 0}, {18, 18});
  Fill(mark, look::kMark, UiImage::Shape::Circle);
  UiRect* hole = Centred(s, &mark->gameObject(), "Hole", {0, 0}, {10, 10});
  Fill(hole, look::kFace, UiImage::Shape::Circle);

  // The knob: a touch area as large as the base (it moves with the knob), the rim, the face
  // and a gloss; the rim lights up while held.
  const Vec2 hit =
      round ? t.base : Vec2(std::max(t.base.x, t.knob + 60), std::max(t.base.y, t.knob + 60));
  UiRect* knob = Centred(s, b, "Knob", {0, 0}, hit);
  Fill(knob, Vec4(0), UiImage::Shape::Rectangle, 0, true);
  ThumbControl* control = nullptr;
  switch (t.kind) {
    case ThumbKind::kSteering:
      control = knob->gameObject().AddComponent<ThumbSteeringController>();
      break;
    case ThumbKind::kFourWay:
      control = knob->gameObject().AddComponent<Thumb4WayController>();
      break;
    case ThumbKind::kVertical:
      control = knob->gameObject().AddComponent<ThumbVerticalController>();
      break;
    case ThumbKind::kHorizontal:
      control = knob->gameObject().AddComponent<ThumbHorizontalController>();
      break;
  }
  control->logic.inputAxis = t.inputAxis;
  control->controlImageTransform = knob;
  UiRect* rim = Centred(s, &knob->gameObject(), "KnobRim", {0, 0}, Vec2(t.knob + 8));
  control->targetGraphic = Fill(rim, look::kKnobRim, UiImage::Shape::Circle);
  UiRect* face = Centred(s, &knob->gameObject(), "KnobFace", {0, 0}, Vec2(t.knob));
  Fill(face, look::kFace, UiImage::Shape::Circle);
  control->pressedTint = look::kHeldTint;
  UiRect* grip = Centred(s, &knob->gameObject(), "KnobGrip", {0, 0}, Vec2(t.knob * 0.46f));
  Fill(grip, look::kRim, UiImage::Shape::Circle);
  UiRect* gripHole = Centred(s, &grip->gameObject(), "Hole", {0, 0}, Vec2(t.knob * 0.46f - 8));
  Fill(gripHole, look::kFace, UiImage::Shape::Circle);
  UiRect* gloss = Centred(s, &knob->gameObject(), "KnobGloss", {0, t.knob * 0.3f},
                          {t.knob * 0.5f, t.knob * 0.2f});
  Fill(gloss, look::kGloss, UiImage::Shape::Circle);
  return {b, control, &mark->gameObject()};
}

// A phone drawn in outline: body, screen, and a speaker slot at the top end.
void Phone(Scene& s, SceneObject* parent, const char* name, Vec2 at, Vec2 size, bool landscape) {
  UiRect* body = Centred(s, parent, name, at, size);
  Fill(body, look::kPhone, UiImage::Shape::RoundedRectangle, 16);
  UiRect* screen = Centred(s, &body->gameObject(), "Screen", {0, 0}, size - Vec2(12));
  Fill(screen, {0.10f, 0.15f, 0.24f, 1}, UiImage::Shape::RoundedRectangle, 10);
  const Vec2 slot = landscape ? Vec2(size.x * 0.5f - 4, 0) : Vec2(0, size.y * 0.5f - 4);
  UiRect* speaker =
      Centred(s, &body->gameObject(), "Speaker", slot, landscape ? Vec2(4, 18) : Vec2(18, 4));
  Fill(speaker, {0.10f, 0.15f, 0.24f, 1}, UiImage::Shape::RoundedRectangle, 2);
}

SceneObject* BuildPortraitScreen(Scene& s, SceneObject* canvas, const std::string& text,
                                 const std::string& code) {
  // Its own canvas, above everything else, the ad cards' included (they sort at 1000): a phone
  // held upright shows nothing but this.
  SceneObject* top = s.CreateObject("PortraitCanvas", &canvas->transform());
  auto* own = top->AddComponent<UiCanvas>();
  if (const UiCanvas* hud = canvas->GetComponent<UiCanvas>()) {
    own->scaleMode = hud->scaleMode;
    own->referenceResolution = hud->referenceResolution;
    own->matchWidthOrHeight = hud->matchWidthOrHeight;
    own->scaleFactor = hud->scaleFactor;
  }
  own->sortOrder = kPortraitSortOrder;
  top->AddComponent<UiRect>();
  UiRect* shade = ui::AddRect(s, top, "TurnPhoneScreen", {0, 0}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  shade->Stretch();
  // It catches every touch: nothing under it can be pressed while the phone is upright.
  Fill(shade, look::kShade, UiImage::Shape::Rectangle, 0, true);
  SceneObject* sh = &shade->gameObject();
  Phone(s, sh, "Upright", {-130, 90}, {86, 150}, false);
  UiRect* arrow = Centred(s, sh, "Arrow", {0, 90}, {56, 52});
  Fill(arrow, look::kAmber, UiImage::Shape::Arrow);
  arrow->transform().setLocalEulerAngles({0, 0, -90});
  Phone(s, sh, "Sideways", {140, 90}, {150, 86}, true);
  UiRect* tr = Centred(s, sh, "Text", {0, -70}, {600, 170});
  auto* t = tr->gameObject().AddComponent<UiText>();
  t->text = text;
  t->fontSize = 34;
  t->color = look::kText;
  t->alignH = TextAlignH::Center;
  t->language = code;
  t->wrap = true;
  top->SetActive(false);
  return top;
}

}  // namespace

// ---- TouchControls ----------------------------------------------------------------------------

bool TouchControls::DrivingThumbsShown() const {
  if (!UniInput::targeting) return false;
  const GameController* gc = gameRoot.get();
  // Without a level controller (the picture tool) the thumbs follow the scheme alone.
  return !gc || !gc->cButtonObj || gc->cButtonObj->activeSelf();
}

void TouchControls::Start() {
  // The level start's order: the steering thumb in use, then W/S, Z/X and Q/E.
  ThumbControl* order[] = {GameSceneLoader::combineGas ? fourWayThumb.get() : steeringThumb.get(),
                           wsThumb.get(), zxThumb.get(), qeThumb.get()};
  for (ThumbControl* t : order)
    if (t) t->Init();
  if (GameSceneLoader::transparent) ApplyTransparent();
}

void TouchControls::ApplyTransparent() {
  std::vector<Ref<SceneObject>> roots = {adThumb2WayObj, adThumb4WayObj, wsThumbObj, zxThumbObj,
                                         qeThumbObj};
  if (GameController* gc = gameRoot.get())
    for (const Ref<SceneObject>& o :
         {gc->attachButtonObj, gc->openSprButtonObj, gc->cButtonObj, gc->vButtonObj})
      roots.push_back(o);
  for (const Ref<SceneObject>& r : roots) {
    if (!r) continue;
    std::vector<UiImage*> images;
    r->GetComponentsInChildren<UiImage>(images, true);
    for (UiImage* img : images)
      if (img->color.w > 0) img->color = look::kTransparent;
  }
  for (const Ref<SceneObject>& m : knobCenterObjs) Show(m, false);
}

void TouchControls::Update() {
  GameController* gc = gameRoot.get();
  const Vec2 screen = UiCanvas::screen();
  const bool portrait = screen.y > screen.x;
  Show(portraitObj, portrait);
  if (portrait && gc && Time::timeScale() == 1.0f &&
      !(gc->pausePanel && gc->pausePanel->activeSelf())) {
    // The game waits, paused, behind the screen; the pause panel is there when it turns back.
    gc->OnPauseClick();
    pausedForPortrait = true;
  }
  const bool drive = DrivingThumbsShown();
  const bool combined = GameSceneLoader::combineGas;
  Show(adThumb2WayObj, drive && !combined);
  Show(wsThumbObj, drive && !combined);
  Show(adThumb4WayObj, drive && combined);
}

void TouchControls::RemapRefs(const RefRemapper& m) {
  m(gameRoot);
  for (Ref<SceneObject>* o :
       {&adThumb2WayObj, &adThumb4WayObj, &wsThumbObj, &zxThumbObj, &qeThumbObj, &portraitObj})
    m(*o);
  for (Ref<ThumbControl>* t : {&steeringThumb, &fourWayThumb, &wsThumb, &zxThumb, &qeThumb}) m(*t);
  m(knobCenterObjs);
}

// ---- Building ---------------------------------------------------------------------------------

TouchControls* BuildTouchControls(Scene& scene, SceneObject* canvas, GameController* gc,
                                  const DisplayTexts& texts, int language) {
  using namespace layout;
  const std::vector<std::string>& codes = texts.languages();
  const std::string code =
      language >= 0 && size_t(language) < codes.size() ? codes[size_t(language)] : "en";
  std::string turn;
  if (const std::string* w = texts.Get("turnPhoneName", language); w && !w->empty())
    turn = *w;
  else if (const std::string* en = texts.Get("turnPhoneName", 0))
    turn = *en;

  // inputAxis: 0 S/W, 2 X/Z, 3 E/Q (the four-way and the steering thumb ignore it).
  const ThumbSpec specs[] = {
      {"AdThumb2Way",
       ThumbKind::kSteering,
       0,
       false,
       {kSteerX, kSteerY},
       {kSteerW, kSteerH},
       kKnob,
       "D",
       "A"},
      {"AdThumb4Way", ThumbKind::kFourWay, 0, false, {kFourX, kFourY}, Vec2(kFourD), kKnob, "", ""},
      {"WsThumb",
       ThumbKind::kVertical,
       0,
       true,
       {kWsX, kSliderY},
       {kSliderW, kSliderH},
       kKnob,
       "W",
       "S"},
      {"ZxThumb",
       ThumbKind::kVertical,
       2,
       true,
       {kZxX, kSliderY},
       {kSliderW, kSliderH},
       kKnob,
       "Z",
       "X"},
      {"QeThumb",
       ThumbKind::kHorizontal,
       3,
       false,
       {kQeX, kQeY},
       {kQeW, kQeH},
       kKnobSmall,
       "Q",
       "E"},
  };
  SceneObject* root = scene.CreateObject("TouchControls", &canvas->transform());
  root->AddComponent<UiRect>()->Stretch();
  auto* tc = root->AddComponent<TouchControls>();
  tc->gameRoot = gc;
  BuiltThumb built[std::size(specs)];
  for (size_t i = 0; i < std::size(specs); ++i) {
    built[i] = BuildThumb(scene, root, specs[i], code);
    built[i].control->gameRoot = gc;
    tc->knobCenterObjs.push_back(built[i].centreMark);
  }
  tc->adThumb2WayObj = built[0].base;
  tc->adThumb4WayObj = built[1].base;
  tc->wsThumbObj = built[2].base;
  tc->zxThumbObj = built[3].base;
  tc->qeThumbObj = built[4].base;
  tc->steeringThumb = built[0].control;
  tc->fourWayThumb = built[1].control;
  tc->wsThumb = built[2].control;
  tc->zxThumb = built[3].control;
  tc->qeThumb = built[4].control;
  // Hidden until the hand-over of the first machine shows what it uses.
  for (const BuiltThumb& b : built) b.base->SetActive(false);
  if (gc) {
    gc->zxThumbObj = tc->zxThumbObj;
    gc->qeThumbObj = tc->qeThumbObj;
  }
  tc->portraitObj = BuildPortraitScreen(scene, canvas, turn, code);
  root->AddComponent<SwitchCamera>();
  return tc;
}

}  // namespace qs
