// Desktop entry point: parses the command line, takes the data folder, runs the frame loop.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include <SDL.h>

#include "app/cli.h"
#include "app/prefs_tool.h"
#include "engine/audio/audio_system.h"
#include "engine/core/application.h"
#include "engine/core/file_read.h"
#include "engine/core/file_write.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/input/sdl_input.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/ad_service.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "engine/ui/ui_input_module.h"
#include "game/autoplay/autoplay_levels.h"
#include "game/autoplay/autoplay_result.h"
#include "game/autoplay/autoplay_runner.h"
#include "game/flow/game_scene_loader.h"
#include "game/flow/render_quality_setup.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/sandbox_scene.h"
#include "game/scenes/sandbox_view.h"
#include "game/scenes/scenes.h"
#include "game/vehicles/common/machine_table.h"

namespace {

void OnSignal(int) {
  qs::Application::Quit();
}

// A replay script is text a person writes or a recording wrote: a few megabytes at the most.
constexpr size_t kMaxReplayBytes = size_t(16) << 20;

// Written beside the target and renamed over it, so a failed write leaves no half a script.
bool WriteTextFile(const std::string& path, const std::string& text, std::string* error) {
  return qs::WriteFileReplacing(path, text, error);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace qs;
  CommandLine cl;
  if (int code = ParseCommandLine(argc, argv, cl); code >= 0) return code;

  // A level the autoplay has no driver for is refused before anything is touched.
  std::optional<AutoplayLevel> testDriveRow;
  if (cl.autoplay && cl.testDrive >= 0) testDriveRow = TestDriveRow(cl.testDrive);
  const AutoplayLevel* autoplayRow = !cl.autoplay        ? nullptr
                                     : cl.testDrive >= 0 ? (testDriveRow ? &*testDriveRow : nullptr)
                                                         : FindAutoplayLevel(cl.level);
  if (cl.autoplay && !autoplayRow) {
    if (cl.testDrive >= 0)
      std::printf("the test drive of %s cannot be played by the autoplay yet\n",
                  std::string(MachineByIndex(cl.testDrive)->key).c_str());
    else
      std::printf("%s\n", NotPlayableMessage(cl.level).c_str());
    return kAutoplayExitNotPlayable;
  }

  std::string error;
  // The script is an argument like any other: a bad one is refused before anything is touched.
  ScriptedInput scriptedInput;
  if (!cl.replay.empty()) {
    std::string script;
    if (!ReadBoundedFile(cl.replay, kMaxReplayBytes, &script, &error) ||
        !scriptedInput.Load(script, &error)) {
      std::fprintf(stderr, "quayside: --replay %s: %s\n", cl.replay.c_str(), error.c_str());
      return 2;
    }
    if (cl.frames < 0) cl.frames = (long long)scriptedInput.pendingFrames();
  }

  const std::string dataDir = cl.dataDir.empty() ? DefaultDataDir() : cl.dataDir;
  if (!EnsureDir(dataDir, &error)) {
    std::fprintf(stderr, "quayside: %s\n", error.c_str());
    return 1;
  }
  auto storage = std::make_unique<FileStorage>(dataDir);
  if (!storage->Lock(&error)) {
    std::fprintf(stderr, "quayside: %s\n", error.c_str());
    return 1;
  }
  Application::setDataDir(dataDir);
  SecurePrefs::UseStorage(std::move(storage));

  if (cl.prefsTool) {
    const int toolCode = RunPrefsTool(cl.prefsReset, cl.prefsRestore);
    if (SecurePrefs::openError().empty()) return toolCode;
    std::fprintf(stderr, "quayside: %s\n", SecurePrefs::openError().c_str());
    return 1;
  }

  Log::Open(dataDir + "/quayside.log", cl.verbose);
  if (!cl.lang.empty()) Application::setLanguageOverride(cl.lang);
  Random::Seed(cl.seedGiven ? cl.seed : uint64_t(SDL_GetPerformanceCounter()));
  // The menu starts what was asked for once its own start is done, as its buttons would: level n,
  // or the test level (-1) with the machine to drive already in the cross-scene record.
  if (cl.testDrive >= 0) {
    GameSceneLoader::testVehicle = cl.testDrive;
    GameControllerStart::commandLineLevel = -1;
  } else {
    GameControllerStart::commandLineLevel = cl.level;
  }
  Application::setHeadless(cl.headless);
  // The autoplay proves a level within the limit a player has without the 120 s a loaded ad
  // adds, and no ad card comes between it and the level; QS_ADS_FAIL=0 lets ads load anyway.
  if (cl.autoplay) AdService::Get().settings.failLoads = true;

  Window window;
  std::unique_ptr<GlRenderer> renderer;
  NullRenderer nullRenderer;
  if (cl.headless) {
    FrameLoop::AddModule(&nullRenderer);
  } else {
    if (!window.Open("Quayside", cl.windowWidth, cl.windowHeight, cl.fullscreen, &error)) {
      std::fprintf(stderr, "quayside: %s; run with --headless to play without a window\n",
                   error.c_str());
      return 1;
    }
    renderer = std::make_unique<GlRenderer>(&window);
    if (!renderer->Init(&error)) {
      std::fprintf(stderr, "quayside: the renderer cannot start: %s\n", error.c_str());
      return 1;
    }
    SetUpRenderQuality(*renderer, cl.quality);
    renderer->SetFrameCap(60);  // a fast machine need not draw frames nobody sees
    FrameLoop::AddModule(renderer.get());
  }

  // Headless runs take scripted input (a replay's, the autoplay's, or none) and mix sound
  // silently, so that a run depends only on its seed and its input; a replay and the autoplay
  // take it with a window too.
  SdlInput sdlInput;
  if (cl.headless || !cl.replay.empty() || cl.autoplay)
    Input::UseBackend(&scriptedInput);
  else
    Input::UseBackend(&sdlInput);
  InputRecorder recorder;
  if (!cl.record.empty()) {
    Input::SetObserver(&recorder);
    recorder.Start();
  }
  AudioSystem::Open(cl.headless ? AudioBackend::Loopback : AudioBackend::Device);
  // Touches (and the mouse as the first touch) reach the widgets after the input has its frame.
  UiInputModule uiInput(
      [] { return Input::touches(); },
      [] { return Vec2(Application::screenWidth(), Application::screenHeight()); });
  FrameLoop::AddModule(&uiInput);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);
  RegisterGameScenes();
  RegisterSandboxScene();
  if (!cl.headless || !cl.replay.empty()) SetSandboxControlSource(SandboxManualControls);
  SceneManager::LoadSceneNow(cl.sandbox ? kSandboxSceneName : kMenuSceneName);
  // The autoplay looks at the level after every frame and queues the next frame's keys.
  std::unique_ptr<AutoplayRunner> autoplay;
  if (autoplayRow) {
    autoplay = std::make_unique<AutoplayRunner>(*autoplayRow, &scriptedInput);
    FrameLoop::AddModule(autoplay.get());
  }

  // Headless runs use a fixed frame time so that a run depends only on its seed and input.
  constexpr double kHeadlessFrame = 1.0 / 60.0;
  uint64_t last = SDL_GetPerformanceCounter();
  const double freq = double(SDL_GetPerformanceFrequency());
  // A screenshot run is timed like a headless one, so the same arguments give the same picture.
  const bool fixedTime = cl.headless || !cl.screenshot.empty() || !cl.replay.empty();
  for (long long frame = 0; cl.frames < 0 || frame < cl.frames; ++frame) {
    if (Application::quitRequested()) break;
    if (renderer && !cl.screenshot.empty() && frame + 1 == cl.frames)
      renderer->CaptureNextFrame(cl.screenshot);
    double dt = kHeadlessFrame;
    if (!fixedTime) {
      const uint64_t now = SDL_GetPerformanceCounter();
      dt = double(now - last) / freq;
      last = now;
    }
    FrameLoop::Tick(dt);
  }
  int code = 0;
  if (renderer && !cl.screenshot.empty()) {
    if (!renderer->captured()) {
      std::fprintf(stderr, "quayside: no frame was drawn, so no screenshot was written\n");
      code = 1;
    } else if (!renderer->captureError().empty()) {
      std::fprintf(stderr, "quayside: %s\n", renderer->captureError().c_str());
      code = 1;
    }
  }
  if (!cl.record.empty()) {
    recorder.Stop();
    Input::SetObserver(nullptr);
    if (!WriteTextFile(cl.record, recorder.Text(), &error)) {
      std::fprintf(stderr, "quayside: --record %s: %s\n", cl.record.c_str(), error.c_str());
      code = 1;
    }
  }
  FrameLoop::Shutdown();
  if (autoplay) FrameLoop::RemoveModule(autoplay.get());
  FrameLoop::RemoveModule(&uiInput);
  Input::UseBackend(nullptr);
  if (renderer) FrameLoop::RemoveModule(renderer.get());
  FrameLoop::RemoveModule(&nullRenderer);
  renderer.reset();
  window.Close();
  SecurePrefs::Close();
  // An unreadable save stopped the run before it could seem to have lost the player's progress.
  if (!SecurePrefs::openError().empty()) {
    std::fprintf(stderr, "quayside: %s\n", SecurePrefs::openError().c_str());
    code = 1;
  }
  Log::Debug("exit");
  Log::Close();
  // The result is the run's last line; a run cut short (by --frames or a signal) is unfinished.
  if (autoplay) {
    const AutoplayResult result = autoplay->result();
    std::printf("%s\n", FormatResultLine(result).c_str());
    std::fflush(stdout);
    if (code == 0) code = ExitCodeFor(result.outcome);
  }
  return code;
}
