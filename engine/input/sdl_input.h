// The SDL backend (desktop and browser): keys, pointer, wheel, fingers and game controllers
// from the one SDL event pump, turned into the game's events. SDL's own mouse events made up
// from touches are dropped (the input layer decides how the mouse and touches relate), as are
// key repeats and touchpad fingers (the touchpad moves the mouse). Finger positions arrive
// normalised to the window and leave as drawable pixels, y up; mouse positions are scaled from
// window points to drawable pixels the same way. Game controllers are opened as they are plugged in
// and take the lowest free pad slot.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/input/input.h"
#include "engine/input/sdl_events.h"

struct _SDL_GameController;

namespace qs {

class SdlInput : public InputBackend, public SdlEventListener {
 public:
  ~SdlInput() override;
  void Attach() override;
  void Detach() override;
  void BeginPump() override;
  void OnSdlEvent(const SDL_Event& e) override;
  void EndPump() override { Input::EndEvents(); }

  // Where SDL stamps a finger's going down on its arrival in SDL rather than at the touch (the
  // browser: a page busy drawing a frame takes its touches only afterwards), this tells how long
  // before that arrival the touch happened, in seconds, by the platform's finger handle; it is
  // asked once per finger going down, in order. Empty: SDL's stamp is the touch's time.
  std::function<float(int64_t finger)> fingerDownLag;

 private:
  struct PadSlot {
    _SDL_GameController* controller = nullptr;
    int32_t instance = -1;
  };
  std::array<PadSlot, Input::kMaxGamepads> pads_{};
  bool attached_ = false;
  bool ownsControllerSystem_ = false;
  bool askTouchDevices_ = false;
  void OpenController(int deviceIndex);
  void CloseController(int slot);
  int SlotOf(int32_t instance) const;
};

}  // namespace qs
