// One physics step of level 1 as built by the level scene, with the wheeled machines driving:
// the sideloader and the port truck (with its trailer) at full throttle on a gentle right-hand
// lock, and the automatic truck on auto-drive where the level has one; against the same step
// with every machine standing on its brakes, measured in the same run. One core.
//
// `--rounds N` repeats each timing N times 10 steps (default 20).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/common/machine_table.h"
#include "game/vehicles/common/simple_car_controller.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;
constexpr float kStep = 0.02f;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

GameController* Controller() {
  auto all = SceneManager::active()->FindObjectsOfType<GameController>(true);
  return all.empty() ? nullptr : all.front();
}

double TimeSteps(Scene& scene, int steps) {
  std::vector<double> each;
  each.reserve(size_t(steps));
  for (int i = 0; i < steps; ++i) {
    const auto a = Clock::now();
    scene.FixedStep(kStep);
    each.push_back(std::chrono::duration<double, std::milli>(Clock::now() - a).count());
  }
  return Median(each);
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc) {
      rounds = std::max(1, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: driving_bench [--rounds N]\n");
      return 2;
    }
  }
  const qs::bench::ScratchSave save("driving_bench");
  if (!save.ok()) return 1;
  RegisterGameScenes();
  Random::Seed(1);
  GameSceneLoader::LevelNumber = 1;
  GameSceneLoader::testVehicle = -1;
  SceneManager::LoadSceneNow(kLevelSceneName);
  FrameLoop::Tick(1.0 / 60);
  GameController* gc = Controller();
  if (!gc) {
    std::fprintf(stderr, "driving_bench: the level scene did not build\n");
    return 1;
  }
  Scene& scene = gc->scene();
  const int steps = rounds * 10;

  // Standing: every machine on its holding brake, settled.
  for (int i = 0; i < 150; ++i) scene.FixedStep(kStep);
  const double standingMs = TimeSteps(scene, steps);

  // Driving.
  int driving = 0;
  for (int index : {kSideloader, kPortTruck})
    if (SimpleCarController* car = gc->vehicles[size_t(index)].driving.get()) {
      car->controlled = true;
      ++driving;
    }
  if (SimpleCarController* autoTruck = gc->truckAutoController.get()) {
    autoTruck->startAutoDrive = true;
    autoTruck->targetSpeed = 15;
    ++driving;
  }
  UniInput::wScale = 1.0f;
  UniInput::dScale = 0.3f;
  for (int i = 0; i < 100; ++i) scene.FixedStep(kStep);  // under way
  const double drivingMs = TimeSteps(scene, steps);
  UniInput::wScale = UniInput::dScale = 0.0f;

  std::printf("driving machines: %d (speeds km/h:", driving);
  for (int index : {kSideloader, kPortTruck})
    if (SimpleCarController* car = gc->vehicles[size_t(index)].driving.get())
      std::printf(" %.1f", car->speedInKmH);
  if (SimpleCarController* autoTruck = gc->truckAutoController.get())
    std::printf(" auto %.1f", autoTruck->speedInKmH);
  std::printf(")\n");
  std::printf("figure level_physics_step_driving %.3f ms\n", drivingMs);
  std::printf("figure level_physics_step_standing %.3f ms\n", standingMs);
  std::printf("figure level_physics_step_driving_ratio %.3f x\n",
              standingMs > 0 ? drivingMs / standingMs : 0.0);
  SecurePrefs::Close();
  return 0;
}
