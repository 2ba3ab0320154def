/*
 * Sets up and tears down what a bench tool needs before it can measure. The scratch save comes
 * first: its constructor points the preferences at a new folder and writes the defaults into it,
 * and its destructor undoes both. The other helpers keep no state and fill objects the caller
 * owns.
 */
#include "bench/bench_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "engine/core/scene.h"
#include "engine/render/renderer.h"
#include "engine/render/window.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "engine/services/storage.h"
#include "game/flow/display_texts.h"
#include "game/flow/game_scene_loader.h"
#include "game/menus/game_controller_start.h"

namespace qs::bench {

ScratchSave::ScratchSave(const char* tool) {
  // mkdtemp replaces the six X's in place, so the pattern becomes the real path. Only then is it
  // copied to dir_, which stays empty on failure and so tells ok() and the destructor that nothing
  // was opened.
  std::string pattern = std::string("/tmp/quayside-") + tool + "-XXXXXX";
  if (!mkdtemp(pattern.data())) {
    std::fprintf(stderr, "%s: no scratch folder for the stored values\n", tool);
    return;
  }
  dir_ = pattern;
  SecurePrefs::UseStorage(std::make_unique<FileStorage>(dir_));
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  // A throwaway scene, needed only to hold the component whose InitPrefs() writes into the store
  // opened just above.
  Scene menu(kMenuSceneName);
  menu.CreateObject("GameControllerStart")->AddComponent<GameControllerStart>()->InitPrefs();
}

ScratchSave::~ScratchSave() {
  if (dir_.empty()) return;
  SecurePrefs::Close();  // its last write goes in before the folder goes
  // The error_code overload reports a failed removal instead of throwing, which a destructor must
  // not do.
  std::error_code ec;
  std::filesystem::remove_all(dir_, ec);
}

bool LoadTexts(const char* tool, DisplayTexts& texts) {
  std::string error;
  if (texts.Load(AssetDir() + "/lang/texts.json", &error)) return true;
  std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
  return false;
}

int LanguageIndex(const char* tool, const DisplayTexts& texts, const std::string& code) {
  for (size_t i = 0; i < texts.languages().size(); ++i)
    if (texts.languages()[i] == code) return int(i);
  std::fprintf(stderr, "%s: no language %s in the texts table\n", tool, code.c_str());
  return -1;
}

bool OpenOffscreen(const char* tool, int width, int height, Window& window, GlRenderer& renderer) {
  // Has to come before the window opens, because SDL reads the variable when its video starts. The
  // final 0 leaves a value already set alone.
  setenv("SDL_VIDEODRIVER", "offscreen", 0);
  std::string error;
  // The renderer is tried only once the window is open, so the error printed is that of the first
  // step to fail.
  if (window.Open(tool, width, height, &error) && renderer.Init(&error)) return true;
  std::fprintf(stderr, "%s: %s\n", tool, error.c_str());
  return false;
}

}  // namespace qs::bench
