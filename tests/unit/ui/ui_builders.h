// Small builders for UI test scenes.
#pragma once

#include "engine/core/scene.h"
#include "engine/ui/ui_build.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_canvas.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace qs::test {

inline SceneObject* MakeCanvas(Scene& s, const char* name, int sortOrder = 0) {
  SceneObject* o = s.CreateObject(name);
  o->AddComponent<UiCanvas>()->sortOrder = sortOrder;
  return o;
}

// A rect anchored at one point of its parent (bottom-left by default), pivot bottom-left.
inline UiRect* MakeRect(Scene& s, const char* name, SceneObject* parent, Vec2 pos, Vec2 size,
                        Vec2 anchor = {0, 0}, Vec2 pivot = {0, 0}) {
  return ui::AddRect(s, parent, name, anchor, pivot, pos, size);
}

// A button with an image, at canvas position pos (bottom-left corner) and size.
inline UiButton* MakeButton(Scene& s, const char* name, SceneObject* parent, Vec2 pos, Vec2 size) {
  UiRect* r = MakeRect(s, name, parent, pos, size);
  auto* img = r->gameObject().AddComponent<UiImage>();
  auto* b = r->gameObject().AddComponent<UiButton>();
  b->targetGraphic = img;
  return b;
}

}  // namespace qs::test
