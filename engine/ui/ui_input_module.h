// Connects the platform's touches to the UI: once a frame, after the input backend has polled
// (so register it after the input module), it hands every current touch to the active scene's
// UiEventSystem together with the drawable size the touches are measured in.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/frame_loop.h"
#include "engine/input/pointer.h"

namespace qs {

class UiInputModule : public EngineModule {
 public:
  using TouchSource = std::function<std::vector<Touch>()>;
  using ScreenSource = std::function<Vec2()>;
  UiInputModule(TouchSource touches, ScreenSource screen)
      : touches_(std::move(touches)), screen_(std::move(screen)) {}
  void OnBeginFrame() override;

 private:
  TouchSource touches_;
  ScreenSource screen_;
};

}  // namespace qs
