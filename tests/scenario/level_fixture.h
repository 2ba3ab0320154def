// Builds the level scene headless for a level and a seed, on a fresh store with the first-run
// defaults, and plays it frame by frame with scripted input fed through the platform input.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/frame_loop.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene_manager.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/input/scripted_input.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/game_controller.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"
#include "game/scenes/scenes.h"
#include "unit/temp_dir.h"

namespace qs::test {

// The sanitizer build runs the scene tests too, several times slower; loops over many levels
// or many retries take a spread of them there (the optimised build runs them all).
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif

class LevelFixture {
 public:
  LevelFixture() {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    GameSceneLoader::ResetForTests();
    Time::setTimeScale(1.0f);
    GameController::countdownTime = -5.0f;
    SecurePrefs::Close();
    SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir.path()));
    // A menu start writes the first-run defaults and takes the lives, as a player's first
    // launch does before a level.
    SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
    Scene menu(kMenuSceneName);
    menu.CreateObject("GameControllerStart")->AddComponent<GameControllerStart>()->InitPrefs();
    Input::UseBackend(&input);
    // Sound is mixed silently, as in a headless run, so what would be heard can be read. One
    // mix for the whole test process: the game's clips are made once and keep their buffers.
    if (AudioSystem::backend() != AudioBackend::Loopback) AudioSystem::Open(AudioBackend::Loopback);
    RegisterGameScenes();
  }
  ~LevelFixture() {
    SceneManager::ClearForTests();
    FrameLoop::ResetForTests();
    Input::UseBackend(nullptr);
    SecurePrefs::Close();
    GameSceneLoader::ResetForTests();
    Time::setTimeScale(1.0f);
  }

  // Loads the level scene and runs its first frame (the level is built in its start).
  GameController* Load(int level, uint64_t seed, int testVehicle = -1) {
    Random::Seed(seed);
    GameSceneLoader::LevelNumber = level;
    GameSceneLoader::testVehicle = testVehicle;
    SceneManager::LoadSceneNow(kLevelSceneName);
    Step(1);
    return controller();
  }
  GameController* controller() const {
    Scene* s = SceneManager::active();
    if (!s || s->name() != kLevelSceneName) return nullptr;
    auto all = s->FindObjectsOfType<GameController>(true);
    return all.empty() ? nullptr : all.front();
  }
  Scene& scene() const { return *SceneManager::active(); }

  void Step(int frames) {
    for (int i = 0; i < frames; ++i) FrameLoop::Tick(1.0 / 60);
  }
  // Runs frames until `done` holds (checked after each frame); false if it never did.
  bool runUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      FrameLoop::Tick(1.0 / 60);
      if (done()) return true;
    }
    return false;
  }
  // Input for the next frame, in the script's language ("keydown 27", "fingerdown 1 640 360").
  void Feed(const std::string& line) {
    std::string error;
    ASSERT_TRUE(input.AddFrame(line, &error)) << error;
  }

  TempDir dir;
  ScriptedInput input;
};

}  // namespace qs::test
