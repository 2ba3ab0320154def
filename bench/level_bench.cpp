// The built level scene: building the heaviest level (the test level: every area, the ship,
// 20 marked containers) and each retry of it; one physics step of it with all its container
// colliders and the seven machines, against the same boxes in bare Bullet; one frame of it seen
// from the fly-over's first point at 1280 x 720 off-screen, and one from the straddle carrier's
// outside camera as it drives, each against an empty frame; resident memory and the textures'
// memory once built. All measured in one run; frame figures are the median frame.
//
// The quality is chosen as the game chooses it with nothing stored: frames of the fly-over at
// the starting tier, then the tier the governor picks (printed). `--quality TIER` fixes a tier;
// `--scale`, `--edges`, `--upscale`, `--shadow-taps`, `--shadow-map`, `--shadow-distance` and
// `--detail-distance` change single settings of it, to see what each one costs; `--hide NAME`
// leaves the objects of that name out of the frames, to see what they cost; `--count-pixels`
// prints the pixels each material writes in the fly-over frame.
//
// On a machine others load, frame times swing by half from run to run. Run under callgrind
// (`valgrind --tool=callgrind --instr-atstart=no level_bench --rounds 2 ...`), only the timed
// frames are counted, the rasteriser's threads included, with a dump for each kind of frame:
// instruction counts to compare two builds by, which the load does not move.
//
// `--rounds N` repeats each timing N times (default 20), `--png DIR` also writes the frames and
// views of levels 1, 11, 17, 23 and 25 as built and every machine from its outside and cab
// cameras, `--no-render` leaves the frames out.
#include <btBulletDynamicsCommon.h>
#include <epoxy/gl.h>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define QS_COUNT_START() CALLGRIND_START_INSTRUMENTATION
#define QS_COUNT_STOP() CALLGRIND_STOP_INSTRUMENTATION
#define QS_COUNT_DUMP(name) CALLGRIND_DUMP_STATS_AT(name)
#else
#define QS_COUNT_START()
#define QS_COUNT_STOP()
#define QS_COUNT_DUMP(name)
#endif

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/quality.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/ad_service.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/input/uni_input.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"

namespace {

using namespace qs;
using Clock = std::chrono::steady_clock;
constexpr int kWidth = 1280, kHeight = 720;
// Frames the machine drives before the driving frames are timed: two seconds to get going.
constexpr int kDriveWarmup = 120;

double Ms(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double, std::milli>(b - a).count();
}

std::string QualityDescription(const QualitySettings& q) {
  const char* edges = q.edges == EdgeSmoothing::kFilter        ? "edge filter"
                      : q.edges == EdgeSmoothing::kMultisample ? "multisampled"
                                                               : "no edge smoothing";
  char text[200];
  std::snprintf(text, sizeof text,
                "scale %.2f%s, shadows %d texels to %.0f m with %d taps, detail to %.0f m, %s",
                q.renderScale, q.nearestUpscale ? " (nearest upscale)" : "", q.shadowMapSize,
                q.shadowDistance, q.shadowTaps, q.detailDistance, edges);
  return text;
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

// CPU time of the whole process (the rasteriser's threads included): with other work on the
// same cores the wall time swells, this much less.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// The straddle carrier driven forward with its thumb held down, seen from its outside camera:
// every frame the game steps (untimed), then the frame is drawn and timed. Returns the median
// and how far the machine went.
double DrivingFrameMs(GlRenderer& r, GameController* gc, int frames, float* metres, double* cpuMs) {
  Scene& s = gc->scene();
  if (FollowCameraTransformer* f = gc->cameraFollower.get()) {
    f->StopTransformer();
    f->active = false;
    gc->cameraFollowerRunning = false;
    gc->activeVehicle = kStraddle;
    gc->ChangeActiveVehicle();
    if (Camera* c = f->targetCamera.get()) c->setEnabled(false);
  }
  SceneObject* machine = gc->vehicles[size_t(kStraddle)].obj.get();
  if (!machine) return 0.0;
  const Vec3 start = machine->transform().position();
  std::vector<double> t;
  for (int i = 0; i < frames + kDriveWarmup; ++i) {
    UniInput::SetScaleTarget(ScaledKey::kW, 1.0f);
    // The test drive's minute (and the ad that buys the next) never comes due here, and an ad
    // card the level start put up is closed as a player would, once it lets itself be.
    gc->timeElapsed = 0;
    if (AdService::Get().onScreen()) {
      AdService::Get().Update(30.0f);
      AdService::Get().Close();
    }
    FrameLoop::Tick(1.0 / 60);
    if (i < kDriveWarmup) continue;  // up to speed first
    const auto a = Clock::now();
    const double c = CpuMs();
    QS_COUNT_START();
    r.OnRender(s);
    glFinish();
    QS_COUNT_STOP();
    t.push_back(Ms(a, Clock::now()));
    *cpuMs += (CpuMs() - c) / frames;
  }
  QS_COUNT_DUMP("driving frames");
  UniInput::SetScaleTarget(ScaledKey::kW, 0.0f);
  *metres = glm::length(machine->transform().position() - start);
  return Median(t);
}

// The median frame: a frame that another process delayed does not move it.
double FrameMs(GlRenderer& r, Scene& s, int frames, const char* name, double* cpuMs = nullptr,
               double* bestMs = nullptr) {
  for (int i = 0; i < 3; ++i) r.OnRender(s);
  glFinish();
  std::vector<double> t;
  const double c0 = CpuMs();
  QS_COUNT_START();
  for (int i = 0; i < frames; ++i) {
    const auto a = Clock::now();
    r.OnRender(s);
    glFinish();
    t.push_back(Ms(a, Clock::now()));
  }
  QS_COUNT_STOP();
  QS_COUNT_DUMP(name);
  if (cpuMs) *cpuMs = (CpuMs() - c0) / frames;
  if (bestMs) *bestMs = *std::min_element(t.begin(), t.end());
  return Median(t);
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
  // As the game starts with nothing stored: the tier chosen from the first frames' times. A
  // named tier, or any of the settings below, fixes the quality instead.
  QualityChoice choice{true, QualityTier::kMedium};
  std::optional<float> scale, shadowDistance, detailDistance;
  std::optional<int> shadowTaps, shadowMap;
  std::optional<EdgeSmoothing> edges;
  std::optional<bool> nearestUpscale;
  std::vector<std::string> hidden;
  bool countPixels = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--rounds") && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (!std::strcmp(argv[i], "--png") && i + 1 < argc)
      pngDir = argv[++i];
    else if (!std::strcmp(argv[i], "--no-render"))
      render = false;
    else if (!std::strcmp(argv[i], "--hide") && i + 1 < argc)
      hidden.push_back(argv[++i]);
    else if (!std::strcmp(argv[i], "--count-pixels"))
      countPixels = true;
    else if (!std::strcmp(argv[i], "--quality") && i + 1 < argc && ParseQualityChoice(argv[i + 1]))
      choice = *ParseQualityChoice(argv[++i]);
    else if (!std::strcmp(argv[i], "--scale") && i + 1 < argc)
      scale = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--edges") && i + 1 < argc) {
      const std::string e = argv[++i];
      edges = e == "filter"        ? EdgeSmoothing::kFilter
              : e == "multisample" ? EdgeSmoothing::kMultisample
                                   : EdgeSmoothing::kNone;
    } else if (!std::strcmp(argv[i], "--upscale") && i + 1 < argc)
      nearestUpscale = !std::strcmp(argv[++i], "nearest");
    else if (!std::strcmp(argv[i], "--shadow-taps") && i + 1 < argc)
      shadowTaps = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--shadow-map") && i + 1 < argc)
      shadowMap = std::atoi(argv[++i]);
    else if (!std::strcmp(argv[i], "--shadow-distance") && i + 1 < argc)
      shadowDistance = float(std::atof(argv[++i]));
    else if (!std::strcmp(argv[i], "--detail-distance") && i + 1 < argc)
      detailDistance = float(std::atof(argv[++i]));
    else {
      std::fprintf(
          stderr,
          "usage: level_bench [--rounds N] [--png DIR] [--no-render] [--quality TIER] "
          "[--scale S] [--edges none|filter|multisample] [--upscale nearest|linear] "
          "[--shadow-taps N] [--shadow-map N] "
          "[--shadow-distance M] [--detail-distance M] [--hide OBJECT]... [--count-pixels]\n");
      return 2;
    }
  }
  const bool tuned = scale || edges || nearestUpscale || shadowTaps || shadowMap ||
                     shadowDistance || detailDistance;
  if (tuned) choice.automatic = false;
  // The settings of the tier in use, with the options' changes.
  auto settingsFor = [&](QualityTier tier) {
    QualitySettings q = QualitySettingsFor(tier);
    if (scale) q.renderScale = *scale;
    if (edges) q.edges = *edges, q.samples = *edges == EdgeSmoothing::kMultisample ? 4 : 1;
    if (shadowTaps) q.shadowTaps = *shadowTaps;
    if (shadowMap) q.shadowMapSize = *shadowMap;
    if (shadowDistance) q.shadowDistance = *shadowDistance;
    if (detailDistance) q.detailDistance = *detailDistance;
    if (nearestUpscale) q.nearestUpscale = *nearestUpscale;
    return q;
  };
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
  // The pixels the level's textures hold, counting each shared texture once and a third more
  // for the mipmaps: what the GPU keeps and what the first frame uploads.
  double textureMb = 0;
  {
    std::set<const Texture*> seen;
    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>(true))
      if (r->sharedMaterial && r->sharedMaterial->mainTexture &&
          seen.insert(r->sharedMaterial->mainTexture.get()).second) {
        const Texture& t = *r->sharedMaterial->mainTexture;
        textureMb += double(t.pixels().size()) * (t.mipmaps ? 4.0 / 3.0 : 1.0) / 1048576.0;
      }
  }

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

  double frameMs = 0, frameBestMs = 0, emptyMs = 0, drivingMs = 0, frameCpuMs = 0, drivingCpuMs = 0;
  int sceneW = 0, sceneH = 0;
  std::string sceneDesc;
  float drivenMetres = 0;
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
    // The scenery's big meshes, whose every triangle is set up and every pixel shaded however
    // far off it lies.
    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>())
      if (r->enabled() && r->mesh && r->mesh->boundingRadius() > 100.0f)
        std::printf("big mesh %s: %zu triangles, %.0f m across%s\n", r->gameObject().name.c_str(),
                    r->mesh->indices.size() / 3, 2 * r->mesh->boundingRadius(),
                    r->sharedMaterial && r->sharedMaterial->transparent ? ", blended" : "");
    // What a part of the scene costs: the frames without the objects of these names.
    for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>(true))
      if (std::find(hidden.begin(), hidden.end(), r->gameObject().name) != hidden.end())
        r->setEnabled(false);
    QualityGovernor governor(choice);
    renderer.SetQuality(settingsFor(governor.tier()));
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
    // The automatic choice, from the fly-over's frames as the game makes it at level start.
    for (int i = 0; i < 1000 && !governor.firstChoiceMade(); ++i) {
      const auto a = Clock::now();
      renderer.OnRender(scene);
      glFinish();
      if (governor.AddFrame(Ms(a, Clock::now()))) renderer.SetQuality(settingsFor(governor.tier()));
    }
    std::printf("quality: %s%s%s\n", QualityTierName(governor.tier()),
                governor.automatic() ? ", chosen automatically: " : " (fixed)",
                governor.reason().c_str());
    sceneDesc = QualityDescription(renderer.quality());
    const int frames = std::max(2, rounds / 2);
    frameMs = FrameMs(renderer, scene, frames, "fly-over frames", &frameCpuMs, &frameBestMs);
    const FrameStats st = renderer.stats();
    sceneW = st.sceneWidth;
    sceneH = st.sceneHeight;
    std::printf(
        "frame: %d cameras, %d draws (%d shadow), %d drawn (%d where no shadow falls), %d casters "
        "(%d moving), %d shadow maps reused\n",
        st.cameras, st.drawCalls, st.shadowDrawCalls, st.instances, st.shadowFree, st.shadowCasters,
        st.shadowCastersMoving, st.shadowMapsReused);
    if (countPixels) {
      // Where the fly-over frame's shading goes: pixels written by material, as shares of the
      // scene's pixels (above 1: drawn over more than once).
      renderer.SetCountPixels(true);
      renderer.OnRender(scene);
      renderer.SetCountPixels(false);
      std::vector<std::pair<long long, std::string>> counts;
      long long total = 0;
      for (const auto& [name, n] : renderer.pixelCounts()) counts.push_back({n, name}), total += n;
      std::sort(counts.rbegin(), counts.rend());
      const double scenePixels = double(st.sceneWidth) * st.sceneHeight * std::max(1, st.samples);
      std::printf("pixels written: %.2f of the scene's", double(total) / scenePixels);
      for (size_t i = 0; i < counts.size() && i < 10; ++i)
        std::printf("%s %s %.2f", i ? "," : ";", counts[i].second.c_str(),
                    double(counts[i].first) / scenePixels);
      std::printf("\n");
    }
    if (!pngDir.empty()) {
      renderer.CaptureNextFrame(pngDir + "/level_test_flyover.png");
      renderer.OnRender(scene);
    }
    {
      Scene empty("empty");
      empty.CreateObject("Main Camera")->AddComponent<Camera>();
      empty.StartPending();
      emptyMs = FrameMs(renderer, empty, frames, "empty frames");
    }
    if (!pngDir.empty()) MachinePictures(renderer, gc, pngDir);
    drivingMs =
        DrivingFrameMs(renderer, gc, std::max(10, rounds * 3), &drivenMetres, &drivingCpuMs);
    const FrameStats ds = renderer.stats();
    std::printf(
        "driving: %.1f m driven, %d draws (%d shadow), %d drawn (%d where no shadow falls), %d "
        "casters (%d moving)\n",
        drivenMetres, ds.drawCalls, ds.shadowDrawCalls, ds.instances, ds.shadowFree,
        ds.shadowCasters, ds.shadowCastersMoving);
    if (!pngDir.empty()) {
      renderer.CaptureNextFrame(pngDir + "/level_test_driving.png");
      renderer.OnRender(scene);
    }
    if (!pngDir.empty())
      for (int level : {1, 11, 17, 23, 25}) {
        GameController* l = LoadLevel(level, -1, uint64_t(level));
        if (l) LevelPicture(renderer, l, pngDir + "/level_" + std::to_string(level) + ".png");
      }
    SceneManager::Unload();
  }

  std::printf("test level: %zu containers, first build with the scene %.1f ms\n", containers,
              firstMs);
  std::printf("figure level_first_build %.3f ms\n", firstMs);
  std::printf("figure level_texture_memory %.1f MB\n", textureMb);
  std::printf("figure level_build_heaviest %.3f ms\n", Median(retries));
  std::printf("figure level_physics_step %.3f ms\n", stepMs);
  std::printf("figure level_physics_bare_bullet %.3f ms\n", bareMs);
  std::printf("figure level_physics_ratio %.3f x\n", bareMs > 0 ? stepMs / bareMs : 0.0);
  if (render) {
    std::printf("frame CPU time, all threads: %.1f ms still, %.1f ms driving (%s, scene %d x %d)\n",
                frameCpuMs, drivingCpuMs, sceneDesc.c_str(), sceneW, sceneH);
    std::printf("figure level_frame %.3f ms\n", frameMs);
    // The quickest frame: on a machine others load, it moves less from run to run.
    std::printf("figure level_frame_best %.3f ms\n", frameBestMs);
    std::printf("figure level_frame_empty %.3f ms\n", emptyMs);
    std::printf("figure level_frame_ratio %.3f x\n", emptyMs > 0 ? frameMs / emptyMs : 0.0);
    std::printf("figure level_frame_driving %.3f ms\n", drivingMs);
    std::printf("figure level_frame_driving_ratio %.3f x\n",
                emptyMs > 0 ? drivingMs / emptyMs : 0.0);
  }
  std::printf("figure level_rss %.1f MB\n", rss);
  std::printf("figure level_rss_growth %.1f MB\n", rss - rssBefore);
  SecurePrefs::Close();
  std::error_code ec;
  std::filesystem::remove_all(dataDir, ec);
  return 0;
}
