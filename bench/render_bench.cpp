// Frame time of the renderer at 1280 x 720 off-screen: an empty frame (camera and sky only),
// then the yard with 2,000 and with 3,400 containers, all in view, measured in one run; then
// the 3,400 yard with the camera moving (the shadow map redrawn every frame), seen from behind
// the straddle carrier as it drives (the player's view), and with every box drawn whole (what
// drawing the blocks as hulls saves).
// `--png DIR` also writes the frames it timed, for looking at; `--frames N` times N frames a
// case; `--yard-only` times the 3,400 yard alone, still and moving, for quick comparisons.
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>

#include "engine/core/scene.h"
#include "engine/render/camera.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "game/scenes/render_yard.h"

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kWarmup = 3;
int gFrames = 30;

struct Result {
  double ms = 0;
  qs::FrameStats stats;
};

// `step`, when given, runs before every frame: the camera moving makes every frame redraw
// the shadow map, as it does while the player drives.
Result Time(qs::GlRenderer& renderer, qs::Scene& scene, const std::string& png,
            const std::function<void()>& step = nullptr) {
  for (int i = 0; i < kWarmup; ++i) renderer.OnRender(scene);
  glFinish();
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < gFrames; ++i) {
    if (step) step();
    renderer.OnRender(scene);
    glFinish();
  }
  const auto t1 = std::chrono::steady_clock::now();
  Result r{std::chrono::duration<double, std::milli>(t1 - t0).count() / gFrames, renderer.stats()};
  if (!png.empty()) {
    renderer.CaptureNextFrame(png);
    renderer.OnRender(scene);
    if (!renderer.captureError().empty())
      std::fprintf(stderr, "%s\n", renderer.captureError().c_str());
  }
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  std::string pngDir;
  bool yardOnly = false;  // only the 3,400 yard, still and moving: quicker to compare
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc)
      pngDir = argv[++i];
    else if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
      gFrames = std::max(1, std::atoi(argv[++i]));
    else if (std::strcmp(argv[i], "--yard-only") == 0)
      yardOnly = true;
    else {
      std::fprintf(stderr, "usage: render_bench [--png DIR] [--frames N] [--yard-only]\n");
      return 2;
    }
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  qs::Window window;
  std::string error;
  if (!window.Open("render bench", kWidth, kHeight, &error)) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 1;
  }
  window.SetVsync(false);
  qs::GlRenderer renderer(&window);
  if (!renderer.Init(&error)) {
    std::fprintf(stderr, "render_bench: %s\n", error.c_str());
    return 1;
  }
  const char* threads = std::getenv("LP_NUM_THREADS");
  std::printf("renderer: %s, LP_NUM_THREADS=%s, %dx%d, %d frames each\n",
              reinterpret_cast<const char*>(glGetString(GL_RENDERER)), threads ? threads : "(all)",
              kWidth, kHeight, gFrames);

  auto png = [&](const char* name) { return pngDir.empty() ? std::string() : pngDir + "/" + name; };
  Result empty, r2000, r3400, rAllFaces, rMoving, rDriving;
  if (!yardOnly) {
    qs::Scene scene("empty");
    scene.CreateObject("Main Camera")->AddComponent<qs::Camera>();
    scene.StartPending();
    empty = Time(renderer, scene, png("frame_empty.png"));
  }
  int in2000 = 0, in3400 = 0;
  for (int n : {2000, 3400}) {
    if (yardOnly && n != 3400) continue;
    qs::Scene scene("yard");
    const qs::RenderYard yard = qs::BuildRenderYard(scene, {n, 7});
    scene.StartPending();
    Result r = Time(renderer, scene, png(n == 2000 ? "frame_2000.png" : "frame_3400.png"));
    (n == 2000 ? r2000 : r3400) = r;
    if (n == 3400) {
      // A camera gliding 10 cm a frame along the yard: shadows are redrawn every frame.
      qs::Transform& cam = yard.camera->transform();
      const qs::Vec3 start = cam.position();
      rMoving = Time(renderer, scene, "", [&] { cam.translate(qs::Vec3(0, 0, 0.1f), false); });
      cam.setPosition(start);
    }
    (n == 2000 ? in2000 : in3400) = yard.containers;
    if (n == 3400) {
      // Driving: the camera close behind the straddle carrier in its lane, both moving 10 cm
      // a frame, as the player sees the yard.
      qs::Transform& car = yard.vehicle->transform();
      qs::Transform& cam = yard.camera->transform();
      auto follow = [&] {
        const qs::Vec3 v = car.position();
        cam.setPosition(v + qs::Vec3(-5, 6, -32));
        cam.lookAt(v + qs::Vec3(2, 5, 10));
      };
      follow();
      rDriving = Time(renderer, scene, png("yard_close.png"), [&] {
        car.translate(qs::Vec3(0, 0, 0.1f), false);
        follow();
      });
    }
  }
  if (!yardOnly) {
    // The same yard drawing every face of every box, for the share that dropping the covered
    // ones saves.
    qs::Scene scene("yard, all faces");
    qs::RenderYardOptions all;
    all.dropCoveredFaces = false;
    qs::BuildRenderYard(scene, all);
    scene.StartPending();
    rAllFaces = Time(renderer, scene, png("frame_3400_all_faces.png"));
  }
  std::printf("%-12s %10s %10s %10s %10s %10s\n", "case", "ms/frame", "drawn", "draws", "casters",
              "flushes");
  auto row = [](const char* name, const Result& r) {
    std::printf("%-12s %10.2f %10d %10d %10d %10d\n", name, r.ms, r.stats.instances,
                r.stats.drawCalls, r.stats.shadowCasters, r.stats.flushes);
  };
  if (!yardOnly) {
    row("empty", empty);
    row("yard 2000", r2000);
  }
  row("yard 3400", r3400);
  if (!yardOnly) row("all faces", rAllFaces);
  row("3400 moving", rMoving);
  row("3400 driving", rDriving);
  if (!yardOnly) {
    std::printf("containers built: %d and %d; ratio 3400/empty %.2f x\n", in2000, in3400,
                r3400.ms / empty.ms);
    std::printf("figure frame_empty %.3f ms\n", empty.ms);
    std::printf("figure frame_2000 %.3f ms\n", r2000.ms);
  }
  std::printf("figure frame_3400 %.3f ms\n", r3400.ms);
  if (!yardOnly) std::printf("figure frame_ratio_3400 %.2f x\n", r3400.ms / empty.ms);
  std::printf("figure frame_3400_moving %.3f ms\n", rMoving.ms);
  std::printf("figure frame_3400_driving %.3f ms\n", rDriving.ms);
  return 0;
}
