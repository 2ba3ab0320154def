#include "game/hud/thumb_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/level_panels.h"
#include "game/hud/touch_controls.h"
#include "game/input/uni_input.h"

namespace qs {
namespace {

using K = ScaledKey;
constexpr Vec2 kCentre{400, 200};
constexpr K kAll[] = {K::kA, K::kD, K::kW, K::kS, K::kZ, K::kX, K::kQ, K::kE, K::kR, K::kF};

float Target(K k) {
  switch (k) {
    case K::kA:
      return UniInput::aScaleTarget;
    case K::kD:
      return UniInput::dScaleTarget;
    case K::kW:
      return UniInput::wScaleTarget;
    case K::kS:
      return UniInput::sScaleTarget;
    case K::kZ:
      return UniInput::zScaleTarget;
    case K::kX:
      return UniInput::xScaleTarget;
    case K::kQ:
      return UniInput::qScaleTarget;
    case K::kE:
      return UniInput::eScaleTarget;
    case K::kR:
      return UniInput::rScaleTarget;
    default:
      return UniInput::fScaleTarget;
  }
}
const char* Name(K k) {
  static const char* names[] = {"A", "D", "W", "S", "Z", "X", "Q", "E", "R", "F"};
  return names[int(k)];
}

class Thumbs : public testing::Test {
 protected:
  void SetUp() override { UniInput::ResetForTests(); }
  void TearDown() override { UniInput::ResetForTests(); }
  int outside = 0, inside = 0;
  CameraBlock block{&outside, &inside};
};

// Finger position to knob, key and strength, for each kind. Every key whose target is not
// named must stay at its earlier value; every scale starts at 0.7, and the steering kinds must
// drop the opposite key's scale at once while the sliders leave scales to the ramps.
TEST_F(Thumbs, FingerPositionGivesKnobKeyAndStrength) {
  struct Target_ {
    K key;
    float value;
  };
  struct Case {
    const char* what;
    ThumbKind kind;
    int inputAxis;
    Vec2 drag;  // finger from the centre
    Vec2 knob;  // knob from the centre
    std::vector<Target_> targets;
    std::vector<K> zeroedScales;
  } cases[] = {
      {"steer 40 right",
       ThumbKind::kSteering,
       0,
       {40, 30},
       {40, 0},
       {{K::kD, 0.5f}, {K::kA, 0}},
       {K::kA}},
      {"steer 200 right holds at 80",
       ThumbKind::kSteering,
       0,
       {200, 0},
       {80, 0},
       {{K::kD, 1}, {K::kA, 0}},
       {K::kA}},
      {"steer 20 left",
       ThumbKind::kSteering,
       0,
       {-20, -60},
       {-20, 0},
       {{K::kA, 0.25f}, {K::kD, 0}},
       {K::kD}},
      {"four-way 120 up 40 left: capped, under the finger",
       ThumbKind::kFourWay,
       0,
       {-40, 120},
       {-40, 120},
       {{K::kW, 1}, {K::kS, 0}, {K::kA, 0.5f}, {K::kD, 0}},
       {K::kS, K::kD}},
      {"four-way 20 right 40 down",
       ThumbKind::kFourWay,
       0,
       {20, -40},
       {20, -40},
       {{K::kD, 0.25f}, {K::kA, 0}, {K::kS, 0.5f}, {K::kW, 0}},
       {K::kA, K::kW}},
      {"W/S slider 25 down",
       ThumbKind::kVertical,
       0,
       {30, -25},
       {0, -25},
       {{K::kS, 0.5f}, {K::kW, 0}},
       {}},
      {"Z/X slider 80 up holds at 50",
       ThumbKind::kVertical,
       2,
       {0, 80},
       {0, 50},
       {{K::kZ, 1}, {K::kX, 0}},
       {}},
      {"D/A slider right raises A",
       ThumbKind::kHorizontal,
       1,
       {30, 10},
       {30, 0},
       {{K::kA, 0.6f}, {K::kD, 0}},
       {}},
      {"Q/E slider 50 left",
       ThumbKind::kHorizontal,
       3,
       {-50, 0},
       {-50, 0},
       {{K::kE, 1}, {K::kQ, 0}},
       {}},
      {"R/F slider 10 down",
       ThumbKind::kVertical,
       4,
       {0, -10},
       {0, -10},
       {{K::kF, 0.2f}, {K::kR, 0}},
       {}},
      {"slider on no pair writes nothing", ThumbKind::kHorizontal, 7, {30, 0}, {30, 0}, {}, {}},
      {"steering on its centre writes nothing", ThumbKind::kSteering, 0, {0, 50}, {0, 0}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UniInput::ResetForTests();
    for (K k : kAll) {
      UniInput::SetScaleTarget(k, 0.3f);
      UniInput::SetDirection(k, 0);
    }
    UniInput::aScale = UniInput::dScale = UniInput::wScale = UniInput::sScale = 0.7f;
    UniInput::zScale = UniInput::xScale = UniInput::qScale = UniInput::eScale = 0.7f;
    UniInput::rScale = UniInput::fScale = 0.7f;
    ThumbLogic t;
    t.kind = c.kind;
    t.inputAxis = c.inputAxis;
    t.Init(kCentre);
    const std::vector<Vec2> finger = {kCentre + c.drag};
    t.Press(finger, block);
    EXPECT_TRUE(t.pointerDown);
    EXPECT_EQ(t.touchIndex, 0);
    t.Step(finger);
    EXPECT_NEAR(t.knobOffset().x, c.knob.x, 1e-4f);
    EXPECT_NEAR(t.knobOffset().y, c.knob.y, 1e-4f);
    for (K k : kAll) {
      float want = 0.3f;
      for (const Target_& w : c.targets)
        if (w.key == k) want = w.value;
      EXPECT_NEAR(Target(k), want, 1e-5f) << "target of " << Name(k);
      bool zeroed = false;
      for (K z : c.zeroedScales) zeroed = zeroed || z == k;
      EXPECT_FLOAT_EQ(UniInput::scale(k), zeroed ? 0.0f : 0.7f) << "scale of " << Name(k);
    }
    // The release puts the knob back and takes the control's own keys to 0, and only those.
    t.Release(block);
    EXPECT_EQ(t.knobOffset(), Vec2(0));
    EXPECT_EQ(t.touchIndex, -1);
    EXPECT_FALSE(t.pointerDown);
    std::vector<K> own;
    if (c.kind == ThumbKind::kSteering || c.kind == ThumbKind::kFourWay) own = {K::kA, K::kD};
    if (c.kind == ThumbKind::kFourWay) own.insert(own.end(), {K::kW, K::kS});
    SliderKeys pair;
    if ((c.kind == ThumbKind::kVertical || c.kind == ThumbKind::kHorizontal) &&
        SliderKeysFor(c.inputAxis, &pair))
      own = {pair.left, pair.right};
    for (K k : kAll) {
      bool mine = false;
      for (K o : own) mine = mine || o == k;
      float kept = 0.3f;
      for (const Target_& w : c.targets)
        if (w.key == k) kept = w.value;
      EXPECT_NEAR(Target(k), mine ? 0.0f : kept, 1e-5f) << "after release, " << Name(k);
    }
  }
}

// Only the vertical slider answers on the press itself; the others from their first step.
TEST_F(Thumbs, OnlyTheVerticalSliderWritesOnPress) {
  const struct {
    ThumbKind kind;
    int inputAxis;
    Vec2 drag;
    K key;
    float atPress;
  } cases[] = {
      {ThumbKind::kVertical, 0, {0, 25}, K::kW, 0.5f},
      {ThumbKind::kHorizontal, 3, {25, 0}, K::kQ, 0},
      {ThumbKind::kSteering, 0, {40, 0}, K::kD, 0},
      {ThumbKind::kFourWay, 0, {0, 40}, K::kW, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.kind));
    UniInput::ResetForTests();
    ThumbLogic t;
    t.kind = c.kind;
    t.inputAxis = c.inputAxis;
    t.Init(kCentre);
    const std::vector<Vec2> finger = {kCentre + c.drag};
    t.Press(finger, block);
    EXPECT_FLOAT_EQ(Target(c.key), c.atPress);
    t.Step(finger);
    EXPECT_FLOAT_EQ(Target(c.key), 0.5f);
    t.Release(block);
  }
}

TEST_F(Thumbs, PressPicksTheOnlyOrTheSecondFingerAndNoneOfThree) {
  const Vec2 near = kCentre + Vec2(40, 0), other = kCentre + Vec2(600, 0);
  const struct {
    std::vector<Vec2> touches;
    int index;
  } cases[] = {{{}, -1}, {{near}, 0}, {{other, near}, 1}, {{other, near, other}, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.touches.size());
    UniInput::ResetForTests();
    ThumbLogic t;
    t.Init(kCentre);
    t.Press(c.touches, block);
    EXPECT_EQ(t.touchIndex, c.index);
    EXPECT_EQ(outside, 1);
    EXPECT_EQ(inside, 1);
    // Following none, the control is held but moves nothing until its release.
    t.Step(c.touches);
    EXPECT_FLOAT_EQ(UniInput::dScaleTarget, c.index >= 0 ? 0.5f : 0.0f);
    t.Release(block);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside, 0);
  }
}

// The second finger's control when the first finger lifts: it reads the finger that is now
// touch 0 in that same step, and goes back to touch 1 once two are down again.
TEST_F(Thumbs, FollowsItsFingerWhenTheTouchListIsRenumbered) {
  ThumbLogic steer;
  steer.Init(kCentre);
  const Vec2 mine = kCentre + Vec2(40, 0), otherThumb = kCentre + Vec2(700, 0);
  const std::vector<Vec2> both = {otherThumb, mine};
  steer.Press(both, block);
  ASSERT_EQ(steer.touchIndex, 1);
  steer.Step(both);
  EXPECT_FLOAT_EQ(UniInput::dScaleTarget, 0.5f);

  const std::vector<Vec2> alone = {kCentre + Vec2(-20, 0)};
  steer.Step(alone);
  EXPECT_EQ(steer.touchIndex, 0);
  EXPECT_TRUE(steer.indexFix);
  EXPECT_FLOAT_EQ(UniInput::aScaleTarget, 0.25f);
  EXPECT_FLOAT_EQ(UniInput::dScaleTarget, 0.0f);

  // A second finger lands near this control: back to touch 1.
  const std::vector<Vec2> again = {kCentre + Vec2(-20, 0), kCentre + Vec2(60, 0)};
  steer.Step(again);
  EXPECT_EQ(steer.touchIndex, 1);
  EXPECT_FALSE(steer.indexFix);
  EXPECT_FLOAT_EQ(UniInput::dScaleTarget, 0.75f);

  // A second finger far away (the other thumb, which went down after this one's finger): the
  // ownership check hands the control back to touch 0, its own finger, in the same step.
  steer.Step(alone);
  const std::vector<Vec2> later = {kCentre + Vec2(-20, 0), otherThumb};
  steer.Step(later);
  EXPECT_EQ(steer.touchIndex, 0);
  EXPECT_FLOAT_EQ(UniInput::aScaleTarget, 0.25f);
  steer.Release(block);
}

// A control still held when the level resets the counters to 0 takes them to -1 on release:
// the next press then leaves them at 0, so the cameras are not blocked during it.
TEST_F(Thumbs, ReleaseAfterACounterResetHasNoFloor) {
  ThumbLogic a, b;
  a.Init(kCentre);
  b.Init(kCentre + Vec2(600, 0));
  a.Press(std::vector<Vec2>{kCentre}, block);
  EXPECT_EQ(outside, 1);
  outside = inside = 0;  // resume, retry or the end of a fly-over
  a.Release(block);
  EXPECT_EQ(outside, -1);
  EXPECT_EQ(inside, -1);
  b.Press(std::vector<Vec2>{kCentre + Vec2(600, 0)}, block);
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(inside, 0);
  b.Release(block);
}

// ---- The built controls, through the UI, with real fingers ----------------------------------

const DisplayTexts& Texts() {
  static DisplayTexts t;
  static const bool loaded = [] {
    std::string error;
    const bool ok = t.Load(AssetDir() + "/lang/texts.json", &error);
    EXPECT_TRUE(ok) << error;
    return ok;
  }();
  (void)loaded;
  return t;
}

class BuiltControls : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    UniInput::ResetForTests();
    GameSceneLoader::combineGas = false;
    GameSceneLoader::transparent = false;
    UniInput::targeting = true;
  }
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
    UniInput::ResetForTests();
    GameSceneLoader::combineGas = false;
    GameSceneLoader::transparent = false;
  }
  Scene& Build(Vec2 screen) {
    UiCanvas::SetScreen(screen);
    SceneManager::Register("touch", [this](Scene& s) {
      canvas = s.CreateObject("Canvas");
      canvas->AddComponent<UiCanvas>();
      canvas->AddComponent<UiRect>();
      p = BuildLevelPanels(s, canvas, Texts(), 0);
      SceneObject* root = s.CreateObject("GameRoot");
      root->SetActive(false);  // only its fields are used
      gc = root->AddComponent<GameController>();
      gc->cButtonObj = p.cButtonObj;
      gc->attachButtonObj = p.attachButtonObj;
      gc->openSprButtonObj = p.openSprButtonObj;
      gc->vButtonObj = p.vButtonObj;
      gc->pausePanel = p.pausePanel;
      tc = BuildTouchControls(s, canvas, gc, Texts(), 0);
    });
    SceneManager::LoadSceneNow("touch");
    scene = SceneManager::active();
    return *scene;
  }
  // One frame: the finger events, the UI's routing, the components.
  void Frame(const std::vector<InputEvent>& events) {
    Input::BeginFrame();
    for (const InputEvent& e : events) Input::Apply(e);
    Input::EndEvents();
    UiEventSystem::Of(*scene).Process(Input::touches(), UiCanvas::screen());
    FrameLoop::Tick(1.0 / 60.0);
  }
  static InputEvent Finger(InputEventType type, int64_t id, Vec2 at) {
    InputEvent e;
    e.type = type;
    e.finger = id;
    e.pos = at;
    return e;
  }
  static Vec2 CentreOf(const Ref<SceneObject>& o) {
    return o->GetComponent<UiRect>()->Resolve().corner(0.5f, 0.5f);
  }
  float Scale() const { return canvas->GetComponent<UiCanvas>()->ScaleFor(UiCanvas::screen()); }

  LevelPanels p;
  GameController* gc = nullptr;
  TouchControls* tc = nullptr;
  Scene* scene = nullptr;
  SceneObject* canvas = nullptr;
};

// Steer with the left thumb while pressing the pedal with the right, at a desktop window's and
// at a phone's pixel size: each control reads its own finger, in canvas units.
TEST_F(BuiltControls, SteerWithOneThumbWhilePedallingWithTheOther) {
  for (const Vec2 screen : {Vec2(1280, 720), Vec2(2532, 1170)}) {
    SCOPED_TRACE(screen.x);
    Build(screen);
    Frame({});
    ASSERT_TRUE(tc->adThumb2WayObj->activeSelf());
    ASSERT_TRUE(tc->wsThumbObj->activeSelf());
    const float s = Scale();
    const Vec2 steer = CentreOf(tc->adThumb2WayObj), pedal = CentreOf(tc->wsThumbObj);
    using T = InputEventType;
    Frame({Finger(T::FingerDown, 11, steer)});
    Frame({Finger(T::FingerDown, 12, pedal)});
    EXPECT_EQ(gc->TouchCameraDisabled, 2);
    EXPECT_EQ(gc->TouchCameraInsideDisabled, 2);
    Frame({Finger(T::FingerMove, 11, steer + Vec2(40, 10) * s),
           Finger(T::FingerMove, 12, pedal + Vec2(-5, 25) * s)});
    EXPECT_NEAR(UniInput::dScaleTarget, 0.5f, 1e-3f);
    EXPECT_NEAR(UniInput::wScaleTarget, 0.5f, 1e-3f);
    // The knob images sit under the fingers, on their axes.
    const Ref<SceneObject> knob = &tc->steeringThumb->gameObject();
    EXPECT_NEAR(glm::length(CentreOf(knob) - (steer + Vec2(40, 0) * s)), 0, 0.5f);
    // The pedal finger lifts: the steering thumb, now following touch 0, keeps steering.
    Frame({Finger(T::FingerUp, 12, pedal + Vec2(-5, 25) * s)});
    Frame({Finger(T::FingerMove, 11, steer + Vec2(-20, 0) * s)});
    EXPECT_EQ(gc->TouchCameraDisabled, 1);
    EXPECT_FLOAT_EQ(UniInput::wScaleTarget, 0);
    EXPECT_NEAR(UniInput::aScaleTarget, 0.25f, 1e-3f);
    EXPECT_FLOAT_EQ(UniInput::dScaleTarget, 0);
    Frame({Finger(T::FingerUp, 11, steer + Vec2(-20, 0) * s)});
    Frame({});
    EXPECT_EQ(gc->TouchCameraDisabled, 0);
    EXPECT_FLOAT_EQ(UniInput::aScaleTarget, 0);
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::ResetForTests();
  }
}

// In one slow frame the steering finger lifts and the pedal's goes down: the pedal follows its
// finger (the lifting one is not counted as a second finger still down).
TEST_F(BuiltControls, APressInTheFrameAnotherFingerLiftsFollowsItsFinger) {
  Build({1688, 780});
  Frame({});
  const float s = Scale();
  const Vec2 steer = CentreOf(tc->adThumb2WayObj), pedal = CentreOf(tc->wsThumbObj);
  using T = InputEventType;
  Frame({Finger(T::FingerDown, 11, steer + Vec2(40, 0) * s)});
  Frame({Finger(T::FingerDown, 12, steer + Vec2(300, 300) * s)});  // a finger over the yard
  EXPECT_NEAR(UniInput::dScaleTarget, 0.5f, 1e-3f);
  Frame({Finger(T::FingerUp, 11, steer + Vec2(40, 0) * s),
         Finger(T::FingerDown, 13, pedal + Vec2(0, 25) * s)});
  Frame({Finger(T::FingerMove, 13, pedal + Vec2(0, 40) * s)});
  EXPECT_NEAR(UniInput::wScaleTarget, 0.8f, 1e-3f) << "the pedal follows the new finger";
  EXPECT_FLOAT_EQ(UniInput::dScaleTarget, 0);
}

// The layout: every thumb on screen and clear of every HUD plate and button, at landscape
// sizes from a small phone's CSS pixels up to a large phone's device pixels.
TEST_F(BuiltControls, ThumbsStayOnScreenAndClearOfTheHud) {
  Build({1280, 720});
  Frame({});
  const std::vector<Ref<SceneObject>> hud = {
      p.attachButtonObj,   p.openSprButtonObj,
      p.cButtonObj,        p.vButtonObj,
      p.speedoObj,         p.containerTextObj,
      p.lifeTextObj,       p.naviObj,
      p.placementGaugeObj, Ref<SceneObject>(&p.pauseButton->gameObject())};
  const Ref<SceneObject> thumbs[] = {tc->adThumb2WayObj, tc->adThumb4WayObj, tc->wsThumbObj,
                                     tc->zxThumbObj, tc->qeThumbObj};
  for (const Vec2 screen : {Vec2(844, 390), Vec2(1280, 720), Vec2(1688, 780), Vec2(2532, 1170),
                            Vec2(1920, 1080), Vec2(2400, 1080)}) {
    UiCanvas::SetScreen(screen);
    for (const Ref<SceneObject>& t : thumbs) {
      SCOPED_TRACE(t->name + " at " + std::to_string(int(screen.x)) + "x" +
                   std::to_string(int(screen.y)));
      Vec2 lo, hi;
      t->GetComponent<UiRect>()->ScreenRect(&lo, &hi);
      EXPECT_GE(lo.x, 0);
      EXPECT_GE(lo.y, 0);
      EXPECT_LE(hi.x, screen.x);
      EXPECT_LE(hi.y, screen.y);
      for (const Ref<SceneObject>& h : hud) {
        if (!h) continue;
        Vec2 hlo, hhi;
        h->GetComponent<UiRect>()->ScreenRect(&hlo, &hhi);
        const bool overlap = lo.x < hhi.x && hlo.x < hi.x && lo.y < hhi.y && hlo.y < hi.y;
        EXPECT_FALSE(overlap) << "under " << h->name;
      }
    }
    // The four-way replaces steering and W/S, so only the Q/E and Z/X thumbs share the screen
    // with it; every other pair may stand side by side.
    for (size_t i = 0; i < std::size(thumbs); ++i)
      for (size_t j = i + 1; j < std::size(thumbs); ++j) {
        if (i == 1 && j <= 2) continue;
        if (i == 0 && j == 1) continue;
        Vec2 alo, ahi, blo, bhi;
        thumbs[i]->GetComponent<UiRect>()->ScreenRect(&alo, &ahi);
        thumbs[j]->GetComponent<UiRect>()->ScreenRect(&blo, &bhi);
        EXPECT_FALSE(alo.x < bhi.x && blo.x < ahi.x && alo.y < bhi.y && blo.y < ahi.y)
            << thumbs[i]->name << " and " << thumbs[j]->name;
      }
  }
}

TEST_F(BuiltControls, SchemeOptionAndPortraitDecideWhatShows) {
  Build({1280, 720});
  Frame({});
  EXPECT_TRUE(tc->adThumb2WayObj->activeSelf());
  EXPECT_FALSE(tc->adThumb4WayObj->activeSelf());
  GameSceneLoader::combineGas = true;
  Frame({});
  EXPECT_FALSE(tc->adThumb2WayObj->activeSelf());
  EXPECT_FALSE(tc->wsThumbObj->activeSelf());
  EXPECT_TRUE(tc->adThumb4WayObj->activeSelf());
  // The machine HUD hidden (a fly-over, the crane's automatic run): no driving thumbs.
  p.cButtonObj->SetActive(false);
  Frame({});
  EXPECT_FALSE(tc->adThumb4WayObj->activeSelf());
  p.cButtonObj->SetActive(true);
  UniInput::targeting = false;  // the keyboard scheme
  Frame({});
  EXPECT_FALSE(tc->adThumb4WayObj->activeSelf());
  UniInput::targeting = true;

  // Upright: the turn-your-phone screen covers the game, which pauses once.
  Time::setTimeScale(1);
  UiCanvas::SetScreen({390, 844});
  Frame({});
  EXPECT_TRUE(tc->portraitObj->activeSelf());
  EXPECT_TRUE(p.pausePanel->activeSelf());
  EXPECT_EQ(gc->TouchCameraDisabled, 1);
  Frame({});
  EXPECT_EQ(gc->TouchCameraDisabled, 1);
  UiCanvas::SetScreen({844, 390});
  Frame({});
  EXPECT_FALSE(tc->portraitObj->activeSelf());
  EXPECT_TRUE(p.pausePanel->activeSelf());  // the player resumes from the pause panel
  Time::setTimeScale(1);
}

TEST_F(BuiltControls, TransparentOptionWhitensImagesAndHidesTheCentreMarks) {
  GameSceneLoader::transparent = true;
  Build({1280, 720});
  Frame({});
  for (const Ref<SceneObject>& m : tc->knobCenterObjs) EXPECT_FALSE(m->activeSelf());
  for (const Ref<SceneObject>& root :
       {tc->adThumb2WayObj, tc->wsThumbObj, tc->qeThumbObj, p.cButtonObj, p.attachButtonObj}) {
    std::vector<UiImage*> images;
    root->GetComponentsInChildren<UiImage>(images, true);
    int seen = 0;
    for (UiImage* img : images) {
      if (img->color.w == 0) continue;  // touch areas stay invisible
      EXPECT_EQ(img->color, Vec4(1, 1, 1, 0.4f)) << root->name << "/" << img->gameObject().name;
      ++seen;
    }
    EXPECT_GT(seen, 0) << root->name;
  }
}

}  // namespace
}  // namespace qs
