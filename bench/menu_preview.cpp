// Developer tool: pictures of the menu scene's screens, drawn by the real renderer off-screen,
// reached by tapping the real buttons as a player would, for people to look at. One PNG per
// language, screen size and state:
//   DIR/menu_<lang>_<width>x<height>_<state>.png
// The store is a fresh one in a temporary folder with five levels finished and 2000 points, so
// the grid shows both looks and the showroom offers an upgrade. It also prints how long the
// menu scene takes to build and start (the first frame), as a figure line.
//   menu_preview --png DIR [--lang en,ru,th,ja]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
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
#include "game/flow/game_scene_loader.h"
#include "game/scenes/scenes.h"

namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{844, 390}, {1280, 720}, {1920, 1080}};
constexpr double kFrame = 1.0 / 60.0;

void Tick(int frames) {
  for (int i = 0; i < frames; ++i) qs::FrameLoop::Tick(kFrame);
}

// A tap at the centre of the named widget of the active scene, on a screen of this size.
bool Tap(const std::string& name, const qs::Vec2& screen) {
  qs::Scene* s = qs::SceneManager::active();
  qs::SceneObject* o = s ? s->Find(name) : nullptr;
  qs::UiRect* r = o ? o->GetComponent<qs::UiRect>() : nullptr;
  if (!r) {
    std::fprintf(stderr, "menu_preview: no widget %s on screen\n", name.c_str());
    return false;
  }
  qs::UiCanvas::SetScreen(screen);
  qs::Vec2 lo, hi;
  r->ScreenRect(&lo, &hi);
  const qs::Vec2 at = (lo + hi) * 0.5f;
  qs::UiEventSystem& ui = qs::UiEventSystem::Of(*s);
  ui.Process({qs::Touch{0, at, {0, 0}, qs::TouchPhase::Began}}, screen);
  ui.Process({qs::Touch{0, at, {0, 0}, qs::TouchPhase::Ended}}, screen);
  ui.Process({}, screen);
  Tick(1);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  std::vector<std::string> langs = {"en", "ru", "th", "ja"};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
      langs.clear();
      std::stringstream ss(argv[++i]);
      for (std::string l; std::getline(ss, l, ',');) langs.push_back(l);
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: menu_preview --png DIR [--lang en,ru,th,ja]\n");
    return 2;
  }
  std::string error;
  qs::Window window;
  qs::GlRenderer renderer(&window);
  if (!qs::bench::OpenOffscreen("menu_preview", 1280, 720, window, renderer)) return 1;
  std::string tmpl = (std::filesystem::temp_directory_path() / "menu-preview-XXXXXX").string();
  const std::string data = mkdtemp(tmpl.data());
  qs::SecurePrefs::UseStorage(std::make_unique<qs::FileStorage>(data));
  qs::RegisterGameScenes();

  // The states, each reached from the main screen by the taps listed.
  struct State {
    const char* name;
    std::vector<const char*> taps;
  };
  const State states[] = {
      {"main", {}},
      {"play_or_test", {"StartButton"}},
      {"levels", {"StartButton", "PlayButton"}},
      {"levels_page3", {"StartButton", "PlayButton", "LevelsNextButton", "LevelsNextButton"}},
      {"locked", {"StartButton", "PlayButton", "LevelButton9"}},
      {"test_drive", {"StartButton", "TestButton"}},
      {"settings", {"SettingsButton"}},
      {"language", {"SettingsButton", "LanguageDropdown"}},
      {"reset", {"SettingsButton", "ResetDefaultsButton"}},
      {"controls_touch", {"SettingsButton", "ControlsTab", "TouchButton"}},
      {"controls_keys", {"SettingsButton", "ControlsTab", "KeyboardButton", "KeyT"}},
      {"upgrade", {"UpgradeButton"}},
      {"upgrade_reachstacker", {"UpgradeButton", "PreviousVehicleButton"}},
      {"help1", {"HelpButton"}},
      {"help2", {"HelpButton", "HelpNextButton"}},
      {"help3", {"HelpButton", "HelpNextButton", "HelpNextButton"}},
      {"help4", {"HelpButton", "HelpNextButton", "HelpNextButton", "HelpNextButton"}},
      {"help5",
       {"HelpButton", "HelpNextButton", "HelpNextButton", "HelpNextButton", "HelpNextButton"}},
      {"services", {"AchievementsButton"}},
  };

  int written = 0;
  for (const std::string& code : langs) {
    qs::Application::setLanguageOverride(code);
    for (const Size& z : kSizes) {
      const qs::Vec2 screen(float(z.w), float(z.h));
      for (const State& st : states) {
        qs::SecurePrefs::SetInt("FirstRun", 1);
        qs::SecurePrefs::SetInt("Language", 0);
        qs::SecurePrefs::SetInt("IstSceneLevelFinished", 5);
        qs::SecurePrefs::SetInt("EarnedXP", 2000);
        qs::SecurePrefs::SetInt("Targeting", 1);
        qs::GameSceneLoader::connectedToServices = false;
        const auto t0 = std::chrono::steady_clock::now();
        qs::SceneManager::LoadSceneNow(qs::kMenuSceneName);
        qs::Application::setScreenSize(z.w, z.h);
        qs::UiCanvas::SetScreen(screen);
        Tick(1);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0)
                .count();
        if (written == 0) std::printf("figure menu_build_and_first_frame %.1f ms\n", ms);
        Tick(2);
        for (const char* t : st.taps)
          if (!Tap(t, screen)) return 1;
        Tick(3);  // the texts fit themselves to what was written
        qs::RenderTarget target(z.w, z.h);
        if (!target.complete(&error)) {
          std::fprintf(stderr, "menu_preview: %s\n", error.c_str());
          return 1;
        }
        qs::Scene& scene = *qs::SceneManager::active();
        renderer.Render(scene, &target);
        Tick(2);
        renderer.Render(scene, &target);
        const std::string path = dir + "/menu_" + code + "_" + std::to_string(z.w) + "x" +
                                 std::to_string(z.h) + "_" + st.name + ".png";
        if (!qs::WritePng(target.Read(), path, &error)) {
          std::fprintf(stderr, "menu_preview: %s\n", error.c_str());
          return 1;
        }
        ++written;
      }
    }
  }
  qs::SceneManager::Unload();
  qs::SecurePrefs::Close();
  std::filesystem::remove_all(data);
  std::printf("%d pictures in %s\n", written, dir.c_str());
  return 0;
}
