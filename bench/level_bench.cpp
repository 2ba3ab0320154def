// The built level scene: building the heaviest level (the test level: every area, the ship,
// 20 marked containers) and each retry of it; one physics step of it with all its container
// colliders and the seven machines, against the same boxes in bare Bullet; one frame of it seen
// from the fly-over's first point at 1280 x 720 off-screen, against an empty frame; resident
// memory once built. All measured in one run.
//
// `--rounds N` repeats each timing N times (default 20), `--png DIR` also writes the frame and
// views of levels 1, 11, 17, 23 and 25 as built and every machine from its outside and cab
// cameras, `--no-render` leaves the frame out.
#include <btBulletDynamicsCommon.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0.0 : v[v.size() / 2];
}

double ResidentMb() {
  std::ifstream f("/proc/self/statm");
  long pages = 0, resident = 0;
  f >> pages >> resident;
  return double(resident) * double(4096) / (1024.0 * 1024.0);
}

GameController* Controller() {
  auto all = SceneManager::active()->FindObjectsOfType<GameController>(true);
  return all.empty() ? nullptr : all.front();
}

GameController* LoadLevel(int level, int testVehicle, uint64_t seed) {
  Random::Seed(seed);
  GameSceneLoader::LevelNumber = level;
  GameSceneLoader::testVehicle = testVehicle;
  SceneManager::LoadSceneNow(kLevelSceneName);
  FrameLoop::Tick(1.0 / 60);
  return Controller();
}

// The same boxes as the level's bodies, asleep where the level's are, in a bare Bullet world.
double BareBulletStep(Scene& scene, int steps) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  world.setForceUpdateAllAabbs(false);
  btBoxShape box(btVector3(1.22f, 1.295f, 6.095f));
  btBoxShape ground(btVector3(2000, 1, 2000));
  std::vector<std::unique_ptr<btRigidBody>> bodies;
  btRigidBody::btRigidBodyConstructionInfo gi(0, nullptr, &ground);
  gi.m_startWorldTransform.setOrigin(btVector3(0, -70.57f, 0));
  bodies.push_back(std::make_unique<btRigidBody>(gi));
  world.addRigidBody(bodies.back().get());
  for (RigidBody* rb : scene.FindObjectsOfType<RigidBody>()) {
    const Vec3 p = rb->transform().position();
    btVector3 inertia;
    box.calculateLocalInertia(rb->mass(), inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(rb->isKinematic() ? 0 : rb->mass(), nullptr, &box,
                                                inertia);
    ci.m_startWorldTransform.setOrigin(btVector3(p.x, p.y, p.z));
    bodies.push_back(std::make_unique<btRigidBody>(ci));
    if (rb->IsSleeping()) bodies.back()->setActivationState(ISLAND_SLEEPING);
    world.addRigidBody(bodies.back().get());
  }
  for (int i = 0; i < 10; ++i) world.stepSimulation(0.02f, 0);
  std::vector<double> t;
  for (int i = 0; i < steps; ++i) {
    const auto a = Clock::now();
    world.stepSimulation(0.02f, 0);
    t.push_back(Ms(a, Clock::now()));
  }
  for (auto& b : bodies) world.removeRigidBody(b.get());
  return Median(t);
}

double FrameMs(GlRenderer& r, Scene& s, int frames) {
  for (int i = 0; i < 3; ++i) r.OnRender(s);
  glFinish();
  const auto a = Clock::now();
  for (int i = 0; i < frames; ++i) {
    r.OnRender(s);
    glFinish();
  }
  return Ms(a, Clock::now()) / frames;
}

// A view over the level's fly-over points, to look at a level as built.
void LevelPicture(GlRenderer& r, GameController* gc, const std::string& file) {
  Vec3 c(0.0f);
  int n = 0;
  for (auto& p : gc->followCamObjList)
    if (p) c += p->transform().position(), ++n;
  if (n) c /= float(n);
  Scene& s = gc->scene();
  SceneObject* o = s.CreateObject("PictureCamera");
  auto* cam = o->AddComponent<Camera>();
  cam->depth = 50;
  cam->fieldOfView = 55;
  cam->farClipPlane = 1500;
  o->transform().setPosition(c + Vec3(-70, 75, -85));
  o->transform().lookAt(c);
  s.StartPending();
  r.CaptureNextFrame(file);
  r.OnRender(s);
  if (!r.captureError().empty()) std::fprintf(stderr, "%s\n", r.captureError().c_str());
  s.Destroy(o);
}

// Every machine as its player sees it: from its outside camera and from its cab, where the level
// left them (the full yard of the test level).
void MachinePictures(GlRenderer& r, GameController* gc, const std::string& dir) {
  Scene& s = gc->scene();
  for (const MachineInfo& m : kMachines) {
    const VehicleSlot& v = gc->vehicles[size_t(m.index)];
    const std::pair<const char*, Camera*> views[] = {{"outside", v.outCamera.get()},
                                                     {"cab", v.cabCamera.get()}};
    for (const auto& [view, rig] : views) {
      if (!rig) continue;
      SceneObject* o = s.CreateObject("PictureCamera");
      auto* cam = o->AddComponent<Camera>();
      cam->depth = 50;
      cam->fieldOfView = rig->fieldOfView;
      cam->nearClipPlane = rig->nearClipPlane;
      cam->farClipPlane = rig->farClipPlane;
      o->transform().setPositionAndRotation(rig->transform().position(),
                                            rig->transform().rotation());
      s.StartPending();
      r.CaptureNextFrame(dir + "/machine_" + std::string(m.key) + "_" + view + ".png");
      r.OnRender(s);
      if (!r.captureError().empty()) std::fprintf(stderr, "%s\n", r.captureError().c_str());
      s.Destroy(o);
      s.FlushDestroyed();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = 20;
  std::string pngDir;
  bool render = true;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--png") && i + 1 < argc)
      pngDir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-render"))
      render = false;
    else {
      std::fprintf(stderr, "usage: level_bench [--rounds N] [--png DIR] [--no-render]\n");
      return 2;
    }
  }
  char dirTemplate[] = "/tmp/quayside-level-bench-XXXXXX";
  const char* dataDir = mkdtemp(dirTemplate);
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(dataDir));
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  {
    Scene menu(kMenuSceneName);
    menu.CreateObject("GameControllerStart")->AddComponent<GameControllerStart>()->InitPrefs();
  }
  RegisterGameScenes();
  const double rssBefore = ResidentMb();

  // Building: the scene start builds the level; every retry tears it down and builds it again.
  const auto t0 = Clock::now();
  GameController* gc = LoadLevel(-1, 5, 1);
  const double firstMs = Ms(t0, Clock::now());
  if (!gc) {
    std::fprintf(stderr, "level_bench: the level scene did not build\n");
    return 1;
  }
  Scene& scene = gc->scene();
  size_t containers = 0;
  for (auto& o : gc->objectRefList)
    if (o && o->GetComponent<RigidBody>()) ++containers;
  std::vector<double> retries;
  for (int i = 0; i < rounds; ++i) {
    const auto a = Clock::now();
    gc->OnRetryClick();
    scene.FlushDestroyed();
    scene.StartPending();
    retries.push_back(Ms(a, Clock::now()));
  }
  FrameLoop::Tick(1.0 / 60);
  const double rss = ResidentMb();

  // One physics step of the built level, after it has settled.
  for (int i = 0; i < 50; ++i) scene.FixedStep(0.02f);
  std::vector<double> steps;
  for (int i = 0; i < rounds * 10; ++i) {
    const auto a = Clock::now();
    scene.FixedStep(0.02f);
    steps.push_back(Ms(a, Clock::now()));
  }
  const double stepMs = Median(steps);
  const double bareMs = BareBulletStep(scene, rounds * 10);

  double frameMs = 0, emptyMs = 0;
  if (render) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    Window window;
    std::string error;
    if (!window.Open("level bench", kWidth, kHeight, &error)) {
      std::fprintf(stderr, "level_bench: %s\n", error.c_str());
      return 1;
    }
    window.SetVsync(false);
    GlRenderer renderer(&window);
    if (!renderer.Init(&error)) {
      std::fprintf(stderr, "level_bench: %s\n", error.c_str());
      return 1;
    }
    // The fly-over's first frame: its camera at its first position, turned toward the first
    // point as the first leg turns it, the whole yard in view.
    if (FollowCameraTransformer* f = gc->cameraFollower.get()) {
      f->StopTransformer();
      f->active = false;
      f->Reset();
      if (!gc->followCamObjList.empty() && gc->followCamObjList[0]) {
        Vec3 offset, euler;
        FollowCameraTransformer::OffsetFor(gc->followCamObjList[0]->tag, f->lookContainerFromTop,
                                           &offset, &euler);
        f->transform().setLocalEulerAngles(euler);
      }
    }
    const int frames = std::max(2, rounds / 2);
    frameMs = FrameMs(renderer, scene, frames);
    const FrameStats st = renderer.stats();
    std::printf(
        "frame: %d cameras, %d draws (%d shadow), %d drawn, %d casters (%d moving), "
        "%d shadow maps reused\n",
        st.cameras, st.drawCalls, st.shadowDrawCalls, st.instances, st.shadowCasters,
        st.shadowCastersMoving, st.shadowMapsReused);
    if (!pngDir.empty()) {
      renderer.CaptureNextFrame(pngDir + "/level_test_flyover.png");
      renderer.OnRender(scene);
    }
    {
      Scene empty("empty");
      empty.CreateObject("Main Camera")->AddComponent<Camera>();
      empty.StartPending();
      emptyMs = FrameMs(renderer, empty, frames);
    }
    if (!pngDir.empty()) MachinePictures(renderer, gc, pngDir);
    if (!pngDir.empty())
      for (int level : {1, 11, 17, 23, 25}) {
        GameController* l = LoadLevel(level, -1, uint64_t(level));
        if (l) LevelPicture(renderer, l, pngDir + "/level_" + std::to_string(level) + ".png");
      }
    SceneManager::Unload();
  }

  std::printf("test level: %zu containers, first build with the scene %.1f ms\n", containers,
              firstMs);
  std::printf("figure level_build_heaviest %.3f ms\n", Median(retries));
  std::printf("figure level_physics_step %.3f ms\n", stepMs);
  std::printf("figure level_physics_bare_bullet %.3f ms\n", bareMs);
  std::printf("figure level_physics_ratio %.3f x\n", bareMs > 0 ? stepMs / bareMs : 0.0);
  if (render) {
    std::printf("figure level_frame %.3f ms\n", frameMs);
    std::printf("figure level_frame_empty %.3f ms\n", emptyMs);
    std::printf("figure level_frame_ratio %.3f x\n", emptyMs > 0 ? frameMs / emptyMs : 0.0);
  }
  std::printf("figure level_rss %.1f MB\n", rss);
  std::printf("figure level_rss_growth %.1f MB\n", rss - rssBefore);
  SecurePrefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return 0;
}
