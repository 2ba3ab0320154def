// The desktop window: an SDL2 window with a GL 3.3 core context (the GLES 3.0 subset only).
// Under SDL_VIDEODRIVER=offscreen the same code gets an EGL context without a display, which
// is how tests, benchmarks and screenshots run. Events come from the one event pump (the
// window never polls): resizes update the screen size, F11 toggles fullscreen.
#pragma once

#include <string>

#include "engine/input/sdl_events.h"

struct SDL_Window;

namespace qs {

class Window : public SdlEventListener {
 public:
  ~Window() override;
  // False with a one-line reason when no window can be opened (no display, no GL).
  bool Open(const std::string& title, int width, int height, bool fullscreen, std::string* error);
  bool Open(const std::string& title, int width, int height, std::string* error) {
    return Open(title, width, height, false, error);
  }
  void Close();
  bool isOpen() const { return window_ != nullptr; }
  void OnSdlEvent(const SDL_Event& e) override;
  // Size in pixels of what GL draws into (may differ from the window size on high-DPI).
  void DrawableSize(int* width, int* height) const;
  void Present();
  void SetFullscreen(bool on);
  // Waits for the display's refresh at each present (on by default).
  void SetVsync(bool on);
  bool fullscreen() const { return fullscreen_; }
  SDL_Window* sdlWindow() const { return window_; }

  // Whether the environment names a display SDL could open.
  static bool DisplayAvailable();

 private:
  void syncScreenSize();
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool fullscreen_ = false;
};

}  // namespace qs
