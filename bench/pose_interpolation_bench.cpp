// Drawn poses between physics steps in the built level scene (the test level: every area, the
// ship, the seven machines): what working them out costs a frame with the machines moving, at
// 60 frames a second over 50 steps a second. The machines' roots are pushed along at walking
// pace every frame, as a driver would keep them going; the thousands of containers sleep.
//
// `--frames N` times N frames (default 600).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/render_world.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/common/machine_table.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;
constexpr float kPushSpeed = 2.0f;  // m/s along each machine's heading

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  int frames = 600;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      frames = std::max(2, std::atoi(argv[++i]));
    } else {
      std::fprintf(stderr, "usage: pose_interpolation_bench [--frames N]\n");
      return 2;
    }
  }
  const qs::bench::ScratchSave save("pose_interpolation_bench");
  if (!save.ok()) return 1;
  RegisterGameScenes();
  Random::Seed(1);
  GameSceneLoader::LevelNumber = -1;
  GameSceneLoader::testVehicle = 5;
  SceneManager::LoadSceneNow(kLevelSceneName);
  Scene* scene = SceneManager::active();
  if (!scene) {
    std::fprintf(stderr, "pose_interpolation_bench: the level scene did not build\n");
    return 1;
  }
  std::vector<RigidBody*> machines;
  for (const MachineInfo& m : kMachines)
    if (SceneObject* o = scene->Find(m.rootName))
      if (auto* rb = o->GetComponent<RigidBody>(); rb && !rb->isKinematic()) machines.push_back(rb);
  RenderWorld& world = scene->system<RenderWorld>();
  world.PrepareDrawnPoses();  // from here on the scene keeps its steps' poses

  auto frame = [&] {
    for (RigidBody* rb : machines) {
      const Vec3 v = rb->velocity();
      const Vec3 f = rb->transform().forward() * kPushSpeed;
      rb->setVelocity({f.x, v.y, f.z});
    }
    FrameLoop::Tick(1.0 / 60);
  };
  for (int i = 0; i < 30; ++i) frame();
  std::vector<double> us, warmUs;
  long bodies = 0, renderers = 0, cameras = 0;
  for (int i = 0; i < frames; ++i) {
    frame();
    const auto a = Clock::now();
    const DrawnPoses& poses = world.PrepareDrawnPoses();
    const auto b = Clock::now();
    // Again at once: the moved parts' world matrices are now worked out, as the renderer would
    // otherwise have to do itself; what is left is the interpolation's own cost.
    world.PrepareDrawnPoses();
    const auto c = Clock::now();
    us.push_back(std::chrono::duration<double, std::micro>(b - a).count());
    warmUs.push_back(std::chrono::duration<double, std::micro>(c - b).count());
    bodies += poses.bodies();
    renderers += poses.renderers();
    cameras += poses.cameras();
  }
  std::printf(
      "%zu dynamic machines pushed; per frame %.1f bodies drawn between steps, carrying "
      "%.1f renderers and %.1f cameras; %d bodies in the scene\n",
      machines.size(), double(bodies) / frames, double(renderers) / frames,
      double(cameras) / frames, int(scene->FindObjectsOfType<RigidBody>().size()));
  std::printf(
      "of which the interpolation's own, with the world matrices already worked out: "
      "%.2f us\n",
      Median(warmUs));
  std::printf("figure pose_interpolation %.2f us\n", Median(us));
  SceneManager::Unload();
  return 0;
}
