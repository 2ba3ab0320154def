#include "engine/render/window.h"

#include <SDL.h>
#include "engine/render/gl.h"

#include <cstdlib>

#include "engine/core/application.h"

namespace qs {

Window::~Window() { Close(); }

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool Window::Open(const std::string& title, int width, int height, std::string* error) {
  if (!DisplayAvailable()) {
    *error = "no display found";
    return false;
  }
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    *error = std::string("no display could be opened (") + SDL_GetError() + ")";
    return false;
  }
#ifdef __EMSCRIPTEN__
  // WebGL2 is GLES 3.0.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
  if (!window_) {
    *error = std::string("cannot open a window (") + SDL_GetError() + ")";
    SDL_Quit();
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    *error = std::string("cannot create a GL 3.3 context (") + SDL_GetError() + ")";
    Close();
    return false;
  }
  SDL_GL_SetSwapInterval(1);
  Application::setScreenSize(width, height);
  SdlEventPump::AddListener(this);
  FrameLoop::AddModule(this);
  return true;
}

void Window::Close() {
  FrameLoop::RemoveModule(this);
  SdlEventPump::RemoveListener(this);
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  if (window_ || context_) SDL_Quit();
  context_ = nullptr;
  window_ = nullptr;
}

void Window::OnSdlEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
    Application::setScreenSize(e.window.data1, e.window.data2);
}

void Window::OnRender(Scene&) {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  glViewport(0, 0, w, h);
  glClearColor(0.55f, 0.70f, 0.86f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SDL_GL_SwapWindow(window_);
}

}  // namespace qs
