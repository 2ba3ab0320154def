/*
 * Start copies the text's colour once; Update then steps that copy's red and writes the whole
 * colour back, overwriting changes made to it elsewhere.
 */
#include "game/hud/level_complete_text_color_change.h"

#include "engine/core/scene_object.h"
#include "game/flow/game_controller.h"

namespace qs {

void LevelCompleteTextColorChange::Start() {
  if (!levelCompleteText) levelCompleteText = gameObject().GetComponent<UiText>();
  if (levelCompleteText) textColor = levelCompleteText->color;
}

void LevelCompleteTextColorChange::Update() {
  if (!levelCompleteText) return;
  float& r = textColor.x;
  // The limits are tested before the step, so a drawn red can pass one by a single step. At 60 fps
  // a step is about 0.027: 1.01 is pulled back to 1, then drawn as 0.973.
  if (r > 1) {
    r = 1;
    colorDirection = true;
  } else if (r < kLowestRed) {
    r = kLowestRed;
    colorDirection = false;
  }
  // Without a controller (or before it has measured a frame) the step assumes 60 frames.
  const float fps = gameRoot && gameRoot->fps > 0 ? gameRoot->fps : 60.0f;
  r += (colorDirection ? -1.0f : 1.0f) * kSwingPerSecond / fps;
  levelCompleteText->color = textColor;
}

void LevelCompleteTextColorChange::RemapRefs(const RefRemapper& m) {
  m(levelCompleteText);
  m(gameRoot);
}

}  // namespace qs
