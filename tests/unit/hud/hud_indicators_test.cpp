/*
 * Builds the level's panels on a canvas, drives them with touches and frames of fixed length, and
 * reads back the colours, texts and rectangles that result. The Hud fixture loads them as the
 * active scene, so Build must come before any use of its panels or controller, and a frame must
 * run before a widget shows what it was given. The scene manager, frame loop, virtual keys and
 * screen size are global and are therefore put back around each Hud test. The arrow has a scene of
 * its own and is stepped by hand, and the placement and reach formulas are checked directly from
 * tables.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/placement/place_mark.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/level_complete_text_color_change.h"
#include "game/hud/level_panels.h"
#include "game/hud/move_and_rotate_arrow.h"
#include "game/hud/pause_panel_time_text_updater.h"
#include "game/hud/placement_gauge.h"
#include "game/input/uni_input.h"

namespace qs {
namespace {

// Loaded on the first call and kept for the whole run, so references to it stay valid. The lambda
// initialises a static, so a failed load is reported once, in whichever test asks first.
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

// Two shapes as well as two sizes: about 1.78 to 1 and about 2.16 to 1, so a layout that only fits
// one ratio is caught.
const Vec2 kScreens[] = {{1280, 720}, {844, 390}};

// The step is given, not measured, so results do not depend on how fast the test machine runs.
void Frames(int n, double seconds = 1.0 / 60.0) {
  for (int i = 0; i < n; ++i) FrameLoop::Tick(seconds);
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: one ending
// at x = 100 and one starting at 100 pass. Both objects must carry a UiRect. Callers set the
// canvas screen first, as the rectangles are in screen units.
bool Overlap(SceneObject* a, SceneObject* b) {
  Vec2 alo, ahi, blo, bhi;
  a->GetComponent<UiRect>()->ScreenRect(&alo, &ahi);
  b->GetComponent<UiRect>()->ScreenRect(&blo, &bhi);
  return alo.x < bhi.x && blo.x < ahi.x && alo.y < bhi.y && blo.y < ahi.y;
}

// The level scene's canvas with the panels and the HUD built on it, as the active scene.
class Hud : public testing::Test {
 protected:
  void SetUp() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    UniInput::ResetForTests();
    UiCanvas::SetScreen(kScreens[0]);
  }
  void TearDown() override {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    UniInput::ResetForTests();
  }
  // The builder runs inside LoadSceneNow and fills p and gc, so both are ready when this returns.
  // It captures the fixture, so it must not run once the test is over. A test may build again
  // after clearing the scene manager.
  Scene& Build(int language = 0) {
    SceneManager::Register("hud", [this, language](Scene& s) {
      SceneObject* canvas = s.CreateObject("Canvas");
      canvas->AddComponent<UiCanvas>();
      canvas->AddComponent<UiRect>();
      p = BuildLevelPanels(s, canvas, Texts(), language);
      // A level controller that never starts: only its fields are read.
      SceneObject* root = s.CreateObject("GameRoot");
      // Switched off before the controller is added, so there is no moment at which the controller
      // sits on an active object.
      root->SetActive(false);
      gc = root->AddComponent<GameController>();
    });
    SceneManager::LoadSceneNow("hud");
    return *SceneManager::active();
  }
  // Sends a single phase at the button's centre; a full tap takes a Began and then an Ended call.
  // The centre is resolved from the canvas, so screen must be the size last given to SetScreen.
  static void Tap(Scene& scene, UiButton* b, Vec2 screen, TouchPhase phase) {
    const Vec2 at = b->gameObject().GetComponent<UiRect>()->Resolve().corner(0.5f, 0.5f);
    UiEventSystem::Of(scene).Process({Touch{0, at, {0, 0}, phase}}, screen);
  }
  LevelPanels p;
  GameController* gc = nullptr;
};

TEST_F(Hud, LampIsRedUntilAttachedAndKeepsItsBlueAndAlpha) {
  Build();
  AttachButtonColorChanger& lamp = *p.attachButtonScript;
  EXPECT_FALSE(lamp.init);  // before its first frame the lamp has not taken its image
  Frames(1);
  ASSERT_TRUE(lamp.init);
  ASSERT_TRUE(lamp.lightImage);
  const Vec4 start = lamp.lightImage->color;
  lamp.lightImage->color.w = 0.4f;  // the see-through scheme, set before the lamp saw it
  // The lamp took its colour in the frame above, so the new alpha goes into its own copy as well
  // as into the image.
  lamp.imageColor.w = 0.4f;
  lamp.Attached();
  EXPECT_EQ(lamp.lightImage->color, Vec4(0, 1, start.z, 0.4f));
  lamp.Deattached();
  EXPECT_EQ(lamp.lightImage->color, Vec4(1, 0, start.z, 0.4f));
  lamp.Attached();
  // Repeating the call must leave the colour as it is.
  lamp.Attached();
  EXPECT_EQ(lamp.lightImage->color, Vec4(0, 1, start.z, 0.4f));
}

TEST_F(Hud, EachButtonFeedsItsVirtualKey) {
  Scene& scene = Build();
  Frames(1);
  struct Case {
    const char* name;
    UiButton* button;
    bool* pressed;
    bool* released;
    bool pressedAfterRelease;  // T is a hold key: an unread press is taken back on release
  } cases[] = {
      {"T", p.attachButton, &UniInput::dT, &UniInput::uT, false},
      {"C", p.cButton, &UniInput::dC, &UniInput::uC, true},
      {"V", p.vButton, &UniInput::dV, &UniInput::uV, true},
  };
  for (const Vec2& screen : kScreens) {
    UiCanvas::SetScreen(screen);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(int(screen.x)));
      // C and V stay pressed after their release until something reads them, so without this reset
      // they would leak into the next case.
      UniInput::ResetForTests();
      Tap(scene, c.button, screen, TouchPhase::Began);
      // Looks at all three keys, so a button wired to a neighbour's key fails as well as one that
      // sets nothing.
      for (const Case& o : cases) EXPECT_EQ(*o.pressed, o.button == c.button) << o.name;
      Tap(scene, c.button, screen, TouchPhase::Ended);
      EXPECT_EQ(*c.pressed, c.pressedAfterRelease);
      EXPECT_FALSE(*c.released);
    }
  }
  // T held and read before release: the press is seen once, as the crane reads a held T.
  UniInput::ResetForTests();
  UiCanvas::SetScreen(kScreens[0]);
  Tap(scene, p.attachButton, kScreens[0], TouchPhase::Began);
  EXPECT_TRUE(UniInput::CheckKeyDown(UniInput::keycodeT));
  // Reading a press uses it up: the second check is false although the finger is still down.
  EXPECT_FALSE(UniInput::CheckKeyDown(UniInput::keycodeT));
  Tap(scene, p.attachButton, kScreens[0], TouchPhase::Ended);
  EXPECT_FALSE(UniInput::dT);
}

TEST_F(Hud, SpreaderButtonTakesATapAndStartsWithItsOpenLabel) {
  Scene& scene = Build();
  p.openSprButtonObj->SetActive(true);
  Frames(1);
  EXPECT_EQ(p.openSprButtonText->text, "< Open");
  int clicks = 0;
  // A click needs both phases, so one full tap on each of the two screens gives two.
  p.openSprButton->onClick.AddListener([&] { ++clicks; });
  for (const Vec2& screen : kScreens) {
    UiCanvas::SetScreen(screen);
    Tap(scene, p.openSprButton, screen, TouchPhase::Began);
    Tap(scene, p.openSprButton, screen, TouchPhase::Ended);
  }
  EXPECT_EQ(clicks, 2);
}

TEST_F(Hud, ControlsAndIndicatorsStayOnScreenAndClearOfTheOtherHud) {
  // The panels are rebuilt for a second language because labels of other lengths may take other
  // room.
  for (int lang : {0, 8}) {
    Build(lang);
    // Everything that can appear is switched on together, the most crowded state the layout has to
    // hold. The reading and the alert below give their widgets real text to measure.
    for (SceneObject* o : {p.openSprButtonObj.get(), p.naviObj.get(), p.containerTextObj.get(),
                           p.countdownObj.get(), p.alertTextObj.get()})
      o->SetActive(true);
    p.placementGauge->Show(PlacementGaugeReading{{12.3f, 45.6f}, 5});
    p.alertTextScript->ShowAlert("<--- Press       ", 5, false);
    Frames(2);
    for (const Vec2& screen : kScreens) {
      UiCanvas::SetScreen(screen);
      SCOPED_TRACE(std::to_string(lang) + " " + std::to_string(int(screen.x)));
      std::vector<SceneObject*> mine = {p.attachButtonObj.get(), p.openSprButtonObj.get(),
                                        p.cButtonObj.get(),      p.vButtonObj.get(),
                                        p.naviObj.get(),         p.placementGaugeObj.get()};
      const std::vector<SceneObject*> theirs = {
          &p.pauseButton->gameObject(), p.containerTextObj.get(),
          p.lifeTextObj.get(),          p.speedoObj.get(),
          p.alertTextObj.get(),         p.countdownObj.get()};
      for (size_t i = 0; i < mine.size(); ++i) {
        Vec2 lo, hi;
        mine[i]->GetComponent<UiRect>()->ScreenRect(&lo, &hi);
        EXPECT_GE(lo.x, 0) << mine[i]->name;
        EXPECT_LE(hi.x, screen.x) << mine[i]->name;
        EXPECT_GE(lo.y, 0) << mine[i]->name;
        EXPECT_LE(hi.y, screen.y) << mine[i]->name;
        // Starting at i + 1 checks each pair once and never an object against itself.
        for (size_t j = i + 1; j < mine.size(); ++j)
          EXPECT_FALSE(Overlap(mine[i], mine[j])) << mine[i]->name << " / " << mine[j]->name;
        for (SceneObject* o : theirs)
          EXPECT_FALSE(Overlap(mine[i], o)) << mine[i]->name << " / " << o->name;
      }
      // The buttons stand nearer the bottom row (the speedometer) than the top (the pause
      // button), where the thumbs reach.
      auto centreY = [](SceneObject* o) {
        Vec2 lo, hi;
        o->GetComponent<UiRect>()->ScreenRect(&lo, &hi);
        return (lo.y + hi.y) * 0.5f;
      };
      // Distances are compared instead of raw heights, so the check holds whichever way y runs on
      // the screen.
      const float bottom = centreY(p.speedoObj.get()), top = centreY(&p.pauseButton->gameObject());
      for (SceneObject* b : {p.attachButtonObj.get(), p.cButtonObj.get(), p.vButtonObj.get()})
        EXPECT_LT(std::fabs(centreY(b) - bottom), std::fabs(centreY(b) - top)) << b->name;
    }
    // The old scene goes before the next Build registers the same name, and the screen returns to
    // the size SetUp chose.
    SceneManager::ClearForTests();
    UiCanvas::SetScreen(kScreens[0]);
  }
}

// ---- The placement readout ---------------------------------------------------------------------

TEST(PlacementGap, DistanceInTheGroundPlaneAndYawEitherWayRound) {
  // Yaw counts modulo a half turn, as a box fits either way round: 268.5 on 90 is 178.5 apart and
  // folds to 1.5, and 359 on 1 is 358 apart and folds to 2. The distance uses x and z only, so 3
  // and 4 give 5. Acceptance needs both values under their limits, and the limits themselves are
  // out: a turn of exactly 2 passes inFive but not inTwo.
  struct Case {
    Vec3 box;
    float boxYaw;
    Vec3 place;
    float placeYaw;
    float distance, angle;
    bool inFive, inTwo;
  } cases[] = {
      {{10, 5, 20}, 90, {10, 2, 20}, 90, 0, 0, true, true},                 // height does not count
      {{10.6f, 9, 20.81f}, 93, {10, 2, 20}, 90, 1.0079f, 3, false, false},  // just outside 1 m
      {{10.6f, 0, 20.7f}, 94.9f, {10, 0, 20}, 90, 0.922f, 4.9f, true, false},
      {{10.3f, 0, 20}, 95.1f, {10, 0, 20}, 90, 0.3f, 5.1f, false, false},
      {{10.3f, 0, 20}, 268.5f, {10, 0, 20}, 90, 0.3f, 1.5f, true, true},  // end for end
      {{10.3f, 0, 20}, 91.5f, {10, 0, 20}, 270, 0.3f, 1.5f, true, true},
      {{0, 0, 0.5f}, 359, {0, 0, 0}, 1, 0.5f, 2, true, false},  // across 0/360
      {{0, 0, 0.5f}, 178, {0, 0, 0}, 0, 0.5f, 2, true, false},  // near 180 is small
      {{0, 0, 0.5f}, 90, {0, 0, 0}, 0, 0.5f, 90, false, false},
      {{0, 0, 0.5f}, -45, {0, 0, 0}, 0, 0.5f, 45, false, false},
      {{3, 0, 4}, 0, {0, 0, 0}, 0, 5, 0, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.boxYaw) + " on " + std::to_string(c.placeYaw));
    const PlacementGap g = MeasurePlacementGap(c.box, c.boxYaw, c.place, c.placeYaw);
    EXPECT_NEAR(g.distance, c.distance, 0.002f);
    EXPECT_NEAR(g.angle, c.angle, 0.001f);
    EXPECT_EQ(PlacementGapAccepted(g, kBoxYawTolerance), c.inFive);
    EXPECT_EQ(PlacementGapAccepted(g, kTrailerYawTolerance), c.inTwo);
  }
}

TEST(PlacementGap, YawFoldAgreesWithThePlacesOwnTest) {
  // Quarter degrees are exact in a float, so the 1,440 steps do not drift and land exactly on the
  // tolerances, where two versions of the rule would first disagree.
  for (float place : {0.0f, 30.0f, 90.0f, 135.0f, 270.0f})
    for (float tol : {kBoxYawTolerance, kTrailerYawTolerance})
      for (float box = 0; box < 360; box += 0.25f) {
        const YawResult r = YawTest(box, place, tol);
        // The readout and the place judge the turn with separate functions. If they differed, the
        // readout could show green for a box the place refuses.
        EXPECT_EQ(FoldedYawError(box, place) < tol, r.square) << box << " on " << place;
        if (r.square) {
          // YawTest's angle carries a sign and the folded error does not, hence the fabs. It is
          // compared only where the test says square.
          EXPECT_NEAR(FoldedYawError(box, place), std::fabs(r.angle), 1e-3f);
        }
      }
}

TEST_F(Hud, ReadoutShowsNearbyGapsAndTurnsGreenInsideTheAcceptance) {
  Build();
  PlacementGauge& g = *p.placementGauge;
  std::optional<PlacementGaugeReading> next;
  // The source captures next by reference, so assigning next before a frame is enough to change
  // what the gauge is told.
  g.source = [&] { return next; };
  // The number after the gap is the yaw tolerance: 0.42 m and 3.0 degrees is green with 5 but not
  // with 2. At 20 m the readout is still shown and at 25 m it is hidden, while exactly 1.0 m is
  // shown but not green. The closing nullopt checks that a visible readout goes away again.
  struct Case {
    std::optional<PlacementGaugeReading> reading;
    bool shown, green;
    const char *distance, *angle;
  } cases[] = {
      {std::nullopt, false, false, "", ""},
      {PlacementGaugeReading{{25.0f, 1}, 5}, false, false, "", ""},
      {PlacementGaugeReading{{20.0f, 30}, 5}, true, false, "20.0 m", "30.0\xC2\xB0"},
      {PlacementGaugeReading{{3.26f, 12.34f}, 5}, true, false, "3.3 m", "12.3\xC2\xB0"},
      {PlacementGaugeReading{{0.42f, 3.0f}, 5}, true, true, "0.4 m", "3.0\xC2\xB0"},
      {PlacementGaugeReading{{0.42f, 3.0f}, 2}, true, false, "0.4 m", "3.0\xC2\xB0"},
      {PlacementGaugeReading{{0.42f, 1.5f}, 2}, true, true, "0.4 m", "1.5\xC2\xB0"},
      {PlacementGaugeReading{{1.0f, 0.0f}, 5}, true, false, "1.0 m", "0.0\xC2\xB0"},
      {std::nullopt, false, false, "", ""},
  };
  for (const Case& c : cases) {
    next = c.reading;
    Frames(1);
    SCOPED_TRACE(c.distance);
    ASSERT_EQ(g.body->activeInHierarchy(), c.shown);
    EXPECT_EQ(g.inside, c.green);
    // A hidden readout's texts are not compared, so the empty strings in those rows are only
    // fillers.
    if (!c.shown) continue;
    EXPECT_EQ(g.distanceText->text, c.distance);
    EXPECT_EQ(g.angleText->text, c.angle);
    const Vec4 want = c.green ? PlacementGauge::kInside : PlacementGauge::kOutside;
    EXPECT_EQ(g.distanceText->color, want);
    EXPECT_EQ(g.angleText->color, want);
    // Only red, green and blue are compared; the rim may have its own alpha.
    EXPECT_EQ(Vec3(g.rim->color), Vec3(want));
  }
}

// ---- The marker arrow ---------------------------------------------------------------------------

class Arrow : public testing::Test {
 protected:
  // No frame loop runs this scene, so Start is called by hand. Position and scale are set before
  // it, and the tests then expect 18 as the centre of the bob and 2 as the full size.
  void SetUp() override {
    arrow = scene.CreateObject("Arrow");
    arrow->transform().setPosition({5, 18, -3});
    arrow->transform().setLocalScale(Vec3(2.0f));
    a = arrow->AddComponent<MoveAndRotateArrow>();
    a->Start();
  }
  Scene scene{"arrow"};
  SceneObject* arrow = nullptr;
  MoveAndRotateArrow* a = nullptr;
};

TEST_F(Arrow, BobsWithinItsRangeWhenFarAndSinksAndStopsWhenNear) {
  const Vec3 far{5, 18, -300};
  const float dt = 1.0f / 60.0f;
  float lo = 1e9f, hi = -1e9f;
  // Ten seconds at 6 units a second is 60 units. A full swing between 3 below and 3 above is 12,
  // so both ends are passed several times.
  for (int i = 0; i < 600; ++i) {
    a->Step(dt, &far);
    const float y = arrow->transform().position().y;
    lo = std::min(lo, y), hi = std::max(hi, y);
    EXPECT_NEAR(arrow->transform().position().x, 5, 1e-4f);
    EXPECT_EQ(arrow->transform().localScale(), Vec3(2.0f));
  }
  // Both turns of the bob are reached, and it never runs further than one step past them.
  const float step = MoveAndRotateArrow::kFullBobSpeed * dt;
  // A step is 0.1 units, so the lowest point must lie between about 14.9 and 15.05, and the
  // highest between about 20.95 and 21.1.
  EXPECT_LT(lo, 18 - 3 + step * 0.5f);
  EXPECT_GT(lo, 18 - 3 - step * 1.01f);
  EXPECT_GT(hi, 18 + 3 - step * 0.5f);
  EXPECT_LT(hi, 18 + 3 + step * 1.01f);

  // 40 m off: two thirds of the size and of the bob speed.
  const Vec3 mid{5, 18 + a->arrowMoveAmount, 37};
  // The camera is level with the arrow, so the distance is purely the 40 along z. That gives a
  // scale of 2 * 40 / 60 = 1.33 and a speed of 6 * 40 / 60 = 4.
  a->Step(dt, &mid);
  EXPECT_NEAR(arrow->transform().localScale().x, 2.0f * 40 / 60, 0.01f);
  EXPECT_NEAR(a->arrowMoveSpeed, 4.0f, 0.01f);

  // Near: 5.5 below the centre, a third of the size, still.
  const float centre = arrow->transform().position().y - a->arrowMoveAmount;
  // The bob's offset is taken off to get the centre. Sinking 5.5 makes the distance about 11.4,
  // still under 20, so the arrow does not flip back out of the near state.
  const Vec3 near{5, centre, -3 + 10};
  for (int i = 0; i < 30; ++i) {
    a->Step(dt, &near);
    // Checked on each of the 30 steps, so an arrow that went on sinking or bobbing would fail.
    EXPECT_NEAR(arrow->transform().position().y, centre - 5.5f, 1e-3f);
    EXPECT_NEAR(arrow->transform().localScale().x, 0.66f, 1e-4f);
  }
  // And back out: it climbs again from where it sank.
  for (int i = 0; i < 60; ++i) a->Step(dt, &far);
  // One second at full speed can climb about 6 units, so asking for 3 leaves room.
  EXPECT_GT(arrow->transform().position().y, centre - 5.5f + 3);
  EXPECT_EQ(arrow->transform().localScale(), Vec3(2.0f));
}

TEST_F(Arrow, SpinsAt120DegreesASecondAndWrapsAt360) {
  const Vec3 far{0, 0, 500};
  for (int i = 0; i < 60; ++i) a->Step(1.0f / 60.0f, &far);
  EXPECT_NEAR(a->rotationVector.y, 120, 0.01f);
  EXPECT_NEAR(Yaw(arrow->transform().rotation()), 120, 0.05f);
  // 130 more steps add 260 degrees, making 380 in all, so the angle must have wrapped once to stay
  // under 360.
  for (int i = 0; i < 130; ++i) a->Step(1.0f / 60.0f, &far);
  EXPECT_LT(a->rotationVector.y, 360);
  EXPECT_GE(a->rotationVector.y, 0);
}

TEST(ArrowReach, ScaleAndSpeedByCameraDistance) {
  // Below 20 the arrow is sunk, with no speed and a fixed scale of 0.33. From 20 to 60 both values
  // grow with d / 60, so 30 gives half of each, and beyond 60 they stay at 6 and 1.
  struct Case {
    float d, speed, scale;
    bool sunk;
  } cases[] = {{0, 0, 0.33f, true},  {19.9f, 0, 0.33f, true},       {20, 2, 1 / 3.0f, false},
               {30, 3, 0.5f, false}, {59.9f, 5.99f, 0.998f, false}, {60, 6, 1, false},
               {400, 6, 1, false}};
  for (const Case& c : cases) {
    const MoveAndRotateArrow::Reach r = MoveAndRotateArrow::ReachAt(c.d);
    EXPECT_NEAR(r.speed, c.speed, 0.01f) << c.d;
    EXPECT_NEAR(r.scale, c.scale, 0.002f) << c.d;
    EXPECT_EQ(r.sunk, c.sunk) << c.d;
  }
}

// ---- The pause clock and the success heading ----------------------------------------------------

TEST_F(Hud, PauseClockWritesTheElapsedTime) {
  Build();
  p.pauseClockScript->gameRoot = gc;
  p.pausePanel->SetActive(true);
  // Seconds are cut, not rounded: 59.9 still reads 00:59 and 605.4 reads 10:05. The time is
  // written straight into the controller, which never runs here.
  for (auto [t, want] : {std::pair{75.0f, ": 01:15"},
                         {59.9f, ": 00:59"},
                         {600.0f, ": 10:00"},
                         {605.4f, ": 10:05"}}) {
    gc->timeElapsed = t;
    Frames(1);
    EXPECT_EQ(p.pausePanelTimeText->text, *Texts().Get("timeName", 0) + want) << t;
  }
}

TEST_F(Hud, SuccessHeadingSwingsItsRedAtTheMeasuredFrameRate) {
  Build();
  p.levelCompleteScript->gameRoot = gc;
  // The swing goes by the controller's fps and not by the 1/60 s ticks of Frames, so this value
  // sets the size of each step. It is in place before the panel is shown.
  gc->fps = 30;
  p.levelEndPanel->SetActive(true);
  Frames(1);
  UiText& t = *p.levelCompletedText;
  const Vec4 start = p.levelCompleteScript->textColor;
  // Both start outside the range of a colour, so the first frame replaces them.
  float lo = 2, hi = -1;
  for (int i = 0; i < 60; ++i) {  // two seconds at 30 fps: more than a full swing
    Frames(1);
    lo = std::min(lo, t.color.x), hi = std::max(hi, t.color.x);
    EXPECT_FLOAT_EQ(t.color.y, start.y);
    EXPECT_FLOAT_EQ(t.color.w, start.w);
  }
  // At 1.6 a second and 30 frames a second the red moves about 0.053 a frame. Going from 1 to 0.5
  // and back takes about 19 frames, so the 60 frames see both ends, each to within a step.
  const float step = 1.6f / 30;
  EXPECT_LT(lo, 0.5f + step);
  EXPECT_GT(lo, 0.5f - step * 1.01f);
  EXPECT_GT(hi, 1.0f - step);
}

}  // namespace
}  // namespace qs
