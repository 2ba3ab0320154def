// The portal crane's automatic sequence as a player watches it in level 4: the truck stands on
// the trailer place, the countdown runs out, and the crane turns, luffs, lowers the box onto
// the trailer and hands the truck back. Prints how long each phase took (game seconds) and the
// wall time per game second; with `--png DIR` also writes the crane from its outside and cab
// cameras at the start and a view of the sequence while it turns, while it lowers and once the
// box is on the trailer (portal_outside.png, portal_cab.png, portal_turn.png, portal_lower.png,
// portal_loaded.png).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/transform.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/portal_crane/portal_crane_controller.h"
#include "game/vehicles/truck/trailer_controller.h"

namespace {

using namespace qs;
constexpr int kWidth = 1280, kHeight = 720;
constexpr double kFrame = 1.0 / 60;

const char* PhaseName(const PortalCraneController& pc) {
  if (pc.containerToTrailerEnabled) return "set down";
  if (pc.liftTargetEnabled) return "lift";
  if (pc.downToTargetEnabled) return "lower";
  if (pc.moveToTargetEnabled) return "move";
  if (pc.rotateEnabled) return "turn";
  return "idle";
}

// The truck and its trailer set down still with the trailer's pivot a little off the place,
// so that the crane has something to turn and luff for.
void ParkTrailer(GameController& gc) {
  TrailerController* trailer = gc.trailerController.get();
  Transform& tr = trailer->transform();
  Transform& truck = gc.vehicles[kPortTruck].obj->transform();
  const Vec3 place = gc.portalCraneDestination->transform().position() + Vec3(0.4f, 0, 0.7f);
  const Quat r = QuatFromEuler(0, 180, 0);
  const Vec3 pivot = tr.inverseTransformPoint(trailer->containerPivot->transform().position());
  const Vec3 truckLocal = tr.inverseTransformPoint(truck.position());
  const Quat truckTurn = glm::inverse(tr.rotation()) * truck.rotation();
  Vec3 root = place - r * Vec3(pivot.x, 0, pivot.z);
  root.y = tr.position().y;
  tr.setPositionAndRotation(root, r);
  truck.setPositionAndRotation(root + r * truckLocal, r * truckTurn);
  for (Transform* t : {&tr, &truck})
    if (auto* b = t->gameObject().GetComponent<RigidBody>(); b && !b->isKinematic()) {
      b->setVelocity(Vec3(0.0f));
      b->setAngularVelocity(Vec3(0.0f));
    }
}

void Picture(GlRenderer& r, Scene& s, const Vec3& at, const Quat& rot, float fov,
             const std::string& file) {
  SceneObject* o = s.CreateObject("PictureCamera");
  auto* cam = o->AddComponent<Camera>();
  cam->depth = 50;
  cam->fieldOfView = fov;
  cam->nearClipPlane = 0.2f;
  cam->farClipPlane = 1500;
  o->transform().setPositionAndRotation(at, rot);
  s.StartPending();
  r.CaptureNextFrame(file);
  r.OnRender(s);
  if (!r.captureError().empty()) std::fprintf(stderr, "%s\n", r.captureError().c_str());
  s.Destroy(o);
  s.FlushDestroyed();
}

}  // namespace

int main(int argc, char** argv) {
  std::string pngDir;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
      pngDir = argv[++i];
    } else {
      std::fprintf(stderr, "usage: portal_sequence [--png DIR]\n");
      return 2;
    }
  }
  const qs::bench::ScratchSave save("portal_sequence");
  if (!save.ok()) return 1;
  RegisterGameScenes();
  Random::Seed(1);
  GameSceneLoader::LevelNumber = 4;
  SceneManager::LoadSceneNow(kLevelSceneName);
  FrameLoop::Tick(kFrame);
  auto all = SceneManager::active()->FindObjectsOfType<GameController>(true);
  GameController* gc = all.empty() ? nullptr : all.front();
  PortalCraneController* pc = gc ? gc->portalCraneScript.get() : nullptr;
  if (!pc || !gc->trailerController) {
    std::fprintf(stderr, "portal_sequence: level 4 did not build with its crane and trailer\n");
    return 1;
  }
  Scene& scene = gc->scene();

  std::unique_ptr<Window> window;
  std::unique_ptr<GlRenderer> renderer;
  if (!pngDir.empty()) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    window = std::make_unique<Window>();
    std::string error;
    if (!window->Open("portal sequence", kWidth, kHeight, &error)) {
      std::fprintf(stderr, "portal_sequence: %s\n", error.c_str());
      return 1;
    }
    renderer = std::make_unique<GlRenderer>(window.get());
    if (!renderer->Init(&error)) {
      std::fprintf(stderr, "portal_sequence: %s\n", error.c_str());
      return 1;
    }
    const VehicleSlot& v = gc->vehicles[kPortalCrane];
    for (auto [name, rig] : {std::pair{"outside", v.outCamera.get()}, {"cab", v.cabCamera.get()}})
      if (rig)
        Picture(*renderer, scene, rig->transform().position(), rig->transform().rotation(),
                rig->fieldOfView, pngDir + "/portal_" + name + ".png");
  }
  // Looking at the crane and the trailer place from the south-west, above the lane.
  const Vec3 place = gc->portalCraneDestination->transform().position();
  const Vec3 eye = place + Vec3(-34, 34, -58);
  Quat look;
  {
    SceneObject* o = scene.CreateObject("Aim");
    o->transform().setPosition(eye);
    o->transform().lookAt((place + pc->transform().position()) * 0.5f + Vec3(0, 14, 0));
    look = o->transform().rotation();
    scene.Destroy(o);
  }

  ParkTrailer(*gc);
  int frames = 0;
  while (!pc->rotateEnabled && frames < 60 * 10) FrameLoop::Tick(kFrame), ++frames;
  if (!pc->rotateEnabled) {
    std::fprintf(stderr, "portal_sequence: the countdown never ended\n");
    return 1;
  }
  std::map<std::string, double> seconds;
  std::string last;
  bool turnShot = false, lowerShot = false;
  const auto wall0 = std::chrono::steady_clock::now();
  int sequenceFrames = 0;
  while (gc->activeVehicle != kPortTruck && sequenceFrames < 60 * 120) {
    const std::string phase = PhaseName(*pc);
    seconds[phase] += kFrame;
    if (renderer && phase == "turn" && !turnShot)
      Picture(*renderer, scene, eye, look, 50, pngDir + "/portal_turn.png"), turnShot = true;
    if (renderer && phase == "lower" && !lowerShot && seconds[phase] > 2.0)
      Picture(*renderer, scene, eye, look, 50, pngDir + "/portal_lower.png"), lowerShot = true;
    FrameLoop::Tick(kFrame);
    ++sequenceFrames;
  }
  const double wallMs =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall0).count();
  if (gc->activeVehicle != kPortTruck) {
    std::fprintf(stderr, "portal_sequence: the crane never handed the truck back (at %s)\n",
                 PhaseName(*pc));
    return 1;
  }
  if (renderer) {
    for (int i = 0; i < 30; ++i) FrameLoop::Tick(kFrame);
    Picture(*renderer, scene, eye, look, 50, pngDir + "/portal_loaded.png");
  }
  for (const char* p : {"turn", "move", "lower"}) std::printf("%-6s %.2f s\n", p, seconds[p]);
  const double total = sequenceFrames * kFrame;
  std::printf("figure portal_sequence_game_time %.2f s\n", total);
  std::printf("figure portal_sequence_wall_per_game_second %.3f ms\n",
              total > 0 ? wallMs / total : 0.0);
  SceneManager::Unload();
  return 0;
}
