// The reachstacker at work, for looking at: level 25 built, the machine stood in the lane beside
// an outer reach line three high, its boom raised and run out over the box on the third tier,
// lowered onto it through the keys, the box gripped and lifted clear of the stack. Writes
// reach_lift_side.png (from the lane, beside the machine), reach_lift_outside.png and
// reach_lift_cab.png (the machine's own two cameras) into DIR.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "bench/bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/rigid_body.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/input/uni_input.h"
#include "game/levels/yard_data.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/reachstacker/reachstacker_controller.h"

namespace {

using namespace qs;

ScriptedInput gInput;

void Step(int frames) {
  for (int i = 0; i < frames; ++i) FrameLoop::Tick(1.0 / 60);
}
void Feed(const std::string& line) {
  std::string error;
  if (!gInput.AddFrame(line, &error)) std::fprintf(stderr, "%s\n", error.c_str());
}
// Holds a key until `done` (at most maxFrames), lets go and lets its ramp run out.
void HoldUntil(int key, const std::function<bool()>& done, int maxFrames = 900) {
  Feed("keydown " + std::to_string(key));
  Step(1);
  for (int i = 0; i < maxFrames && !done(); ++i) Step(1);
  Feed("keyup " + std::to_string(key));
  Step(46);
}

// Stands the machine at `yaw` with its spawn pivot over `spot`.
void StandWithPivotOver(ReachstackerController* rs, const Vec3& spot, float yaw, float ground) {
  Transform& t = rs->transform();
  const Vec3 local = t.inverseTransformPoint(rs->coupling.spawnPivot->transform().position());
  const Quat r = QuatFromEuler(0, yaw, 0);
  Vec3 to = spot - r * Vec3(local.x, 0, local.z);
  to.y = ground;
  t.setPositionAndRotation(to, r);
  if (RigidBody* b = rs->RSRigidbody.get(); b && !b->isKinematic()) {
    b->setVelocity(Vec3(0.0f));
    b->setAngularVelocity(Vec3(0.0f));
  }
  Step(2);
}

bool Shoot(GlRenderer& r, Scene& s, const Vec3& at, const Quat& rot, float fov,
           const std::string& file) {
  SceneObject* o = s.CreateObject("PictureCamera");
  auto* cam = o->AddComponent<Camera>();
  cam->depth = 50;
  cam->fieldOfView = fov;
  cam->nearClipPlane = 0.2f;
  cam->farClipPlane = 1200;
  o->transform().setPositionAndRotation(at, rot);
  s.StartPending();
  r.CaptureNextFrame(file);
  r.OnRender(s);
  const bool ok = r.captureError().empty();
  if (!ok) std::fprintf(stderr, "%s\n", r.captureError().c_str());
  s.Destroy(o);
  s.FlushDestroyed();
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  for (int i = 1; i < argc; ++i)
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) dir = argv[++i];
  if (dir.empty()) {
    std::fprintf(stderr, "usage: reachstacker_lift_preview --png DIR\n");
    return 2;
  }
  const qs::bench::ScratchSave save("reachstacker_lift_preview");
  if (!save.ok()) return 1;
  RegisterGameScenes();
  Input::UseBackend(&gInput);
  Random::Seed(3);
  GameSceneLoader::LevelNumber = 25;
  SceneManager::LoadSceneNow(kLevelSceneName);
  Step(1);
  auto all = SceneManager::active()->FindObjectsOfType<GameController>(true);
  GameController* gc = all.empty() ? nullptr : all.front();
  ReachstackerController* rs = gc ? gc->reachScript.get() : nullptr;
  if (!rs || !gc->yard) {
    std::fprintf(stderr, "reachstacker_lift_preview: level 25 did not build\n");
    return 1;
  }
  for (const char* e : {"fingerdown 1 640 360", "fingerup 1 640 360", "fingerdown 1 640 360",
                        "fingerup 1 640 360"}) {
    Feed(e);
    Step(1);
  }
  for (int i = 0; i < 600 && !rs->controlEnabled; ++i) Step(1);
  UniInput::targeting = false;
  const float ground = gc->yard->groundY;

  // A box on the third tier of an outer line, and the side its lane is on.
  const std::pair<const char*, const char*> lines[] = {{"container12_1", "container12_2"},
                                                       {"container12_4", "container12_3"},
                                                       {"container13_1", "container13_2"},
                                                       {"container13_4", "container13_3"}};
  SceneObject* box = nullptr;
  float yaw = 0;
  for (auto [outer, inner] : lines) {
    const float x = gc->yard->corners.at(outer).position.x;
    const float side = x - gc->yard->corners.at(inner).position.x;
    for (ConfigurableJoint* j : rs->scene().FindObjectsOfType<ConfigurableJoint>()) {
      const Vec3 p = j->transform().position();
      if (!box && std::fabs(p.x - x) < 0.3f && std::fabs(p.y - (ground + 1.295f + 5.24f)) < 0.2f) {
        box = &j->gameObject();
        yaw = side < 0 ? 90.0f : 270.0f;
      }
    }
  }
  if (!box) {
    std::fprintf(stderr, "reachstacker_lift_preview: no outer line three high\n");
    return 1;
  }
  const Vec3 at = box->transform().position();
  auto pivotY = [&] { return rs->coupling.spawnPivot->transform().position().y; };
  HoldUntil(UniInput::keycodeZ, [&] { return pivotY() > at.y + 2.0f; });
  HoldUntil(UniInput::keycodeQ, [&] { return rs->TelescopeOut() > 2.0f; });
  const Vec3 fwd = QuatFromEuler(0, yaw, 0) * kForward;
  auto drift = [&] {
    const Transform& t = rs->transform();
    const Vec3 tip = t.inverseTransformPoint(rs->RSSpreaderTrans->transform().position()) -
                     t.inverseTransformPoint(rs->RSMainBoomTrans->transform().position());
    return tip.y / tip.z;
  };
  StandWithPivotOver(rs, at - fwd * ((pivotY() - at.y) * drift()), yaw, ground);
  HoldUntil(UniInput::keycodeX, [&] { return pivotY() - at.y < 0.6f; });
  StandWithPivotOver(rs, at - fwd * ((pivotY() - at.y) * drift()), yaw, ground);
  HoldUntil(
      UniInput::keycodeX, [&] { return rs->coupling.colliderEntered; }, 600);
  Feed("keydown " + std::to_string(UniInput::keycodeT));
  Step(1);
  Feed("keyup " + std::to_string(UniInput::keycodeT));
  Step(1);
  if (!rs->coupling.containerConnected) {
    std::fprintf(stderr, "reachstacker_lift_preview: the box was not gripped\n");
    return 1;
  }
  HoldUntil(UniInput::keycodeZ, [&] { return pivotY() > at.y + 1.2f; });
  // The box gripped is a copy re-seated under the spreader; the one found is gone.
  box = rs->coupling.CarriedContainer();

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Window window;
  std::string error;
  if (!window.Open("reachstacker", 1280, 720, &error)) {
    std::fprintf(stderr, "reachstacker_lift_preview: %s\n", error.c_str());
    return 1;
  }
  GlRenderer renderer(&window);
  if (!renderer.Init(&error)) {
    std::fprintf(stderr, "reachstacker_lift_preview: %s\n", error.c_str());
    return 1;
  }
  Scene& s = rs->scene();
  const Vec3 root = rs->transform().position();
  const Vec3 right = QuatFromEuler(0, yaw, 0) * kRight;
  // From the lane, off the machine's left side and a little behind: machine, boom, box and the
  // row beyond in one view.
  const Vec3 eye = root - right * 16.0f - fwd * 6.0f + Vec3(0, 6.0f, 0);
  const Vec3 look = (root + at) * 0.5f + Vec3(0, 2.0f, 0);
  bool ok =
      Shoot(renderer, s, eye, LookRotation(look - eye, kUp), 55, dir + "/reach_lift_side.png");
  const VehicleSlot& v = gc->vehicles[size_t(kReachstacker)];
  for (const auto& [name, cam] :
       {std::pair{"outside", v.outCamera.get()}, std::pair{"cab", v.cabCamera.get()}})
    if (cam)
      ok = Shoot(renderer, s, cam->transform().position(), cam->transform().rotation(),
                 cam->fieldOfView, dir + "/reach_lift_" + name + ".png") &&
           ok;
  std::printf("box lifted to %.2f m over the ground, boom at %.1f degrees, telescope out %.2f m\n",
              double(box->transform().position().y - ground), double(rs->LuffAngle()),
              double(rs->TelescopeOut()));
  SceneManager::Unload();
  Input::UseBackend(nullptr);
  return ok ? 0 : 1;
}
