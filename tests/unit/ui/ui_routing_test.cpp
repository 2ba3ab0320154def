#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/ui/ui_dropdown.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_input_module.h"
#include "engine/ui/ui_scrollbar.h"
#include "engine/ui/ui_toggle.h"
#include "ui_builders.h"

namespace qs {
namespace {

using test::MakeButton;
using test::MakeCanvas;
using test::MakeRect;

Touch T(int id, Vec2 p, TouchPhase ph) {
  return {id, p, {0, 0}, ph};
}

// A 1280 x 720 screen, so canvas units are pixels.
class Routing : public ::testing::Test {
 protected:
  void SetUp() override { UiCanvas::SetScreen({1280, 720}); }
  // Records a button's events as "name:event".
  void Watch(UiButton* b, const std::string& name) {
    b->onPress.AddListener([this, name] { log.push_back(name + ":press"); });
    b->onRelease.AddListener([this, name] { log.push_back(name + ":release"); });
    b->onClick.AddListener([this, name] { log.push_back(name + ":click"); });
  }
  void Tap(Vec2 p, int id = 0) {
    ui().Process({T(id, p, TouchPhase::Began)});
    ui().Process({T(id, p, TouchPhase::Ended)});
  }
  UiEventSystem& ui() { return UiEventSystem::Of(scene); }
  using Log = std::vector<std::string>;
  Scene scene{"ui"};
  Log log;
};

TEST_F(Routing, PressReleaseAndClick) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiButton* b = MakeButton(scene, "B", c, {100, 100}, {200, 100});
  Watch(b, "b");

  ui().Process({T(0, {150, 150}, TouchPhase::Began)});
  EXPECT_EQ(log, Log{"b:press"});
  EXPECT_TRUE(b->pressed());
  EXPECT_NE(b->targetGraphic->stateTint, b->normalTint);
  ui().Process({T(0, {160, 150}, TouchPhase::Moved)});
  ui().Process({T(0, {160, 150}, TouchPhase::Ended)});
  EXPECT_EQ(log, (Log{"b:press", "b:release", "b:click"}));
  EXPECT_FALSE(b->pressed());
  EXPECT_EQ(b->targetGraphic->stateTint, b->normalTint);

  // Released elsewhere: the button lets go but was not clicked.
  log.clear();
  ui().Process({T(0, {150, 150}, TouchPhase::Began)});
  ui().Process({T(0, {600, 600}, TouchPhase::Moved)});
  ui().Process({T(0, {600, 600}, TouchPhase::Ended)});
  EXPECT_EQ(log, (Log{"b:press", "b:release"}));

  // A press that starts off the button and ends on it is no click either.
  log.clear();
  ui().Process({T(0, {600, 600}, TouchPhase::Began)});
  ui().Process({T(0, {150, 150}, TouchPhase::Ended)});
  EXPECT_TRUE(log.empty());

  // Cancelled, or vanished from the list: release without click.
  ui().Process({T(0, {150, 150}, TouchPhase::Began)});
  ui().Process({T(0, {150, 150}, TouchPhase::Canceled)});
  ui().Process({T(1, {150, 150}, TouchPhase::Began)});
  ui().Process({});
  EXPECT_EQ(log, (Log{"b:press", "b:release", "b:press", "b:release"}));
}

TEST_F(Routing, TopmostWidgetWinsAcrossSiblingsChildrenAndCanvases) {
  SceneObject* low = MakeCanvas(scene, "Low", 0);
  SceneObject* high = MakeCanvas(scene, "High", 5);
  // Made after the higher canvas, but sorted under it.
  SceneObject* late = MakeCanvas(scene, "Late", 0);
  UiButton* first = MakeButton(scene, "First", low, {100, 100}, {200, 200});
  UiButton* second = MakeButton(scene, "Second", low, {150, 150}, {200, 200});
  UiButton* child = MakeButton(scene, "Child", &first->gameObject(), {0, 0}, {20, 20});
  UiButton* top = MakeButton(scene, "Top", high, {500, 100}, {100, 100});
  UiButton* under = MakeButton(scene, "Under", late, {500, 100}, {100, 100});
  for (auto [b, n] : {std::pair{first, "first"},
                      {second, "second"},
                      {child, "child"},
                      {top, "top"},
                      {under, "under"}})
    Watch(b, n);

  struct Case {
    Vec2 at;
    const char* winner;
  } cases[] = {
      {{120, 120}, "child"},   // a child draws over its parent
      {{110, 290}, "first"},   // only the first button is there
      {{200, 200}, "second"},  // the later sibling draws over the earlier one
      {{550, 150}, "top"},     // the higher sort order wins over a later canvas
  };
  for (const Case& k : cases) {
    log.clear();
    Tap(k.at);
    EXPECT_EQ(log, (Log{std::string(k.winner) + ":press", std::string(k.winner) + ":release",
                        std::string(k.winner) + ":click"}))
        << k.winner;
  }
}

TEST_F(Routing, HiddenDisabledAndNonInteractableWidgets) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiButton* under = MakeButton(scene, "Under", c, {100, 100}, {200, 200});
  UiButton* over = MakeButton(scene, "Over", c, {100, 100}, {200, 200});
  Watch(under, "under");
  Watch(over, "over");
  const Vec2 p{150, 150};

  over->gameObject().SetActive(false);  // hidden: gets nothing, covers nothing
  Tap(p);
  EXPECT_EQ(log, (Log{"under:press", "under:release", "under:click"}));
  EXPECT_TRUE(ui().IsOverUi(p));

  log.clear();
  over->gameObject().SetActive(true);
  over->interactable = false;  // still a raycast target: covers, gets nothing
  Tap(p);
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(ui().IsOverUi(p));

  over->targetGraphic->raycastTarget = false;  // now touches pass through it
  Tap(p);
  EXPECT_EQ(log, (Log{"under:press", "under:release", "under:click"}));

  log.clear();
  c->SetActive(false);  // a hidden canvas takes nothing at all
  Tap(p);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(ui().IsOverUi(p));
}

TEST_F(Routing, LabelsPassTouchesToTheirButton) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiButton* b = MakeButton(scene, "B", c, {100, 100}, {200, 100});
  UiRect* label = MakeRect(scene, "Label", &b->gameObject(), {0, 0}, {0, 0});
  label->Stretch();
  label->gameObject().AddComponent<UiImage>();  // a raycast target on a child without a handler
  Watch(b, "b");
  Tap({150, 150});
  EXPECT_EQ(log, (Log{"b:press", "b:release", "b:click"}));
}

TEST_F(Routing, CopiedButtonsAreWiredToTheirOwnParts) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiButton* tpl = MakeButton(scene, "LevelButton", c, {100, 100}, {100, 100});
  tpl->gameObject().SetActive(false);  // templates are kept inactive
  SceneObject* copy = scene.Instantiate(tpl->gameObject(), &c->transform());
  copy->GetComponent<UiRect>()->anchoredPosition = {400, 100};
  copy->SetActive(true);
  auto* b = copy->GetComponent<UiButton>();
  EXPECT_EQ(b->targetGraphic.get(), copy->GetComponent<UiImage>());
  Watch(b, "copy");
  Tap({450, 150});
  Tap({150, 150});  // where the inactive template sits: nothing
  EXPECT_EQ(log, (Log{"copy:press", "copy:release", "copy:click"}));
  EXPECT_EQ(tpl->onClick.listenerCount(), 0u);
}

TEST_F(Routing, TwoFingersOnTwoButtonsAtOnce) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiButton* left = MakeButton(scene, "L", c, {50, 50}, {100, 100});
  UiButton* right = MakeButton(scene, "R", c, {1100, 50}, {100, 100});
  Watch(left, "l");
  Watch(right, "r");

  ui().Process({T(3, {100, 100}, TouchPhase::Began)});
  ui().Process({T(3, {100, 100}, TouchPhase::Stationary), T(7, {1150, 100}, TouchPhase::Began)});
  EXPECT_TRUE(left->pressed());
  EXPECT_TRUE(right->pressed());
  EXPECT_TRUE(ui().IsTouchOverUi(3));
  EXPECT_TRUE(ui().IsTouchOverUi(7));
  ui().Process({T(3, {100, 100}, TouchPhase::Ended), T(7, {1150, 100}, TouchPhase::Stationary)});
  EXPECT_FALSE(left->pressed());
  EXPECT_TRUE(right->pressed());
  ui().Process({T(7, {1150, 100}, TouchPhase::Ended)});
  EXPECT_EQ(log, (Log{"l:press", "r:press", "l:release", "l:click", "r:release", "r:click"}));

  // A finger on empty screen is not over the UI; the touch cameras may use it.
  ui().Process({T(9, {640, 500}, TouchPhase::Began)});
  EXPECT_FALSE(ui().IsTouchOverUi(9));
}

TEST_F(Routing, ClosedGateHoldsTouchesBack) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiButton* b = MakeButton(scene, "B", c, {100, 100}, {100, 100});
  Watch(b, "b");
  SceneObject* gate = scene.CreateObject("EventSystem");
  ui().gate = gate;
  ui().Process({T(0, {150, 150}, TouchPhase::Began)});
  gate->SetActive(false);
  ui().Process({T(0, {150, 150}, TouchPhase::Ended)});  // a held button still lets go
  Tap({150, 150});
  EXPECT_EQ(log, (Log{"b:press", "b:release"}));
  gate->SetActive(true);
  Tap({150, 150});
  EXPECT_EQ(log.size(), 5u);
  EXPECT_EQ(log.back(), "b:click");
}

TEST_F(Routing, ToggleFlipsOnClick) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  UiRect* r = MakeRect(scene, "Toggle", c, {100, 100}, {60, 60});
  auto* bg = r->gameObject().AddComponent<UiImage>();
  auto* toggle = r->gameObject().AddComponent<UiToggle>();
  toggle->targetGraphic = bg;
  UiRect* mark = MakeRect(scene, "Check", &r->gameObject(), {10, 10}, {40, 40});
  toggle->graphic = mark->gameObject().AddComponent<UiImage>();
  std::vector<bool> changes;
  toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });

  toggle->SetIsOnWithoutNotify(false);
  EXPECT_FALSE(toggle->graphic->enabled());
  Tap({130, 130});
  EXPECT_TRUE(toggle->isOn());
  EXPECT_TRUE(toggle->graphic->enabled());
  Tap({130, 130});
  toggle->SetIsOn(false);  // no change, no event
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));
}

class DropdownTest : public Routing {
 protected:
  void SetUp() override {
    Routing::SetUp();
    SceneObject* c = MakeCanvas(scene, "Canvas");
    // Behind the list: must not get touches while the list is open.
    behind = MakeButton(scene, "Behind", c, {100, 300}, {300, 300});
    Watch(behind, "behind");
    UiRect* r = MakeRect(scene, "Dropdown", c, {100, 600}, {300, 50});
    auto* img = r->gameObject().AddComponent<UiImage>();
    dd = r->gameObject().AddComponent<UiDropdown>();
    dd->targetGraphic = img;
    dd->options = {"Auto", "English", "Français", "Deutsch"};
    UiRect* cap = MakeRect(scene, "Caption", &r->gameObject(), {0, 0}, {0, 0});
    cap->Stretch();
    dd->captionText = cap->gameObject().AddComponent<UiText>();
    dd->onValueChanged.AddListener([this](int v) { values.push_back(v); });
  }
  // Centre of option i of the list below the drop-down (rows as tall as the drop-down).
  Vec2 Option(int i) const { return {250, 600 - dd->listPadding - 25 - 50 * float(i)}; }
  UiButton* behind = nullptr;
  UiDropdown* dd = nullptr;
  std::vector<int> values;
};

TEST_F(DropdownTest, OpensChoosesAndCloses) {
  dd->SetValueWithoutNotify(1);
  EXPECT_EQ(dd->captionText->text, "English");
  Tap({250, 625});
  ASSERT_TRUE(dd->isOpen());
  EXPECT_EQ(dd->ItemAt(dd->gameObject().GetComponent<UiRect>()->Resolve(), Option(2)), 2);
  Tap(Option(2));  // over the button behind: the list is on top
  EXPECT_FALSE(dd->isOpen());
  EXPECT_EQ(dd->value(), 2);
  EXPECT_EQ(dd->captionText->text, "Français");
  EXPECT_EQ(values, std::vector<int>{2});
  EXPECT_TRUE(log.empty());

  // Choosing the current value again closes the list and tells nobody.
  Tap({250, 625});
  Tap(Option(2));
  EXPECT_FALSE(dd->isOpen());
  EXPECT_EQ(values, std::vector<int>{2});
}

TEST_F(DropdownTest, TouchOffTheListOnlyCloses) {
  Tap({250, 625});
  ASSERT_TRUE(dd->isOpen());
  Tap({1000, 100});
  EXPECT_FALSE(dd->isOpen());
  EXPECT_TRUE(values.empty());
  // Pressed on one option, released on another: nothing chosen.
  Tap({250, 625});
  ui().Process({T(0, Option(1), TouchPhase::Began)});
  ui().Process({T(0, Option(3), TouchPhase::Ended)});
  EXPECT_TRUE(values.empty());
  EXPECT_TRUE(log.empty());
  // Once closed, the button behind is reachable again.
  Tap({1000, 100});
  Tap({250, 350});
  EXPECT_EQ(log, (Log{"behind:press", "behind:release", "behind:click"}));
}

TEST_F(DropdownTest, NoOptionsNothingToOpen) {
  dd->options.clear();
  dd->SetValue(5);
  EXPECT_EQ(dd->value(), 0);
  EXPECT_EQ(dd->captionText->text, "");
  Tap({250, 625});
  EXPECT_FALSE(dd->isOpen());
  EXPECT_TRUE(values.empty());
}

TEST_F(DropdownTest, ListOpensUpwardAtTheBottomOfTheScreen) {
  UiRect* r = dd->gameObject().GetComponent<UiRect>();
  r->anchoredPosition = {100, 20};
  dd->Show();
  const UiLayout l = r->Resolve();
  Vec2 lo, hi;
  dd->ListRect(l, &lo, &hi);
  EXPECT_GE(l.toScreen.apply(lo).y, l.toScreen.apply(l.max).y - 0.01f);
  // Upward, the options still read top to bottom: the last one sits just over the drop-down.
  Tap({250, 20 + 50 + dd->listPadding + 25});
  EXPECT_EQ(values, std::vector<int>{3});
  EXPECT_FALSE(dd->isOpen());
}

TEST_F(Routing, ScrollbarDragAndTrackPress) {
  SceneObject* c = MakeCanvas(scene, "Canvas");
  // Track from x = 100 to 500; handle a quarter of it.
  UiRect* track = MakeRect(scene, "Bar", c, {100, 100}, {400, 30});
  auto* bg = track->gameObject().AddComponent<UiImage>();
  auto* bar = track->gameObject().AddComponent<UiScrollbar>();
  bar->targetGraphic = bg;
  UiRect* handle = MakeRect(scene, "Handle", &track->gameObject(), {0, 0}, {0, 0});
  handle->gameObject().AddComponent<UiImage>();
  bar->handleRect = handle;
  bar->SetSize(0.25f);
  bar->SetValueWithoutNotify(0);
  std::vector<float> values;
  bar->onValueChanged.AddListener([&](float v) { values.push_back(v); });

  Vec2 lo, hi;
  handle->ScreenRect(&lo, &hi);
  EXPECT_NEAR(lo.x, 100, 0.01f);
  EXPECT_NEAR(hi.x, 200, 0.01f);

  // Grab the handle 20 px in and drag by 150 px: the handle moves 150 of its 300 px of travel.
  ui().Process({T(0, {120, 115}, TouchPhase::Began)});
  EXPECT_TRUE(values.empty());
  ui().Process({T(0, {270, 140}, TouchPhase::Moved)});
  EXPECT_NEAR(bar->value(), 0.5f, 1e-4f);
  ui().Process({T(0, {900, 140}, TouchPhase::Moved)});  // past the end: clamped
  EXPECT_EQ(bar->value(), 1.0f);
  ui().Process({T(0, {900, 140}, TouchPhase::Ended)});
  handle->ScreenRect(&lo, &hi);
  EXPECT_NEAR(lo.x, 400, 0.01f);
  EXPECT_NEAR(hi.x, 500, 0.01f);

  // A press on the track away from the handle centres the handle there.
  Tap({250, 115});
  EXPECT_NEAR(bar->value(), (250.0f - 100 - 50) / 300, 1e-4f);
  ASSERT_EQ(values.size(), 3u);
}

TEST(UiInputModuleTest, FeedsTheActiveSceneEachFrame) {
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
  int clicks = 0;
  SceneManager::Register("menu", [&](Scene& s) {
    SceneObject* c = MakeCanvas(s, "Canvas");
    MakeButton(s, "B", c, {100, 100}, {100, 100})->onClick.AddListener([&] { ++clicks; });
  });
  SceneManager::LoadSceneNow("menu");
  // Touches on a 2560 x 1440 screen: twice the reference, so the button sits at 200..400.
  std::vector<std::vector<Touch>> frames = {
      {T(0, {300, 300}, TouchPhase::Began)}, {T(0, {300, 300}, TouchPhase::Ended)}, {}};
  size_t frame = 0;
  UiInputModule module([&] { return frames[std::min(frame++, frames.size() - 1)]; },
                       [] { return Vec2(2560, 1440); });
  FrameLoop::AddModule(&module);
  for (int i = 0; i < 3; ++i) FrameLoop::Tick(1.0 / 60);
  FrameLoop::RemoveModule(&module);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(UiCanvas::screen(), Vec2(2560, 1440));
  SceneManager::ClearForTests();
  FrameLoop::ResetForTests();
  UiCanvas::SetScreen({1280, 720});
}

}  // namespace
}  // namespace qs
