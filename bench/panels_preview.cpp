// Developer tool: pictures of the level scene's panels and HUD, drawn by the real renderer
// off-screen over a yard, filled with the values the level controller would write, for people
// to look at. One PNG per language, screen size and state:
//   DIR/panels_<lang>_<width>x<height>_<state>.png
// with the states hud, hud_placing (a box hanging square over its place, gripped), pause,
// level_end, time_out (with coins to pay), time_out_watch (without), game_over, damage (with coins)
// and damage_watch (without).
//   panels_preview --png DIR [--lang en,th,ja,ru,de]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_controller.h"
#include "game/hud/alert_visibility_changer.h"
#include "game/hud/attach_button_color_changer.h"
#include "game/hud/level_panels.h"
#include "game/hud/placement_gauge.h"
#include "game/hud/scroll_text_controller.h"
#include "game/scenes/render_yard.h"

namespace {

// Width and height of one picture in pixels.
struct Size {
  int w, h;
};
// Every state is drawn at each of these sizes. The first entry also sizes the off-screen window,
// so the list must not be empty.
constexpr Size kSizes[] = {{1280, 720}, {844, 390}};
constexpr int kBackdropContainers = 1500;
constexpr double kFrame = 1.0 / 60.0;

// What the level controller would have written for level 5, finished in 1:40 with a 0.25 m,
// 0.5 degree placement (time 405, level 500, distance 75, angle 75 points).
void FillAsController(const qs::LevelPanels& p, const qs::DisplayTexts& texts, int lang) {
  // A key with no text in this language comes back as the key itself, so a gap in the translations
  // shows up in the picture as a raw name.
  auto t = [&](const char* key) {
    const std::string* s = texts.Get(key, lang);
    return s ? *s : std::string(key);
  };
  const std::string pts = " " + t("pointName");
  p.pausePanelLevelText->text = "5";
  p.pausePanelTimeText->text = t("timeName") + ": 01:15";
  p.levelEndPanelLevelText->text = "5";
  p.levelTimeText->text = t("timeName") + ": 01:40";
  p.distanceText->text = t("distanceName") + ": 0.25 m";
  p.angleText->text = t("angleName") + ": 0.5 \xC2\xB0";
  p.timePointText->text = "405" + pts;
  p.levelPointText->text = "500" + pts;
  p.distancePointText->text = "75" + pts;
  p.anglePointText->text = "75" + pts;
  // The sum of the four point lines above: 405 + 500 + 75 + 75 = 1055. Change them together.
  p.totalXpText->text = "+1055" + pts;
  p.watchText->text = t("levelEndSkipWatchName");
  p.containerLeftText->text = "1/3 " + t("containerName");
  p.lifeText->text = t("lifeName") + "\n64 %";
  p.vehicleRepairText->text = "Straddle Carrier";
  p.damagedText->text = t("damagedInfoName");
  p.repairCoinsText->text = "250";
  p.repairWatchText->text = t("repairName");
  p.countdownText->text = "2";
}

// Advances the game by a fixed 1/60 s per frame whatever the real time taken, so 60 frames are one
// simulated second.
void Tick(int frames) {
  for (int i = 0; i < frames; ++i) qs::FrameLoop::Tick(kFrame);
}

// Does nothing for an empty reference.
void Show(const qs::Ref<qs::SceneObject>& o, bool on) {
  if (o) o->SetActive(on);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir;
  std::vector<std::string> langs = {"en", "th", "ja", "ru", "de"};
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
      langs.clear();
      std::stringstream ss(argv[++i]);
      for (std::string l; std::getline(ss, l, ',');) langs.push_back(l);
    } else {
      // An unknown argument, or an option without its value, drops any directory already read.
      // Stopping here keeps a later --png from setting it again, so the usage text is printed and
      // the exit code is 2.
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: panels_preview --png DIR [--lang en,th,ja,ru,de]\n");
    return 2;
  }
  qs::DisplayTexts texts;
  if (!qs::bench::LoadTexts("panels_preview", texts)) return 1;
  // Declared before the renderer, which is given its address, so that it is destroyed after it.
  qs::Window window;
  qs::GlRenderer renderer(&window);
  if (!qs::bench::OpenOffscreen("panels_preview", kSizes[0].w, kSizes[0].h, window, renderer))
    return 1;
  std::string error;

  // With the default five languages, nine states and two sizes this ends at 90.
  int written = 0;
  for (const std::string& code : langs) {
    const int lang = qs::bench::LanguageIndex("panels_preview", texts, code);
    if (lang < 0) return 1;
    // Filled by the scene builder below, so its references are usable only after LoadSceneNow has
    // run. The builder captures this and the other locals of the pass by reference, so it must not
    // run after the pass ends.
    qs::LevelPanels panels;
    // Names the scene, one per language, and also begins the picture's file name.
    const std::string name = "panels_" + code;
    qs::SceneManager::Register(name, [&](qs::Scene& scene) {
      qs::UiText::SetDefaultLanguage(code);
      qs::BuildRenderYard(scene, {kBackdropContainers, 7});
      qs::SceneObject* canvas = scene.CreateObject("Canvas");
      canvas->AddComponent<qs::UiCanvas>();
      canvas->AddComponent<qs::UiRect>();
      panels = qs::BuildLevelPanels(scene, canvas, texts, lang);
    });
    qs::SceneManager::LoadSceneNow(name);
    qs::Scene& scene = *qs::SceneManager::active();
    const qs::LevelPanels& p = panels;
    auto t = [&](const char* key) {
      const std::string* s = texts.Get(key, lang);
      return s ? *s : std::string(key);
    };
    qs::Time::setTimeScale(1);
    FillAsController(p, texts, lang);
    qs::GameController::vehicleSpeed = 23;
    // The needle turns linearly from 47.57 degrees at 0 to -107.26 at 80. For 23 it is 23 / -80 *
    // 154.83 + 47.57, about 3.06 degrees. The 23 must match the vehicleSpeed set above.
    p.speedometerNeedleTransform->setLocalEulerAngles({0, 0, 23 / -80.0f * 154.83f + 47.57f});
    // The HUD in play: the banner fully open, an alert, the crane's countdown.
    const std::string* banner = texts.Get("waitLoadingName", lang);
    const std::string* alert = texts.Get("allowedName", lang);
    p.scrollTextScript->ShowAlert(banner ? *banner : "", 10);
    p.alertTextScript->ShowAlert(alert ? *alert : "", 10, false);
    Show(p.countdownObj, true);
    Show(p.openSprButtonObj, true);
    Show(p.naviObj, true);
    bool placing = false;
    // The gauge's source reads the flag by reference, so changing placing in the state loop is
    // enough to switch between the small and the large gap.
    p.placementGauge->source = [&placing] {
      return qs::PlacementGaugeReading{
          placing ? qs::PlacementGap{0.4f, 1.8f} : qs::PlacementGap{6.3f, 12.4f}, 5.0f};
    };
    Tick(60);

    struct State {
      const char* name;
      // Null for the two HUD states, which open no panel. Several states share one panel and
      // differ only in what the loop below writes, chosen from the state's name.
      const qs::Ref<qs::SceneObject>* panel;
    } states[] = {{"hud", nullptr},
                  {"hud_placing", nullptr},
                  {"pause", &p.pausePanel},
                  {"level_end", &p.levelEndPanel},
                  {"time_out", &p.levelEndPanel},
                  {"time_out_watch", &p.levelEndPanel},
                  {"game_over", &p.gameOverPanelObj},
                  {"damage", &p.repairPanelObj},
                  {"damage_watch", &p.repairPanelObj}};
    for (const State& s : states) {
      const std::string state = s.name;
      // A prefix test, true for both time_out and time_out_watch. The watch test looks anywhere in
      // the name, so it also matches damage_watch.
      const bool timeout = state.rfind("time_out", 0) == 0,
                 watch = state.find("watch") != std::string::npos;
      // Set on every pass, even when the level end panel stays hidden, so that what a time_out
      // state switched on does not carry over.
      Show(p.levelCompletedObj, !timeout);
      Show(p.nextLevelButtonObj, !timeout);
      Show(p.coinsObj, !timeout);
      Show(p.timeoutObj, timeout);
      Show(p.watchButtonEndObj, timeout);
      Show(p.watchTextObj, timeout);
      if (timeout) {
        for (const qs::Ref<qs::UiText>* points :
             {&p.timePointText, &p.levelPointText, &p.distancePointText, &p.anglePointText})
          (*points)->text = "0 " + t("pointName");
        p.totalXpText->text = "";
        // FillAsController never writes this text, so both time_out states must set it themselves.
        p.levelEndWatchText->text = watch ? t("watchName") : "-100";
      }
      if (state.rfind("damage", 0) == 0) {
        p.repairCoinsText->text = watch ? "40" : "250";
        p.repairWatchText->text = watch ? t("watchName") : t("repairName");
      }
      // Set before the ticks below, so that the gauge can pick up the new reading before the
      // picture is drawn.
      placing = state == "hud_placing";
      if (placing)
        p.attachButtonScript->Attached();
      else
        p.attachButtonScript->Deattached();
      p.openSprButtonText->text = placing ? "< Close" : "< Open";
      p.naviImage->color = placing ? qs::Vec4(1, 0, 0.3f, 1) : qs::Vec4(0, 1, 0.3f, 1);
      if (s.panel) Show(*s.panel, true);
      // The repair panel does not count as modal: in the damage states the alert stays visible
      // while the countdown is hidden. Pause, level end, time out and game over hide both.
      const bool modal = s.panel && state.rfind("damage", 0) != 0;
      Show(p.countdownObj, !s.panel);
      Show(p.alertTextObj, !modal);
      Tick(2);  // the texts fit themselves to what was written
      // No frame is ticked between the sizes, so they show the same moment of the same state.
      for (const Size& z : kSizes) {
        qs::RenderTarget target(z.w, z.h);
        if (!target.complete(&error)) {
          std::fprintf(stderr, "panels_preview: %s\n", error.c_str());
          return 1;
        }
        renderer.Render(scene, &target);
        // For example DIR/panels_en_844x390_pause.png.
        const std::string path = dir + "/" + name + "_" + std::to_string(z.w) + "x" +
                                 std::to_string(z.h) + "_" + s.name + ".png";
        if (!qs::WritePng(target.Read(), path, &error)) {
          std::fprintf(stderr, "panels_preview: %s\n", error.c_str());
          return 1;
        }
        std::printf("%s\n", path.c_str());
        ++written;
      }
      // Closes the panel and then rewrites the texts that the time_out and damage states replaced,
      // so the next state starts from the same HUD and values.
      if (s.panel) Show(*s.panel, false);
      FillAsController(p, texts, lang);
    }
  }
  // The scene manager is static, so the last scene is taken down here, while the window, renderer
  // and texts it was used with still exist.
  qs::SceneManager::Unload();
  std::printf("%d pictures\n", written);
  return 0;
}
