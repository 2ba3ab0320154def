/*
 * Drains SDL's event queue at the start of a frame and hands each event to the registered
 * listeners in the order they were added, between one BeginPump and one EndPump call.
 */
#include "engine/input/sdl_events.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/application.h"

namespace qs {
namespace {
std::vector<SdlEventListener*> gListeners;
}

SdlEventPump& SdlEventPump::Get() {
  static SdlEventPump pump;
  static bool added = false;
  if (!added) {
    added = true;
    FrameLoop::AddModule(&pump);
  }
  return pump;
}

void SdlEventPump::AddListener(SdlEventListener* l) {
  Get();
  if (std::find(gListeners.begin(), gListeners.end(), l) == gListeners.end())
    gListeners.push_back(l);
}

void SdlEventPump::RemoveListener(SdlEventListener* l) {
  gListeners.erase(std::remove(gListeners.begin(), gListeners.end(), l), gListeners.end());
}

void SdlEventPump::OnBeginFrame() {
  for (SdlEventListener* l : gListeners) l->BeginPump();
  // Listeners still get BeginPump and EndPump when SDL's event subsystem is not running, so their
  // per-frame work goes on.
  if (SDL_WasInit(SDL_INIT_EVENTS)) {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
      if (e.type == SDL_QUIT) Application::Quit();
      for (SdlEventListener* l : gListeners) l->OnSdlEvent(e);
    }
  }
  for (SdlEventListener* l : gListeners) l->EndPump();
}

}  // namespace qs
