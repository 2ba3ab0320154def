// Process-wide frame services that are not time: the device language, the screen size, the
// data folder and quitting.
#pragma once

#include <string>

namespace qs {

class Application {
 public:
  // The device's language as a lower-case code ("de", "uk", "pt"), from the command line's
  // --lang, else LC_ALL, LC_MESSAGES, LANG; "en" when none says anything usable.
  static std::string systemLanguage();
  static void setLanguageOverride(const std::string& code);
  // Normalises a locale name ("uk_UA.UTF-8", "pt-BR", "de") to its language code; empty when the
  // text is not a locale name (C, POSIX, garbage).
  static std::string LanguageCode(const std::string& locale);

  static void Quit() { quit_ = true; }
  static bool quitRequested() { return quit_; }
  static void clearQuit() { quit_ = false; }

  static int screenWidth() { return width_; }
  static int screenHeight() { return height_; }
  static void setScreenSize(int w, int h) { width_ = w, height_ = h; }

  static const std::string& dataDir() { return dataDir_; }
  static void setDataDir(const std::string& d) { dataDir_ = d; }
  static bool headless() { return headless_; }
  static void setHeadless(bool h) { headless_ = h; }

 private:
  static inline bool quit_ = false;
  static inline int width_ = 1280, height_ = 720;
  static inline std::string dataDir_;
  static inline std::string langOverride_;
  static inline bool headless_ = false;
};

}  // namespace qs
