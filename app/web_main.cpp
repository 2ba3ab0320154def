// Browser entry point. The page (app/web/index.html) loads this; the browser owns the loop, so
// start-up is a chain of callbacks: IndexedDB loaded -> store opened -> fonts the language needs
// fetched -> scene loaded -> one frame per animation frame.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/ui/ui_input_module.h"
#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_rect.h"
#include "engine/services/ad_service.h"
#include "engine/services/build_settings.h"
#include "engine/services/idb_storage.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/render_quality_setup.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/sandbox_scene.h"
#include "game/scenes/sandbox_view.h"
#include "game/scenes/scenes.h"

namespace {

using namespace qs;

constexpr const char* kDataDir = "/data";
Window gWindow;
std::unique_ptr<GlRenderer> gRenderer;
SdlInput gInput;
UiInputModule gUiInput([] { return Input::touches(); },
                       [] { return Vec2(Application::screenWidth(), Application::screenHeight()); });
double gLast = 0;
std::string gStartScene;
int gAskedLevel = 0;  // ?level=N of the page's address, 0 for none
bool gStarted = false;
enum class CjkFont { kAbsent, kFetching, kHere, kFailed };
CjkFont gCjkFont = CjkFont::kAbsent;

// Drawing-buffer pixels per CSS pixel: the device's ratio, but at most 2. A phone at 3 would
// draw 2.25 times the pixels of 2 for a difference few eyes see at arm's length.
constexpr double kMaxDrawScale = 2.0;
double DrawScale() {
  return std::min(emscripten_get_device_pixel_ratio(), kMaxDrawScale);
}

// Keeps the drawing buffer at the canvas's CSS size times the draw scale, so the picture is
// sharp on phones and follows rotation.
void FitCanvas() {
  double cssW = 0, cssH = 0;
  emscripten_get_element_css_size("#canvas", &cssW, &cssH);
  const double dpr = DrawScale();
  const int w = int(std::lround(cssW * dpr)), h = int(std::lround(cssH * dpr));
  if (w <= 0 || h <= 0) return;
  if (w != Application::screenWidth() || h != Application::screenHeight()) {
    emscripten_set_canvas_element_size("#canvas", w, h);
    Application::setScreenSize(w, h);
  }
}

EM_BOOL OnResize(int, const EmscriptenUiEvent*, void*) {
  FitCanvas();
  return EM_FALSE;
}

// The page keeps the language the game uses, to speak it (and fetch the fonts it needs) before
// the next start's game has loaded.
void TellPageTheLanguage() {
  static int told = -1;
  if (GameSceneLoader::selectedLanguage == told) return;
  told = GameSceneLoader::selectedLanguage;
  EM_ASM({ Module.qsLanguage && Module.qsLanguage($0); }, told);
}

void FetchCjkFontWhenNeeded();

void Frame() {
  TellPageTheLanguage();
  FetchCjkFontWhenNeeded();
  const double now = emscripten_get_now() / 1000.0;
  const double dt = gLast == 0 ? 1.0 / 60 : now - gLast;
  gLast = now;
  FitCanvas();
  FrameLoop::Tick(dt);
  EM_ASM({ Module.qsFrames = (Module.qsFrames || 0) + 1; });
  // Each scene's first drawn frame, for the page's timings (a level's first frame budget).
  static const Scene* drawn = nullptr;
  if (const Scene* s = SceneManager::active(); s && s != drawn) {
    drawn = s;
    EM_ASM({ console.log('Quayside: scene ' + UTF8ToString($0) + ' drawn'); }, s->name().c_str());
  }
}

void Fail(const std::string& why) {
  Log::Error(why);
  EM_ASM({ Module.qsFailed && Module.qsFailed(UTF8ToString($0)); }, why.c_str());
}

void StartScene() {
  gStarted = true;
  RegisterGameScenes();
  RegisterSandboxScene();
  SetSandboxControlSource(SandboxManualControls);
  std::string error;
  if (!gWindow.Open("Quayside", Application::screenWidth(), Application::screenHeight(), false,
                    &error)) {
    Fail("no WebGL2: " + error);
    return;
  }
  gRenderer = std::make_unique<GlRenderer>(&gWindow);
  if (!gRenderer->Init(&error)) {
    Fail("the renderer cannot start: " + error);
    return;
  }
  // The browser paces the frames itself; the tier is chosen from the same frame times.
  SetUpRenderQuality(*gRenderer, "");
  FrameLoop::AddModule(gRenderer.get());
  Input::UseBackend(&gInput);
  // The page resumes the audio context on the first touch; until then the mix is silent.
  AudioSystem::Open(AudioBackend::Device);
  FrameLoop::AddModule(&gUiInput);
  // A level asked for in the address starts from the menu, as its level button would (the
  // menu's own start reads the stored values first), and only if the player has unlocked it:
  // an address is no way round the level grid's locks.
  if (gAskedLevel > 0 && gAskedLevel <= StoredInt(keys::kLevelFinished) + 1)
    GameControllerStart::commandLineLevel = gAskedLevel;
  if (!SceneManager::LoadSceneNow(gStartScene)) SceneManager::LoadSceneNow(kMenuSceneName);
  emscripten_set_main_loop(Frame, 0, false);
}

// Chinese, Korean and Japanese need the large CJK font, and so does the proving ground, which
// shows every language. A start that needs it waits for it (the page began fetching it
// alongside the wasm, so it is most likely here already); a later need (the language changed in
// the settings, the proving ground entered from the menu) fetches it then, and the texts take
// it up from the next frame.
bool IsCjk(int language) {
  return language == 6 || language == 7 || language == 9;
}

void FetchCjkFont() {
  gCjkFont = CjkFont::kFetching;
  EM_ASM({
    Module.qsFetchCjkFont()
        .then(buf => {
          FS.writeFile('/fonts/wqy-microhei.ttc', new Uint8Array(buf));
          Module._qs_cjk_font_done(1);
        })
        .catch(e => {
          console.warn('wqy-microhei.ttc: ' + e);
          Module._qs_cjk_font_done(0);
        });
  });
}

void FetchCjkFontWhenNeeded() {
  if (gCjkFont != CjkFont::kAbsent) return;
  Scene* s = SceneManager::active();
  if (IsCjk(GameSceneLoader::selectedLanguage) || (s && s->name() == "sandbox")) FetchCjkFont();
}

void OnStorageReady(bool) {
  SecurePrefs::UseStorage(std::make_unique<IdbStorage>(kDataDir));
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  GameSceneLoader::SelectSystemLanguage();
  if (gStartScene == "sandbox" || IsCjk(GameSceneLoader::selectedLanguage))
    FetchCjkFont();
  else
    StartScene();
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void qs_cjk_font_done(int ok) {
  using namespace qs;
  gCjkFont = ok ? CjkFont::kHere : CjkFont::kFailed;
  if (!ok)
    Log::Error("the CJK font could not be fetched; Chinese, Korean and Japanese will miss glyphs");
  TextEngine::Get().RetryMissingFonts();
  if (!gStarted) StartScene();
}

// For the page: whether a level is being played (not paused, not behind its end panel), while
// which the screen is kept on.
extern "C" EMSCRIPTEN_KEEPALIVE int qs_level_running() {
  qs::Scene* s = qs::SceneManager::active();
  return s && s->name() == qs::kLevelSceneName && qs::Time::timeScale() == 1.0f ? 1 : 0;
}
// For the page: it is being hidden; a level being played pauses, as with the pause button.
extern "C" EMSCRIPTEN_KEEPALIVE void qs_pause() {
  if (!qs_level_running()) return;
  auto all = qs::SceneManager::active()->FindObjectsOfType<qs::GameController>(true);
  if (!all.empty() && all.front()->pausePanel && !all.front()->pausePanel->activeSelf())
    all.front()->OnPauseClick();
}

// For the page and its tests: read a stored value.
extern "C" EMSCRIPTEN_KEEPALIVE int qs_pref_int(const char* key) {
  return qs::SecurePrefs::GetInt(key);
}
extern "C" EMSCRIPTEN_KEEPALIVE int qs_idb_syncs() { return qs::IdbStorage::syncsDone(); }
// For the page: write what is pending and save the folder to IndexedDB now (the page is being
// hidden or closed).
extern "C" EMSCRIPTEN_KEEPALIVE void qs_flush() {
  qs::SecurePrefs::Flush();
  qs::IdbStorage::SyncNow();
}

// For the page's tests: the proving ground's readouts, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE const char* qs_sandbox_state() {
  static std::string out;
  const qs::SandboxViewState& s = qs::SandboxViewStateNow();
  char buf[256];
  std::snprintf(buf, sizeof buf,
                "{\"speedKmh\":%.3f,\"cameraOrbit\":%.3f,\"resets\":%d,\"shadows\":%s,"
                "\"cameraMode\":%d,\"gasHeld\":%s,\"touches\":%d}",
                s.speedKmh, s.cameraOrbit, s.resets, s.shadows ? "true" : "false", s.cameraMode,
                s.gasHeld ? "true" : "false", qs::Input::touchCount());
  out = buf;
  return out.c_str();
}

// The centre of a named widget in CSS pixels of the page (origin top-left), or -1s.
// For the page's tests: 0 no ad card up, 1 one is up, 2 it can be closed now.
extern "C" EMSCRIPTEN_KEEPALIVE int qs_ad_card() {
  const qs::AdService& ads = qs::AdService::Get();
  if (!ads.onScreen()) return 0;
  return ads.CanClose() ? 2 : 1;
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* qs_widget_center(const char* name) {
  static std::string out = "[-1,-1]";
  out = "[-1,-1]";
  qs::Scene* scene = qs::SceneManager::active();
  qs::SceneObject* o = scene ? scene->Find(name) : nullptr;
  qs::UiRect* r = o ? o->GetComponent<qs::UiRect>() : nullptr;
  if (!r) return out.c_str();
  qs::Vec2 lo, hi;
  r->ScreenRect(&lo, &hi);
  const double dpr = DrawScale();
  const double x = (lo.x + hi.x) * 0.5 / dpr;
  const double y = (qs::Application::screenHeight() - (lo.y + hi.y) * 0.5) / dpr;
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%.1f,%.1f]", x, y);
  out = buf;
  return out.c_str();
}

int main(int argc, char** argv) {
  using namespace qs;
  Log::SetVerbose(true);  // stderr is the browser console
  Application::setDataDir(kDataDir);
  // The page passes the browser's language and the ?scene= of its address as arguments.
  Application::setLanguageOverride(argc > 1 ? argv[1] : "en");
  gStartScene = argc > 2 && *argv[2] ? argv[2] : kMenuSceneName;
  if (argc > 3 && *argv[3] && gStartScene == kMenuSceneName) {
    char* end = nullptr;
    const long level = std::strtol(argv[3], &end, 10);
    if (end && *end == '\0' && level >= 1 && level <= kLevelCount) gAskedLevel = int(level);
  }
  Random::Seed(uint64_t(emscripten_get_now() * 1000));
  FitCanvas();
  emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, false, OnResize);
  IdbStorage::Mount(kDataDir, OnStorageReady);
  return 0;
}
