// The attach lamp on the attach button: green while a spreader grips a container, red when it
// lets go. Only red and green are touched; the lamp keeps its own blue and alpha, so a
// see-through control scheme stays see-through. `init` tells callers the lamp has taken its
// image, so a level reset before the first frame does not paint a lamp that is not there yet.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_image.h"

namespace qs {

class AttachButtonColorChanger : public ComponentT<AttachButtonColorChanger> {
 public:
  Ref<UiImage> lightImage;  // the lamp image on this object; found at start when unset
  Vec4 imageColor{1, 1, 1, 1};
  bool init = false;

  void Start() override;

  void Attached();
  void Deattached();

  void RemapRefs(const RefRemapper& m) override { m(lightImage); }

 private:
  void Paint(float r, float g);
};

}  // namespace qs
