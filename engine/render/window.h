// The desktop window: an SDL2 window with a GL 3.3 core context (the GLES 3.0 subset only).
// It takes window events from the event pump and presents at the end of each frame.
#pragma once

#include <string>

#include "engine/core/frame_loop.h"
#include "engine/input/sdl_events.h"

struct SDL_Window;

namespace qs {

class Window : public EngineModule, public SdlEventListener {
 public:
  ~Window() override;
  // False with a one-line reason when no window can be opened (no display, no GL).
  bool Open(const std::string& title, int width, int height, std::string* error);
  void Close();
  void OnSdlEvent(const SDL_Event& e) override;
  void OnRender(Scene& scene) override;
  SDL_Window* sdlWindow() const { return window_; }

  // Whether the environment names a display SDL could open.
  static bool DisplayAvailable();

 private:
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
};

}  // namespace qs
