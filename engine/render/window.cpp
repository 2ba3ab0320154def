/*
 * Opens the SDL window and its GL context, and reports the size GL draws into to Application.
 * Nothing else has an effect until Open succeeds: Present, SetVsync and SetFullscreen test window_
 * first. Close undoes Open and also cleans up after an Open that fails halfway, so a later Open
 * starts from a null window_.
 */
#include "engine/render/window.h"

#ifdef __EMSCRIPTEN__
#include <emscripten/html5.h>
#endif

#include <SDL.h>
#include "engine/render/gl.h"

#include <cstdlib>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace qs {

Window::~Window() {
  Close();
}

bool Window::DisplayAvailable() {
#ifdef __EMSCRIPTEN__
  return true;  // the page's canvas
#endif
  // A named driver settles the question before the display variables, so an offscreen run passes
  // with no display. A variable set to an empty string counts as unset.
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  if (driver && *driver) return true;
  const char* x = std::getenv("DISPLAY");
  const char* w = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (w && *w);
}

bool Window::Open(const std::string& title, int width, int height, bool fullscreen,
                  std::string* error) {
  // Opening again would overwrite window_ and context_ and lose the only pointers to the first
  // pair.
  if (window_) {
    *error = "the window is already open";
    return false;
  }
  if (width <= 0 || height <= 0) {
    *error = "window size must be positive";
    return false;
  }
  if (!DisplayAvailable()) {
    *error = "no display found";
    return false;
  }
  // Close does not shut SDL's video down, so a reopen finds it initialised and skips this.
  if (SDL_WasInit(SDL_INIT_VIDEO) != SDL_INIT_VIDEO &&
      SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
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
  // SDL reads the GL attributes while it creates the window and the context, so all of them are
  // set before both.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // SDL's video and our own hold on the GL library stay until the process ends, so the driver
  // stays loaded after the window closes: reopening is cheap, and the driver's own leftovers
  // are not reported as leaks from an unloaded module by the sanitizer runs.
  static bool glLibraryHeld = false;
  // A failure is not fatal here: the flag stays false and the next Open tries again.
  if (!glLibraryHeld && SDL_GL_LoadLibrary(nullptr) == 0) glLibraryHeld = true;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  window_ = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                             height, flags);
  if (!window_) {
    *error = std::string("cannot open a window (") + SDL_GetError() + ")";
    return false;
  }
  context_ = SDL_GL_CreateContext(window_);
  if (!context_) {
    *error = std::string("cannot create a GL 3.3 context (") + SDL_GetError() + ")";
    Close();
    return false;
  }
#ifndef __EMSCRIPTEN__
  // The version is ten times the major number plus the minor: 33 is 3.3, and a driver at 21 is
  // reported as 2.1. The query needs the current context made just above.
  if (epoxy_gl_version() < 33) {
    *error = "the GL driver offers version " + std::to_string(epoxy_gl_version() / 10) + "." +
             std::to_string(epoxy_gl_version() % 10) + ", 3.3 is needed";
    Close();
    return false;
  }
#endif
  SDL_GL_SetSwapInterval(1);
  fullscreen_ = fullscreen;
  syncScreenSize();
  Log::Debug(std::string("GL ") + reinterpret_cast<const char*>(glGetString(GL_VERSION)) + " on " +
             reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
  // Joining the pump comes last, so an Open that fails never leaves this window registered for
  // events.
  SdlEventPump::AddListener(this);
  return true;
}

void Window::Close() {
  SdlEventPump::RemoveListener(this);
  // The context goes before the window it was created for. Both pointers are then nulled, so a
  // second Close, such as the destructor's, deletes nothing twice.
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
}

void Window::DrawableSize(int* width, int* height) const {
  *width = *height = 0;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas's drawing buffer (CSS size times the device pixel ratio); SDL
  // only knows the CSS size.
  emscripten_get_canvas_element_size("#canvas", width, height);
#else
  if (window_) SDL_GL_GetDrawableSize(window_, width, height);
#endif
}

void Window::syncScreenSize() {
  int w = 0, h = 0;
  DrawableSize(&w, &h);
  // A size of zero is not passed on; the last real screen size stays in force.
  if (w > 0 && h > 0) Application::setScreenSize(w, h);
}

void Window::Present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

void Window::SetVsync(bool on) {
  if (window_) SDL_GL_SetSwapInterval(on ? 1 : 0);
}

void Window::SetFullscreen(bool on) {
  if (!window_ || on == fullscreen_) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("fullscreen switch refused: ") + SDL_GetError());
    return;
  }
  // Recorded only once SDL has agreed, so after a refusal the next F11 asks for the same mode
  // again.
  fullscreen_ = on;
  syncScreenSize();
}

void Window::OnSdlEvent(const SDL_Event& e) {
  if (e.type == SDL_WINDOWEVENT &&
      (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED))
    syncScreenSize();
  // Key repeats are ignored, or holding F11 would flip the mode back and forth.
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F11 && !e.key.repeat)
    SetFullscreen(!fullscreen_);
}

}  // namespace qs
