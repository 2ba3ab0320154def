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
#include "engine/services/ad_service.h"
#include "engine/services/build_settings.h"
#include "engine/services/idb_storage.h"
#include "engine/services/secure_prefs.h"
#include "engine/ui/text/text_engine.h"
#include "engine/ui/ui_input_module.h"
#include "engine/ui/ui_rect.h"
#include "game/autoplay/autoplay_levels.h"
#include "game/autoplay/key_writer.h"
#include "game/autoplay/machine_driver.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/render_quality_setup.h"
#include "game/flow/stored_keys.h"
#include "game/flow/stored_values.h"
#include "game/input/uni_input.h"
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
                       [] {
                         return Vec2(Application::screenWidth(), Application::screenHeight());
                       });
double gLast = 0;
std::string gStartScene;
int gAskedLevel = 0;  // ?level=N of the page's address, 0 for none
bool gStarted = false;
enum class CjkFont { kAbsent, kFetching, kHere, kFailed };
CjkFont gCjkFont = CjkFont::kAbsent;

// Drawing-buffer pixels per CSS pixel: the device's ratio, but at most 2. A phone at 3 would
// draw 2.25 times the pixels of 2 for a difference few eyes see at arm's length. The page may
// lower the cap further (qs_set_draw_scale), down to kMinDrawScale, for a device too slow for it.
constexpr double kMaxDrawScale = 2.0;
constexpr double kMinDrawScale = 0.5;
double gDrawScaleCap = kMaxDrawScale;
double DrawScale() {
  return std::min(emscripten_get_device_pixel_ratio(), gDrawScaleCap);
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
  // clang-format off
  EM_ASM({ Module.qsLanguage && Module.qsLanguage($0); }, told);
  // clang-format on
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

// ---- The autoplay as advice ----------------------------------------------------------------
// The browser test plays a level by touch alone, through the on-screen controls. What a player
// would press comes from the level's own autoplay driver, run after every frame on the level as
// it stands; its keys are never applied. The page reads them (qs_autoplay_advice) and presses
// the thumbs and buttons that give them, so everything the machine does comes through touch.
// Off unless the page asks for it (qs_autoplay_advice_on).
class AutoplayAdvice : public EngineModule {
 public:
  void OnEndFrame() override {
    phase_ = "none";
    status_.clear();
    GameController* gc = Controller();
    if (gc != gc_) Restart(gc);
    if (!gc) return;
    time_ = gc->timeElapsed;
    if (gc->cameraFollowerRunning) {
      keys_.ReleaseAll();
      phase_ = "flyover";
    } else if (Time::timeScale() != 1.0f || !row_) {
      keys_.ReleaseAll();
      phase_ = row_ ? "stopped" : "no driver";
    } else if (MachineDriver* driver = StepDriver(*gc)) {
      driver->Drive(*gc, Time::deltaTime(), keys_);
      phase_ = "drive";
      status_ = driver->status();
    } else {
      phase_ = "board";
    }
    keys_.TakeFrame();  // advice only: the events go nowhere
    wanted_.clear();
    for (int k = 0; k < int(DriveKey::kSkip); ++k)
      if (keys_.held(DriveKey(k))) wanted_ += "WSADZXQECVT"[k];
  }

  // {"phase":..,"status":..,"keys":"WD","time":s,"step":n} of the last frame.
  std::string Json() const {
    std::string status;
    for (char c : status_)
      if (c != '"' && c != '\\') status += c;
    // The ramps the keys and thumbs drive, W S A D Z X Q E.
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "\",\"keys\":\"%s\",\"time\":%.3f,\"step\":%d,\"ramps\":[%.2f,%.2f,%.2f,%.2f,"
                  "%.2f,%.2f,%.2f,%.2f]}",
                  wanted_.c_str(), double(time_), step_, double(UniInput::wScale),
                  double(UniInput::sScale), double(UniInput::aScale), double(UniInput::dScale),
                  double(UniInput::zScale), double(UniInput::xScale), double(UniInput::qScale),
                  double(UniInput::eScale));
    return "{\"phase\":\"" + phase_ + "\",\"status\":\"" + status + buf;
  }

 private:
  static GameController* Controller() {
    Scene* s = SceneManager::active();
    if (!s || s->name() != kLevelSceneName) return nullptr;
    auto all = s->FindObjectsOfType<GameController>(true);
    return all.empty() ? nullptr : all.front();
  }
  void Restart(GameController* gc) {
    gc_ = gc;
    row_ = gc ? FindAutoplayLevel(GameSceneLoader::LevelNumber) : nullptr;
    driver_.reset();
    step_ = 0;
    keys_.ReleaseAll();
  }
  // As the autoplay run does: the step's driver once its machine is in use, else C to board.
  MachineDriver* StepDriver(GameController& gc) {
    if (driver_ && driver_->done() && step_ < row_->stepCount() - 1) driver_.reset(), ++step_;
    if (driver_) return driver_.get();
    const AutoplayStep& step = row_->steps[size_t(step_)];
    keys_.ReleaseAll();
    if (gc.activeVehicle != step.machine) {
      keys_.Tap(DriveKey::kC);
      return nullptr;
    }
    driver_ = MakeDriver(*row_, step);
    return driver_.get();
  }

  GameController* gc_ = nullptr;
  const AutoplayLevel* row_ = nullptr;
  std::unique_ptr<MachineDriver> driver_;
  int step_ = 0;
  KeyWriter keys_;
  std::string phase_ = "none", status_, wanted_;
  float time_ = 0.0f;
};
AutoplayAdvice gAdvice;
bool gAdviceOn = false;

void Fail(const std::string& why) {
  Log::Error(why);
  // clang-format off
  EM_ASM({ Module.qsFailed && Module.qsFailed(UTF8ToString($0)); }, why.c_str());
  // clang-format on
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
  // The page hands SDL a touch only once it is free, after the frame being drawn; the touch's
  // own time is the DOM event's, noted here before SDL sees it (SdlInput::fingerDownLag).
  // clang-format off
  EM_ASM({
    Module.qsTouchLag = new Map();
    const note = e => {
      const lag = Math.max(0, performance.now() - e.timeStamp);
      for (const t of e.changedTouches) {
        const q = Module.qsTouchLag.get(t.identifier) || [];
        if (q.length < 64) q.push(lag);
        Module.qsTouchLag.set(t.identifier, q);
      }
    };
    window.addEventListener('touchstart', note, {capture: true, passive: true});
  });
  // clang-format on
  gInput.fingerDownLag = [](int64_t finger) {
    const double ms = EM_ASM_DOUBLE(
        {
          const q = Module.qsTouchLag && Module.qsTouchLag.get($0);
          return q && q.length ? q.shift() : 0;
        },
        double(finger));
    return float(ms / 1000.0);
  };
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
  // clang-format off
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
  // clang-format on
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
extern "C" EMSCRIPTEN_KEEPALIVE int qs_idb_syncs() {
  return qs::IdbStorage::syncsDone();
}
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

// For the page's tests: the level's autoplay, run as advice from the next frame on (see
// AutoplayAdvice), and what it would press now, as JSON.
extern "C" EMSCRIPTEN_KEEPALIVE void qs_autoplay_advice_on() {
  if (gAdviceOn) return;
  gAdviceOn = true;
  qs::FrameLoop::AddModule(&gAdvice);
}
extern "C" EMSCRIPTEN_KEEPALIVE const char* qs_autoplay_advice() {
  static std::string out;
  out = gAdvice.Json();
  return out.c_str();
}

// For the page: at most this many drawing-buffer pixels per CSS pixel (0.5 to 2; the device's
// own ratio stays the upper bound), from the next frame on.
extern "C" EMSCRIPTEN_KEEPALIVE void qs_set_draw_scale(double scale) {
  if (!(scale >= kMinDrawScale)) scale = kMinDrawScale;
  gDrawScaleCap = std::min(scale, kMaxDrawScale);
}
// For the page: the picture quality, "low", "medium", "high" or "auto", as the settings would
// store it; anything else is refused (0).
extern "C" EMSCRIPTEN_KEEPALIVE int qs_set_quality(const char* tier) {
  const std::string asked = tier ? tier : "";
  if (!gRenderer || !qs::ParseQualityChoice(asked)) return 0;
  qs::SetUpRenderQuality(*gRenderer, asked);
  return 1;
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
