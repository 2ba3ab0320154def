/*
 * Opens the preferences store, applies a restore and then a reset if asked, and prints what the
 * store holds afterwards, so the listing shows the result of the change. A damaged file is only
 * reported and the run goes on, while a failed restore or save ends it with 1 before anything is
 * listed. main looks at SecurePrefs::openError() after the return, so a 0 from here can still
 * become 1.
 */
#include "app/prefs_tool.h"

#include <cstdio>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/scene.h"
#include "engine/services/build_settings.h"
#include "engine/services/secure_prefs.h"
#include "game/flow/stored_keys.h"
#include "game/menus/game_controller_start.h"

namespace qs {

int RunPrefsTool(bool reset, const std::string& restore) {
  SecurePrefs::Init(build::kPrefsPassword, build::kPrefsSalt);
  PrefsStore* store = SecurePrefs::store();
  const std::string where = SecurePrefs::storage()->Describe();
  if (!store->setAsideName().empty()) {
    std::fprintf(stderr, "quayside: the preferences file was damaged; kept as %s/%s\n",
                 where.c_str(), store->setAsideName().c_str());
  }
  if (!restore.empty()) {
    std::string error;
    if (!store->Restore(restore, &error)) {
      std::fprintf(stderr, "quayside: %s\n", error.c_str());
      SecurePrefs::Close();
      return 1;
    }
    std::printf("%s restored as the save in %s\n", restore.c_str(), where.c_str());
  }
  if (reset) {
    Scene scratch("prefs-tool");
    auto* menu = scratch.CreateObject("GameControllerStart")->AddComponent<GameControllerStart>();
    // InitPrefs runs with this key already 0 in the store, so keep the two calls in this order.
    SecurePrefs::SetInt(keys::kFirstRun, 0);
    menu->InitPrefs();
    // Flushed here so that success is printed only once the write has succeeded.
    if (!store->Flush()) {
      std::fprintf(stderr, "quayside: could not save the reset preferences in %s\n", where.c_str());
      return 1;
    }
    std::printf("preferences in %s reset to defaults\n", where.c_str());
  }
  if (store->values().empty()) std::printf("no stored preferences in %s\n", where.c_str());
  for (const auto& [key, value] : store->values()) {
    // Whatever is not an int is read as a string, and std::get throws on another type, so a new
    // kind of value needs its own branch.
    if (const int* i = std::get_if<int>(&value))
      std::printf("%-24s %d\n", key.c_str(), *i);
    else
      std::printf("%-24s \"%s\"\n", key.c_str(), std::get<std::string>(value).c_str());
  }
  const std::vector<std::string> aside = store->SetAsideFiles();
  if (!aside.empty()) {
    std::printf("set-aside saves in %s (quayside prefs restore FILE puts one back):\n",
                where.c_str());
    for (const std::string& name : aside) std::printf("  %s\n", name.c_str());
  }
  SecurePrefs::Close();
  return 0;
}

}  // namespace qs
