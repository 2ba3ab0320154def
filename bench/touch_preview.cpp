// Developer tool, not a benchmark: pictures of the on-screen controls over the level scene, as a
// phone in landscape shows them, for people to look at. The test level is built with the touch
// scheme on; each machine in turn is handed control and seen from its outside camera:
//   DIR/touch_<machine>_<width>x<height>.png
// then the straddle carrier with both thumbs held (steering right, pedal up), the combined
// four-way thumb, the transparent option, and the turn-your-phone screen of a phone held
// upright:
//   DIR/touch_held_*.png, touch_four_way_*.png, touch_transparent_*.png, touch_portrait_*.png
//   touch_preview --png DIR [--lang en]       (SDL_VIDEODRIVER=offscreen draws without a display)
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
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/image.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_event_system.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/hud/follow_camera_transformer.h"
#include "game/hud/thumb_control.h"
#include "game/hud/touch_camera.h"
#include "game/hud/touch_controls.h"
#include "game/input/uni_input.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/common/machine_table.h"

namespace {

using namespace qs;

struct Size {
  int w, h;
};
// A phone of 844 x 390 CSS pixels at device pixel ratios 2 and 3.
constexpr Size kSizes[] = {{1688, 780}, {2532, 1170}};
constexpr Size kPortrait{780, 1688};
constexpr double kFrame = 1.0 / 60.0;

// Frames with no input events; the input's frame rule still runs, so a lifted finger is gone.
void Tick(int frames) {
  for (int i = 0; i < frames; ++i) {
    Input::BeginFrame();
    Input::EndEvents();
    FrameLoop::Tick(kFrame);
  }
}

template <class T>
T* Find(Scene& s) {
  auto all = s.FindObjectsOfType<T>(true);
  return all.empty() ? nullptr : all.front();
}

// Hands machine i control as the end of the fly-over does, the HUD put back for it.
void HandTo(GameController* gc, int i) {
  gc->activeVehicle = i;
  if (FollowCameraTransformer* f = gc->cameraFollower.get()) {
    f->activeVehicle = i;
    f->Skip();
    gc->showExtraAds = false;  // no ad card over the pictures
  } else {
    gc->ChangeActiveVehicle();
  }
  Tick(40);  // the engine starts, the cameras settle
}

bool Shoot(GlRenderer& r, Scene& scene, const Size& z, const std::string& path) {
  std::string error;
  RenderTarget target(z.w, z.h);
  if (!target.complete(&error)) {
    std::fprintf(stderr, "touch_preview: %s\n", error.c_str());
    return false;
  }
  UiCanvas::SetScreen({float(z.w), float(z.h)});
  r.Render(scene, &target);
  if (!WritePng(target.Read(), path, &error)) {
    std::fprintf(stderr, "touch_preview: %s\n", error.c_str());
    return false;
  }
  std::printf("%s\n", path.c_str());
  return true;
}

InputEvent Finger(InputEventType type, int64_t id, Vec2 at) {
  InputEvent e;
  e.type = type;
  e.finger = id;
  e.pos = at;
  return e;
}

// A frame with these finger events, routed to the UI as the platform's module does.
void FingerFrame(Scene& scene, const std::vector<InputEvent>& events) {
  Input::BeginFrame();
  for (const InputEvent& e : events) Input::Apply(e);
  Input::EndEvents();
  UiEventSystem::Of(scene).Process(Input::touches(), UiCanvas::screen());
  FrameLoop::Tick(kFrame);
}

Vec2 CentreOf(const Ref<SceneObject>& o) {
  return o->GetComponent<UiRect>()->Resolve().corner(0.5f, 0.5f);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, lang = "en";
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
      dir = argv[++i];
    } else if (!std::strcmp(argv[i], "--lang") && i + 1 < argc) {
      lang = argv[++i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: touch_preview --png DIR [--lang en]\n");
    return 2;
  }
  const qs::bench::ScratchSave save("touch_preview");
  if (!save.ok()) return 1;
  DisplayTexts texts;
  std::string error;
  if (!texts.Load(AssetDir() + "/lang/texts.json", &error)) {
    std::fprintf(stderr, "touch_preview: %s\n", error.c_str());
    return 1;
  }
  GameSceneLoader::selectedLanguage = 0;
  for (size_t i = 0; i < texts.languages().size(); ++i)
    if (texts.languages()[i] == lang) GameSceneLoader::selectedLanguage = int(i);
  UiText::SetDefaultLanguage(lang);

  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  Window window;
  if (!window.Open("touch preview", kSizes[0].w, kSizes[0].h, &error)) {
    std::fprintf(stderr, "touch_preview: %s\n", error.c_str());
    return 1;
  }
  GlRenderer renderer(&window);
  if (!renderer.Init(&error)) {
    std::fprintf(stderr, "touch_preview: %s\n", error.c_str());
    return 1;
  }
  RegisterGameScenes();
  Random::Seed(1);
  GameSceneLoader::LevelNumber = -1;  // the test level: every machine in the yard
  GameSceneLoader::testVehicle = kStraddle;
  SceneManager::LoadSceneNow(kLevelSceneName);
  Tick(1);
  Scene& scene = *SceneManager::active();
  GameController* gc = Find<GameController>(scene);
  TouchControls* tc = Find<TouchControls>(scene);
  if (!gc || !tc) {
    std::fprintf(stderr, "touch_preview: the level scene has no controller or touch controls\n");
    return 1;
  }
  UniInput::targeting = true;
  // The test level shows an interstitial as soon as one loads: not over these pictures.
  gc->testLevelAdsShownTime = 1.0f;

  int written = 0;
  auto all = [&](const std::string& name) {
    for (const Size& z : kSizes) {
      if (!Shoot(renderer, scene, z,
                 dir + "/touch_" + name + "_" + std::to_string(z.w) + "x" + std::to_string(z.h) +
                     ".png"))
        return false;
      ++written;
    }
    return true;
  };
  for (const MachineInfo& m : kMachines) {
    HandTo(gc, m.index);
    if (!all(std::string(m.key))) return 1;
  }

  // Both thumbs held at the phone's size: steering 50 units right, the pedal 30 up.
  HandTo(gc, kStraddle);
  UiCanvas::SetScreen({float(kSizes[1].w), float(kSizes[1].h)});
  Tick(1);
  const float s = UiCanvas::InDrawOrder(scene).front()->ScaleFor(UiCanvas::screen());
  const Vec2 steer = CentreOf(tc->adThumb2WayObj), pedal = CentreOf(tc->wsThumbObj);
  using T = InputEventType;
  {
    const UiEventSystem::Hit hit = UiEventSystem::Of(scene).Raycast(steer);
    std::printf("steer at %.0f %.0f hits %s\n", steer.x, steer.y,
                hit.graphic ? hit.graphic->gameObject().name.c_str() : "nothing");
  }
  FingerFrame(scene, {Finger(T::FingerDown, 1, steer), Finger(T::FingerDown, 2, pedal)});
  FingerFrame(scene, {Finger(T::FingerMove, 1, steer + Vec2(50, 6) * s),
                      Finger(T::FingerMove, 2, pedal + Vec2(4, 30) * s)});
  std::printf("held: D target %.2f, W target %.2f, cameras blocked %d\n", UniInput::dScaleTarget,
              UniInput::wScaleTarget, gc->TouchCameraDisabled);
  if (!all("held")) return 1;
  FingerFrame(scene, {Finger(T::FingerUp, 1, steer), Finger(T::FingerUp, 2, pedal)});
  Tick(2);

  // A drag over the yard (clear of every control) orbits each machine's outside view alike:
  // 10 frames of 10 pixels to the right.
  for (const MachineInfo& m : kMachines) {
    HandTo(gc, m.index);
    TouchCamera* orbit = nullptr;
    for (TouchCamera* c : scene.FindObjectsOfType<TouchCamera>(true))
      if (c->vehicleIndex == m.index) orbit = c;
    if (!orbit) continue;
    const float before = orbit->transform().localEulerAngles().y;
    Vec2 at{kSizes[1].w * 0.5f, kSizes[1].h * 0.55f};
    FingerFrame(scene, {Finger(T::FingerDown, 3, at)});
    for (int i = 0; i < 10; ++i) {
      at.x += 10;
      FingerFrame(scene, {Finger(T::FingerMove, 3, at)});
    }
    FingerFrame(scene, {Finger(T::FingerUp, 3, at)});
    Tick(1);
    float turned = orbit->transform().localEulerAngles().y - before;
    if (turned > 180) turned -= 360;
    if (turned < -180) turned += 360;
    std::printf("orbit %s: a 100-pixel drag right turned the view %.2f degrees (b %.1f)\n",
                std::string(m.key).c_str(), turned, orbit->b);
  }

  GameSceneLoader::combineGas = true;
  HandTo(gc, kReachstacker);
  if (!all("four_way")) return 1;
  GameSceneLoader::combineGas = false;

  tc->ApplyTransparent();
  HandTo(gc, kRtgCrane);
  if (!all("transparent")) return 1;

  UiCanvas::SetScreen({float(kPortrait.w), float(kPortrait.h)});
  Time::setTimeScale(1);
  Tick(2);
  if (!Shoot(renderer, scene, kPortrait,
             dir + "/touch_portrait_" + std::to_string(kPortrait.w) + "x" +
                 std::to_string(kPortrait.h) + ".png"))
    return 1;
  ++written;

  SceneManager::Unload();
  std::printf("%d pictures\n", written);
  return 0;
}
