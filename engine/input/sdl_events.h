// The one SDL event pump of the process. Several engine parts need SDL events (the window for
// resizes and F11, the input backend for keys, pointer, touches and gamepads), but SDL hands each
// event out once; the pump polls them at the start of each frame and gives every event to every
// listener. SDL_QUIT also asks the application to quit.
#pragma once

#include "engine/core/frame_loop.h"

union SDL_Event;

namespace qs {

class SdlEventListener {
 public:
  virtual ~SdlEventListener() = default;
  // Before the frame's first event (per-frame flags are cleared here).
  virtual void BeginPump() {}
  virtual void OnSdlEvent(const SDL_Event& e) = 0;
  // After the frame's last event.
  virtual void EndPump() {}
};

class SdlEventPump : public EngineModule {
 public:
  // The pump, registered with the frame loop on first use.
  static SdlEventPump& Get();
  static void AddListener(SdlEventListener* l);
  static void RemoveListener(SdlEventListener* l);
  void OnBeginFrame() override;
};

}  // namespace qs
