// autoplay_speed: level 1 played headless by the autoplay, in game seconds per wall second, with
// the same level standing idle for the same number of frames as the baseline (what the game
// itself costs), and the ratio of the two (what the driver and its planning add on top).
//
// `--max-seconds S` stops the run after S seconds of game time (the quick run); by default it
// goes on to the level's end or the autoplay's own limit.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/autoplay/autoplay_levels.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;
constexpr double kFrame = 1.0 / 60.0;
constexpr int kLevel = 1;
constexpr uint64_t kSeed = 1;

void LoadLevel() {
  Random::Seed(kSeed);
  GameSceneLoader::LevelNumber = kLevel;
  GameSceneLoader::testVehicle = -1;
  GameController::countdownTime = -5.0f;
  SceneManager::LoadSceneNow(kLevelSceneName);
}

double Seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

}  // namespace

int main(int argc, char** argv) {
  double maxSeconds = 1e9;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--max-seconds") && i + 1 < argc) {
      maxSeconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "usage: autoplay_bench [--max-seconds S]\n");
      return 2;
    }
  }
  const qs::bench::ScratchSave save("autoplay_bench");
  if (!save.ok()) return 1;
  Application::setHeadless(true);
  AudioSystem::Open(AudioBackend::Loopback);
  RegisterGameScenes();
  ScriptedInput input;
  Input::UseBackend(&input);

  // The autoplay's run.
  const AutoplayLevel* row = FindAutoplayLevel(kLevel);
  AutoplayRunner runner(*row, &input);
  FrameLoop::AddModule(&runner);
  LoadLevel();
  long long frames = 0;
  const auto a0 = Clock::now();
  while (!runner.done() && double(frames) * kFrame < maxSeconds) {
    FrameLoop::Tick(kFrame);
    ++frames;
  }
  const double autoplayWall = Seconds(a0, Clock::now());
  FrameLoop::RemoveModule(&runner);
  Application::clearQuit();
  const AutoplayResult result = runner.result();

  // The baseline: the same level, the same frames, nobody at the keys.
  LoadLevel();
  const auto b0 = Clock::now();
  for (long long f = 0; f < frames; ++f) FrameLoop::Tick(kFrame);
  const double idleWall = Seconds(b0, Clock::now());

  FrameLoop::Shutdown();
  Input::UseBackend(nullptr);

  const double gameSeconds = double(frames) * kFrame;
  const double speed = autoplayWall > 0 ? gameSeconds / autoplayWall : 0;
  const double idle = idleWall > 0 ? gameSeconds / idleWall : 0;
  std::printf("autoplay of level %d, seed %llu: %s\n", kLevel, (unsigned long long)kSeed,
              FormatResultLine(result).c_str());
  std::printf("%-34s %10.1f s of game in %.2f s\n", "autoplay, headless", gameSeconds,
              autoplayWall);
  std::printf("%-34s %10.1f s of game in %.2f s\n", "the same level idle (baseline)", gameSeconds,
              idleWall);
  std::printf("figure autoplay_speed %.2f s/s\n", speed);
  std::printf("figure autoplay_idle_speed %.2f s/s\n", idle);
  std::printf("figure autoplay_speed_ratio %.3f x\n", idle > 0 ? speed / idle : 0.0);
  return 0;
}
