// Engine-core costs that every frame pays: running the components of a full yard, and a
// preferences rewrite. Prints `figure` lines for scripts besides the benchmark table.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/core/frame_loop.h"
#include "engine/core/scene_manager.h"
#include "engine/services/secure_prefs.h"

namespace {

using namespace qs;

// Turns its object a little every frame, so that part of the yard has an Update to run and a
// transform that changes.
class Spin : public ComponentT<Spin> {
 public:
  void Update() override { transform().rotate({0, 0.1f, 0}); }
};

// Stacks containers 60 along x, 10 rows along z and 600 to a layer, each with a child object. The
// integer divisions pick the cell before the cast to float: i = 3399 gives column 39, layer 5, row
// 6, so (98.67, 13.1, 76.62). With 3400 containers there are 6800 objects, and 34 of them spin (i
// = 0, 100, ... 3300).
void BuildYard(Scene& s, int containers) {
  for (int i = 0; i < containers; ++i) {
    SceneObject* c = s.CreateObject("Container");
    c->transform().setPosition(
        {float(i % 60) * 2.53f, float(i / 600) * 2.62f, float(i / 60 % 10) * 12.77f});
    s.CreateObject("Collider", &c->transform());
    if (i % 100 == 0) c->AddComponent<Spin>();
  }
}

// Mean milliseconds per frame. The zero-length tick goes before the clock starts, so what the
// first frame does after loading is not counted.
double FrameMs(int containers, int frames) {
  SceneManager::Register("bench", [containers](Scene& s) { BuildYard(s, containers); });
  SceneManager::LoadSceneNow("bench");
  FrameLoop::Tick(0.0);
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < frames; ++i) FrameLoop::Tick(1.0 / 60);
  const auto t1 = std::chrono::steady_clock::now();
  SceneManager::Unload();
  return std::chrono::duration<double, std::milli>(t1 - t0).count() / frames;
}

void BM_CoreFrame(benchmark::State& state) {
  SceneManager::Register("bench", [&](Scene& s) { BuildYard(s, int(state.range(0))); });
  SceneManager::LoadSceneNow("bench");
  for (auto _ : state) FrameLoop::Tick(1.0 / 60);
  SceneManager::Unload();
}
BENCHMARK(BM_CoreFrame)->Arg(0)->Arg(3400)->Unit(benchmark::kMicrosecond);

void BM_PrefsRewrite(benchmark::State& state) {
  // One folder per process, so that two runs at once (two build folders) do not share a file.
  const auto dir =
      std::filesystem::temp_directory_path() / ("quayside-bench-prefs-" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  FileStorage storage(dir.string());
  PrefsStore s(storage);
  s.Open("pw", "salt");
  // Thirty other keys, so that each rewrite handles a filled store and not a single value.
  for (int i = 0; i < 30; ++i) s.SetInt("Key" + std::to_string(i), i);
  int v = 0;
  for (auto _ : state) {
    // The value differs in each iteration, so Flush() never meets an unchanged store.
    s.SetInt("Coins", ++v);
    s.Flush();
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_PrefsRewrite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Runs the same yard sizes as BM_CoreFrame, 600 frames each (10 s of game time), to get plain
  // numbers for the figure lines.
  const double empty = FrameMs(0, 600);
  const double full = FrameMs(3400, 600);
  std::printf("figure core_frame_empty %.4f ms\n", empty);
  std::printf("figure core_frame_3400 %.4f ms\n", full);
  return 0;
}
