// Developer tool: pictures of the game's own ad cards and of the damage panel, drawn by the real
// renderer off-screen over a yard, for people to look at. The cards run on the real ad service
// (loads, shows and their clocks), so what is pictured is what a player would see at that
// second. One PNG per card style, screen size and state:
//   DIR/ads_<style>_<state>_<width>x<height>.png
// with the states interstitial (just opened, counting down), interstitial_closable (after 3 s),
// rewarded (2 s in) and rewarded_paid (after 10 s); and
//   DIR/damage_{repair,watch}_<width>x<height>.png
// for the damage panel with and without the coins to pay.
//   ads_preview --png DIR [--lang en]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench/bench_support.h"
#include "engine/core/frame_loop.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/render/render_target.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/ad_service.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/flow/display_texts.h"
#include "game/hud/ad_cards.h"
#include "game/hud/level_panels.h"
#include "game/scenes/render_yard.h"

namespace {

struct Size {
  int w, h;
};
constexpr Size kSizes[] = {{1280, 720}, {844, 390}};
constexpr int kBackdropContainers = 1500;
constexpr double kFrame = 1.0 / 60.0;
constexpr const char* kUnit = "5a1e0c3d7f92b604";

void Tick(int frames) {
  for (int i = 0; i < frames; ++i) qs::FrameLoop::Tick(kFrame);
}

}  // namespace

int main(int argc, char** argv) {
  std::string dir, code = "en";
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--png") == 0 && i + 1 < argc) {
      dir = argv[++i];
    } else if (std::strcmp(argv[i], "--lang") == 0 && i + 1 < argc) {
      code = argv[++i];
    } else {
      dir.clear();
      break;
    }
  }
  if (dir.empty()) {
    std::fprintf(stderr, "usage: ads_preview --png DIR [--lang en]\n");
    return 2;
  }
  qs::DisplayTexts texts;
  if (!qs::bench::LoadTexts("ads_preview", texts)) return 1;
  const int lang = qs::bench::LanguageIndex("ads_preview", texts, code);
  if (lang < 0) return 1;
  std::string error;
  auto t = [&](const char* key) {
    const std::string* s = texts.Get(key, lang);
    return s ? *s : std::string(key);
  };
  qs::Window window;
  qs::GlRenderer renderer(&window);
  if (!qs::bench::OpenOffscreen("ads_preview", kSizes[0].w, kSizes[0].h, window, renderer))
    return 1;

  qs::AdCards* cards = nullptr;
  qs::LevelPanels panels;
  qs::SceneManager::Register("ads_preview", [&](qs::Scene& scene) {
    qs::UiText::SetDefaultLanguage(code);
    qs::BuildRenderYard(scene, {kBackdropContainers, 7});
    qs::SceneObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<qs::UiCanvas>();
    canvas->AddComponent<qs::UiRect>();
    panels = qs::BuildLevelPanels(scene, canvas, texts, lang);
    cards = qs::BuildAdCards(scene, texts, lang);
  });
  qs::SceneManager::LoadSceneNow("ads_preview");
  qs::Scene& scene = *qs::SceneManager::active();
  qs::Time::setTimeScale(1);

  qs::AdService& ads = qs::AdService::Get();
  ads.SetSdkKey(std::string(qs::AdService::kSdkKeyLength, 'p'));
  ads.Initialize();
  ads.settings.loadDelay = 0;
  Tick(2);

  int written = 0;
  auto shoot = [&](const std::string& name) -> bool {
    for (const Size& z : kSizes) {
      qs::RenderTarget target(z.w, z.h);
      if (!target.complete(&error)) {
        std::fprintf(stderr, "ads_preview: %s\n", error.c_str());
        return false;
      }
      renderer.Render(scene, &target);
      const std::string path =
          dir + "/" + name + "_" + std::to_string(z.w) + "x" + std::to_string(z.h) + ".png";
      if (!qs::WritePng(target.Read(), path, &error)) {
        std::fprintf(stderr, "ads_preview: %s\n", error.c_str());
        return false;
      }
      std::printf("%s\n", path.c_str());
      ++written;
    }
    return true;
  };
  // Opens an ad of the format: load, show, the frame the picture is taken, the card.
  auto open = [&](qs::AdFormat format) {
    if (format == qs::AdFormat::Rewarded) {
      ads.LoadRewardedAd(kUnit);
      Tick(2);
      ads.ShowRewardedAd(kUnit);
    } else {
      ads.LoadInterstitial(kUnit);
      Tick(2);
      ads.ShowInterstitial(kUnit);
    }
    Tick(1);  // the card asks for its picture
    qs::RenderTarget grab(kSizes[0].w, kSizes[0].h);
    renderer.Render(scene, &grab);  // the picture is taken from this frame
    Tick(2);                        // the card opens and its texts fit themselves
  };

  for (int style : {0, 1}) {
    ads.settings.style = style;
    const std::string name = "ads_" + std::to_string(style);
    open(qs::AdFormat::Interstitial);
    Tick(30);
    if (!shoot(name + "_interstitial")) return 1;
    Tick(160);
    if (!shoot(name + "_interstitial_closable")) return 1;
    ads.Close();
    Tick(2);
    open(qs::AdFormat::Rewarded);
    Tick(110);
    if (!shoot(name + "_rewarded")) return 1;
    Tick(500);
    if (!shoot(name + "_rewarded_paid")) return 1;
    ads.Close();
    Tick(2);
  }
  if (cards && cards->cardShowing()) {
    std::fprintf(stderr, "ads_preview: the card stayed open after its ad was closed\n");
    return 1;
  }

  // The damage panel, as the level controller fills it.
  panels.repairPanelObj->SetActive(true);
  panels.vehicleRepairText->text = "Straddle Carrier";
  panels.damagedText->text = t("damagedInfoName");
  panels.lifeTextObj->SetActive(true);
  panels.lifeText->text = t("lifeName") + "\n0 %";
  for (bool coins : {true, false}) {
    panels.repairCoinsText->text = coins ? "250" : "40";
    panels.repairWatchText->text = coins ? t("repairName") : t("watchName");
    Tick(2);
    if (!shoot(std::string("damage_") + (coins ? "repair" : "watch"))) return 1;
  }
  qs::SceneManager::Unload();
  std::printf("%d pictures\n", written);
  return 0;
}
