/*
 * Each frame, passes the touch source's result to the active scene's event system; without a
 * screen source, the last screen size stays in use.
 */
#include "engine/ui/ui_input_module.h"

#include "engine/core/scene_manager.h"
#include "engine/ui/ui_event_system.h"

namespace qs {

void UiInputModule::OnBeginFrame() {
  Scene* scene = SceneManager::active();
  if (!scene || !touches_) return;
  const std::vector<Touch> touches = touches_();
  if (screen_)
    UiEventSystem::Of(*scene).Process(touches, screen_());
  else
    UiEventSystem::Of(*scene).Process(touches);
}

}  // namespace qs
