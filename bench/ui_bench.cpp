// UI costs per frame: laying out a text from scratch, drawing a HUD-sized canvas (texts cached
// after the first frame) against a canvas of as many plain images, and routing two fingers.
// Prints `figure` lines for scripts besides the benchmark table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "engine/core/scene.h"
#include "engine/render/overlay.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"

namespace qs {
namespace {

// Counts what it is given; the renderer's own cost is measured by the renderer's benchmarks.
class CountingOverlay : public Overlay {
 public:
  // The first handle is 1, so a canvas is never handed 0 by its first calls.
  TextureHandle CreateTexture(int, int, const uint8_t*) override { return ++next; }
  void UpdateTexture(TextureHandle, int, int, int, int, const uint8_t*) override {}
  void DestroyTexture(TextureHandle) override {}
  // Adds the texture handle plus one, so a quad with texture 0 still counts and the sum depends on
  // the data drawn, not just on the number of calls.
  void DrawQuad(const OverlayQuad& q) override { quads += q.texture + 1; }
  void PushClip(const Vec2&, const Vec2&) override {}
  void PopClip() override {}
  Vec2 screenSize() const override { return {1280, 720}; }
  TextureHandle next = 0;
  uint64_t quads = 0;
};

// BuildHud reads the first ten entries by index, so the table must not shrink below ten.
const char* kHud[] = {"Time: 01:15", "Distance: 0.42 m", "Angle: 2.5°", "Container: 1/3",
                      "เวลา: 01:15", "集装箱: 1/3",      "Press",       "Level 12",
                      "Life",        "Points: 450"};

// The level HUD's size: about 10 texts and 20 buttons and images.
void BuildHud(Scene& s, bool withText) {
  SceneObject* c = s.CreateObject("Canvas");
  c->AddComponent<UiCanvas>();
  // With texts, i = 0 to 9 become texts and 10 to 29 images, ten of them buttons. Without, all 30
  // are images and 15 are buttons, so both variants have the same object count.
  for (int i = 0; i < 30; ++i) {
    SceneObject* o = s.CreateObject("W" + std::to_string(i), &c->transform());
    auto* r = o->AddComponent<UiRect>();
    r->SetAnchors({0, 0}, {0, 0});
    // Integer division gives three rows of ten at y = 20, 80 and 140; i = 12 lands at x = 480, y =
    // 80.
    r->anchoredPosition = {float(40 * i % 1200), float(60 * (i / 10) + 20)};
    r->sizeDelta = {160, 50};
    if (withText && i < 10) {
      o->AddComponent<UiText>()->text = kHud[i];
    } else {
      auto* img = o->AddComponent<UiImage>();
      img->shape = UiImage::Shape::RoundedRectangle;
      if (i % 2) o->AddComponent<UiButton>()->targetGraphic = img;
    }
  }
}

void BM_TextLayout(benchmark::State& state) {
  const char* texts[] = {"No other machine is close enough to switch to",
                         "ไม่มีเครื่องจักรอื่นอยู่ใกล้พอที่จะสลับไปใช้", "附近没有可以切换的其他机械"};
  const char* langs[] = {"en", "th", "zh"};
  // The range argument indexes both texts and langs, so the two arrays must stay in step with the
  // DenseRange below.
  const int k = int(state.range(0));
  for (auto _ : state) {
    TextLayout l = TextEngine::Get().Layout({texts[k], langs[k], 28, {400, 0}, true});
    benchmark::DoNotOptimize(l.glyphs.data());
  }
  state.SetLabel(langs[k]);
}
BENCHMARK(BM_TextLayout)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// Mean microseconds per frame over a fixed number of frames, which must be above zero. Unlike
// BM_HudDraw it keeps the first draw outside the timed part.
double DrawUs(bool withText, int frames) {
  Scene s("bench");
  BuildHud(s, withText);
  CountingOverlay o;
  UiCanvas::DrawAll(s, o);  // first frame lays out and rasterises
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) UiCanvas::DrawAll(s, o);
  const auto t1 = std::chrono::steady_clock::now();
  // Told while both objects still exist: o is declared after s, so it is destroyed before the
  // scene.
  UiCanvas::OverlayGone(o);
  benchmark::DoNotOptimize(o.quads);
  return std::chrono::duration<double, std::micro>(t1 - t0).count() / frames;
}

void BM_HudDraw(benchmark::State& state) {
  Scene s("bench");
  BuildHud(s, state.range(0) != 0);
  CountingOverlay o;
  // The first draw falls inside the timed loop here, so its set-up cost is spread over the
  // iterations.
  for (auto _ : state) UiCanvas::DrawAll(s, o);
  UiCanvas::OverlayGone(o);
  state.SetLabel(state.range(0) ? "hud" : "plain images");
}
BENCHMARK(BM_HudDraw)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RouteTwoFingers(benchmark::State& state) {
  Scene s("bench");
  BuildHud(s, true);
  // Nothing is drawn in this benchmark, so the screen size is given by hand, equal to
  // CountingOverlay's.
  UiCanvas::SetScreen({1280, 720});
  UiEventSystem& ui = UiEventSystem::Of(s);
  int frame = 0;
  for (auto _ : state) {
    // A gesture lasts 30 frames: frame 0 begins, 1 to 28 move, 29 ends and 30 begins the next.
    // Both fingers share the phase.
    const TouchPhase p = frame % 30 == 0    ? TouchPhase::Began
                         : frame % 30 == 29 ? TouchPhase::Ended
                                            : TouchPhase::Moved;
    // Finger 0 slides from x = 60 to 89 and finger 1 from 900 to 929, one pixel a frame, matching
    // the {1, 0} passed along.
    const float x = float(frame % 30);
    ui.Process({{0, {60 + x, 40}, {1, 0}, p}, {1, {900 + x, 100}, {1, 0}, p}});
    ++frame;
  }
}
BENCHMARK(BM_RouteTwoFingers)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qs

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // These runs do not depend on the benchmark filter, so the figure lines are printed even when
  // few or no benchmarks were selected.
  const double plain = qs::DrawUs(false, 2000);
  const double hud = qs::DrawUs(true, 2000);
  std::printf("figure ui_draw_plain_30 %.2f us\n", plain);
  std::printf("figure ui_draw_hud_30 %.2f us\n", hud);
  std::printf("figure ui_draw_hud_vs_plain %.2f x\n", hud / plain);
  return 0;
}
