/*
 * Paints the lamp image red or green, reusing the blue and alpha that Start read from it; before
 * Start those two are the default 1.
 */
#include "game/hud/attach_button_color_changer.h"

#include "engine/core/scene_object.h"

namespace qs {

void AttachButtonColorChanger::Start() {
  if (!lightImage) lightImage = gameObject().GetComponent<UiImage>();
  if (lightImage) imageColor = lightImage->color;
  init = true;
}

void AttachButtonColorChanger::Attached() {
  Paint(0, 1);
}

void AttachButtonColorChanger::Deattached() {
  Paint(1, 0);
}

void AttachButtonColorChanger::Paint(float r, float g) {
  if (lightImage) lightImage->color = {r, g, imageColor.z, imageColor.w};
}

}  // namespace qs
