// Shorthands for building widgets in code, as scene builders, tools and tests do.
#pragma once

#include <string>

#include "engine/core/scene.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace qs::ui {

// A rect under parent, anchored at one point of it.
inline UiRect* AddRect(Scene& s, SceneObject* parent, const char* name, Vec2 anchor, Vec2 pivot,
                       Vec2 pos, Vec2 size) {
  SceneObject* o = s.CreateObject(name, parent ? &parent->transform() : nullptr);
  auto* r = o->AddComponent<UiRect>();
  r->SetAnchors(anchor, anchor);
  r->pivot = pivot;
  r->anchoredPosition = pos;
  r->sizeDelta = size;
  return r;
}

inline UiImage* AddShape(UiRect* r, UiImage::Shape shape, Vec4 color, float cornerRadius = 12) {
  auto* img = r->gameObject().AddComponent<UiImage>();
  img->shape = shape;
  img->color = color;
  img->cornerRadius = cornerRadius;
  return img;
}

// A text filling its parent, less a margin on each side.
inline UiText* AddLabel(Scene& s, SceneObject* parent, const std::string& text, float fontSize,
                        TextAlignH align = TextAlignH::Center, float margin = 12) {
  SceneObject* o = s.CreateObject("Label", &parent->transform());
  auto* r = o->AddComponent<UiRect>();
  r->Stretch();
  r->sizeDelta = {-2 * margin, 0};
  auto* t = o->AddComponent<UiText>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignH = align;
  return t;
}

}  // namespace qs::ui
