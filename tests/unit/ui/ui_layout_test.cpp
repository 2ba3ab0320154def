#include <gtest/gtest.h>

#include "engine/core/scene.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_grid_layout.h"
#include "engine/ui/ui_rect.h"
#include "ui_builders.h"

namespace qs {
namespace {

using test::MakeCanvas;
using test::MakeRect;

struct Screen {
  Vec2 size;
  float scale;  // expected canvas scale with the default match of 0.5
};
const Screen kScreens[] = {
    {{1280, 720}, 1.0f},
    {{1920, 1080}, 1.5f},
    // sqrt(800/1280 * 480/720): the blend of a narrower-than-16:9 screen
    {{800, 480}, 0.645497f},
};

class LayoutTest : public ::testing::TestWithParam<Screen> {
 protected:
  void SetUp() override { UiCanvas::SetScreen(GetParam().size); }
  void TearDown() override { UiCanvas::SetScreen({1280, 720}); }
  void ExpectRect(const UiRect* r, Vec2 lo, Vec2 hi) {
    Vec2 a, b;
    r->ScreenRect(&a, &b);
    EXPECT_NEAR(a.x, lo.x, 0.01f) << r->gameObject().name;
    EXPECT_NEAR(a.y, lo.y, 0.01f) << r->gameObject().name;
    EXPECT_NEAR(b.x, hi.x, 0.01f) << r->gameObject().name;
    EXPECT_NEAR(b.y, hi.y, 0.01f) << r->gameObject().name;
  }
  Scene scene{"ui"};
};

TEST_P(LayoutTest, CanvasScalesFromTheReferenceResolution) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  EXPECT_NEAR(c->GetComponent<UiCanvas>()->ScaleFor(GetParam().size), GetParam().scale, 1e-4f);
  const UiLayout root = c->GetComponent<UiCanvas>()->RootLayout(GetParam().size);
  EXPECT_NEAR(root.max.x * GetParam().scale, GetParam().size.x, 0.01f);
  EXPECT_NEAR(root.max.y * GetParam().scale, GetParam().size.y, 0.01f);
}

TEST_P(LayoutTest, AnchorsPivotAndNesting) {
  const Vec2 W = GetParam().size;
  const float s = GetParam().scale;
  SceneObject* c = MakeCanvas(scene, "Canvas");

  // Stretched with 10-unit insets: follows the screen edges.
  UiRect* panel = MakeRect(scene, "Panel", c, {0, 0}, {-20, -20});
  panel->SetAnchors({0, 0}, {1, 1});
  panel->pivot = {0.5f, 0.5f};
  ExpectRect(panel, {10 * s, 10 * s}, {W.x - 10 * s, W.y - 10 * s});

  // Top-right corner, pivot at its own top-right, 20 units in from the corner.
  UiRect* corner = MakeRect(scene, "Corner", c, {-20, -20}, {200, 80}, {1, 1}, {1, 1});
  ExpectRect(corner, {W.x - 220 * s, W.y - 100 * s}, {W.x - 20 * s, W.y - 20 * s});

  // Centred with a centre pivot, moved up by 50.
  UiRect* centre = MakeRect(scene, "Centre", c, {0, 50}, {300, 100}, {0.5f, 0.5f}, {0.5f, 0.5f});
  ExpectRect(centre, {W.x / 2 - 150 * s, W.y / 2 - 50 * s + 50 * s},
             {W.x / 2 + 150 * s, W.y / 2 + 50 * s + 50 * s});

  // Horizontal stretch across the bottom of the corner rect: width follows the parent.
  UiRect* bar = MakeRect(scene, "Bar", &corner->gameObject(), {0, 5}, {-10, 10});
  bar->SetAnchors({0, 0}, {1, 0});
  bar->pivot = {0.5f, 0};
  ExpectRect(bar, {W.x - 215 * s, W.y - 95 * s}, {W.x - 25 * s, W.y - 85 * s});

  // An object without a rect in between passes its parent's rectangle through.
  SceneObject* group = scene.CreateObject("Group", &corner->transform());
  UiRect* fill = MakeRect(scene, "Fill", group, {0, 0}, {0, 0});
  fill->Stretch();
  ExpectRect(fill, {W.x - 220 * s, W.y - 100 * s}, {W.x - 20 * s, W.y - 20 * s});
}

TEST_P(LayoutTest, TransformScaleRotationAndPivotPlacement) {
  const float s = GetParam().scale;
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiRect* knob = MakeRect(scene, "Knob", c, {200, 150}, {60, 40}, {0, 0}, {0.5f, 0.5f});
  // Scale about the pivot: the centre stays, the size doubles.
  knob->transform().setLocalScale({2, 2, 1});
  ExpectRect(knob, {(200 - 60) * s, (150 - 40) * s}, {(200 + 60) * s, (150 + 40) * s});
  // A quarter turn swaps the extents.
  knob->transform().setLocalScale({1, 1, 1});
  knob->transform().setLocalEulerAngles({0, 0, 90});
  ExpectRect(knob, {(200 - 20) * s, (150 - 30) * s}, {(200 + 20) * s, (150 + 30) * s});
  EXPECT_TRUE(knob->Resolve().contains(Vec2(200, 150 + 28) * s));
  EXPECT_FALSE(knob->Resolve().contains(Vec2(200 + 28, 150) * s));

  // Placing the pivot under a finger, in screen pixels.
  knob->SetPivotScreenPosition({400, 300});
  const Vec2 p = knob->PivotScreenPosition();
  EXPECT_NEAR(p.x, 400, 0.01f);
  EXPECT_NEAR(p.y, 300, 0.01f);
  EXPECT_NEAR(knob->anchoredPosition.x, 400 / s, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Screens, LayoutTest, ::testing::ValuesIn(kScreens), [](const auto& info) {
  return std::to_string(int(info.param.size.x)) + "x" + std::to_string(int(info.param.size.y));
});

TEST(CanvasScale, MatchRuleAndConstantPixelSize) {
  Scene scene("ui");
  auto* c = test::MakeCanvas(scene, "Canvas")->GetComponent<UiCanvas>();
  const Vec2 narrow{800, 480};
  struct Case {
    float match;
    float scale;
  } cases[] = {{0, 800.0f / 1280}, {1, 480.0f / 720}};
  for (const Case& k : cases) {
    c->matchWidthOrHeight = k.match;
    EXPECT_NEAR(c->ScaleFor(narrow), k.scale, 1e-5f) << k.match;
  }
  c->scaleMode = UiCanvas::ScaleMode::ConstantPixelSize;
  EXPECT_EQ(c->ScaleFor(narrow), 1.0f);
  c->scaleFactor = 2;
  EXPECT_EQ(c->ScaleFor({1920, 1080}), 2.0f);
}

TEST(CanvasScale, OnAPixelCanvasATransformPositionIsAScreenPosition) {
  // How touch controls are placed: a constant-pixel canvas, rects anchored at its origin with no
  // offset of their own, moved through their transforms in screen pixels.
  Scene scene("ui");
  for (Vec2 screen : {Vec2(1280, 720), Vec2(800, 480)}) {
    UiCanvas::SetScreen(screen);
    SceneObject* c = test::MakeCanvas(scene, "Controls");
    c->GetComponent<UiCanvas>()->scaleMode = UiCanvas::ScaleMode::ConstantPixelSize;
    UiRect* base = test::MakeRect(scene, "Base", c, {0, 0}, {0, 0});
    base->transform().setPosition({200, 150, 0});
    UiRect* knob =
        test::MakeRect(scene, "Knob", &base->gameObject(), {0, 0}, {80, 80}, {0, 0}, {0.5f, 0.5f});
    knob->transform().setPosition({260, 150, 0});
    EXPECT_EQ(knob->PivotScreenPosition(), Vec2(260, 150));
    EXPECT_TRUE(knob->Resolve().contains({295, 185}));
  }
  UiCanvas::SetScreen({1280, 720});
}

TEST(GridLayout, FlowsActiveChildrenIntoCentredCells) {
  UiCanvas::SetScreen({1280, 720});
  Scene scene("ui");
  SceneObject* c = test::MakeCanvas(scene, "Canvas");
  // A 600 x 400 panel at (100, 100); 4 columns of 100 x 80 cells, 20 apart.
  UiRect* panel = test::MakeRect(scene, "Panel", c, {100, 100}, {600, 400});
  auto* grid = panel->gameObject().AddComponent<UiGridLayout>();
  grid->cellSize = {100, 80};
  grid->spacing = {20, 20};
  grid->columns = 4;
  SceneObject* tpl = scene.CreateObject("LevelButton");
  tpl->AddComponent<UiRect>();
  std::vector<UiRect*> cells;
  for (int i = 0; i < 9; ++i) {
    SceneObject* b = scene.Instantiate(*tpl, &panel->transform());
    cells.push_back(b->GetComponent<UiRect>());
  }
  cells[1]->gameObject().SetActive(false);  // a hidden child takes no cell

  grid->Arrange(panel->Resolve().size());
  // 8 shown: 2 rows of 4; the grid is 460 x 180, centred: left edge 170, top edge 390.
  struct Case {
    int child;
    Vec2 lo;
  } cases[] = {{0, {170, 310}}, {2, {290, 310}}, {5, {170, 210}}, {8, {530, 210}}};
  for (const Case& k : cases) {
    Vec2 lo, hi;
    cells[size_t(k.child)]->ScreenRect(&lo, &hi);
    EXPECT_NEAR(lo.x, k.lo.x, 0.01f) << k.child;
    EXPECT_NEAR(lo.y, k.lo.y, 0.01f) << k.child;
    EXPECT_NEAR(hi.x - lo.x, 100, 0.01f) << k.child;
    EXPECT_NEAR(hi.y - lo.y, 80, 0.01f) << k.child;
  }
  // Without a column count, as many as fit: (600 + 20) / 120 = 5, so the grid is 580 wide.
  grid->columns = 0;
  grid->Arrange(panel->Resolve().size());
  Vec2 lo, hi;
  cells[5]->ScreenRect(&lo, &hi);  // the fifth shown child ends the first row
  EXPECT_NEAR(lo.x, 110 + 4 * 120, 0.01f);
  EXPECT_NEAR(lo.y, 310, 0.01f);
  cells[6]->ScreenRect(&lo, &hi);  // and the sixth starts the second
  EXPECT_NEAR(lo.x, 110, 0.01f);
  EXPECT_NEAR(lo.y, 210, 0.01f);
}

}  // namespace
}  // namespace qs
