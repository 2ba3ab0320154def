// What the bench tools share: a fresh save of their own (removed when they end, so repeated runs
// leave nothing in /tmp), the texts table, and an off-screen window with its renderer. Each
// prints its own failure, prefixed with the tool's name, and returns false.
#pragma once

#include <string>

namespace qs {
class DisplayTexts;
class GlRenderer;
class Window;
}  // namespace qs

namespace qs::bench {

// The preferences store on a new scratch folder, filled with the defaults a first start of the
// menu writes, as on a fresh install. Check ok() before use; the store is closed and the folder
// removed when it goes.
class ScratchSave {
 public:
  explicit ScratchSave(const char* tool);
  ~ScratchSave();
  ScratchSave(const ScratchSave&) = delete;
  ScratchSave& operator=(const ScratchSave&) = delete;
  bool ok() const { return !dir_.empty(); }
  const std::string& dir() const { return dir_; }

 private:
  std::string dir_;
};

bool LoadTexts(const char* tool, DisplayTexts& texts);
// The table's index of a language code, or -1 (said on stderr).
int LanguageIndex(const char* tool, const DisplayTexts& texts, const std::string& code);
// SDL's off-screen driver unless the caller's environment names another.
bool OpenOffscreen(const char* tool, int width, int height, Window& window, GlRenderer& renderer);

}  // namespace qs::bench
