// Routes touches to widgets.
//
// Each call gets every touch currently down, with its phase, in screen pixels (origin
// bottom-left); a finger that was being followed and is missing from the list counts as
// cancelled. A touch that begins goes to the topmost raycast-target graphic under it (see
// UiCanvas for the order); the widget that takes it is the first UiSelectable on that graphic's
// object or its ancestors. A widget that is not interactable takes nothing, but its graphic
// still covers what is under it; inactive objects and disabled graphics neither take nor cover.
// The widget that got a finger's press gets its drags and its release; the click goes with the
// release only if the finger is then over the same widget. Fingers are independent, so two
// buttons can be held at once.
#pragma once

#include <map>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/scene.h"
#include "engine/input/pointer.h"
#include "engine/ui/ui_canvas.h"

namespace qs {

class UiSelectable;
class UiDropdown;

class UiEventSystem : public SceneSystem {
 public:
  explicit UiEventSystem(Scene& scene) : scene_(&scene) {}
  static UiEventSystem& Of(Scene& scene) { return scene.system<UiEventSystem>(); }

  // The scene's event-system object: while it is set and not active, touches reach no widget
  // (the menu holds them back until its first frame).
  Ref<SceneObject> gate;

  void Process(const std::vector<Touch>& touches);
  void Process(const std::vector<Touch>& touches, const Vec2& screen);

  // Whether a raycast target of an active canvas lies under the point.
  bool IsOverUi(const Vec2& screen) const;
  // Whether this finger went down on the UI (and is still down): touch cameras ignore it.
  bool IsTouchOverUi(int fingerId) const;

  struct Hit {
    UiGraphic* graphic = nullptr;  // topmost raycast target, or null
    UiDropdown* popup = nullptr;   // set when the point is on an open list's layer
    int popupItem = -1;            // option under the point; -1: outside the list
  };
  Hit Raycast(const Vec2& screen) const;
  // The widget a graphic hands its touches to (null: none).
  static UiSelectable* HandlerOf(UiGraphic* g);

 private:
  struct Finger {
    Ref<UiSelectable> target;
    Ref<UiDropdown> popup;
    int popupItem = -1;
    bool overUi = false;
    Vec2 position{0, 0};
  };
  void Begin(const Touch& t);
  void End(int fingerId, const Vec2& position, bool cancelled);

  Scene* scene_;
  std::map<int, Finger> fingers_;
};

}  // namespace qs
