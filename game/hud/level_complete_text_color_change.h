// The success heading's text swings its red between full and half, about 1.6 per second: the
// step per frame is 1.6 over the level controller's measured frame rate, so the swing keeps its
// pace whatever the device draws at (and goes on while the level-end panel pauses the game).
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/ui_text.h"

namespace qs {

class GameController;

class LevelCompleteTextColorChange : public ComponentT<LevelCompleteTextColorChange> {
 public:
  static constexpr float kSwingPerSecond = 1.6f;
  static constexpr float kLowestRed = 0.5f;

  Vec4 textColor{1, 1, 1, 1};  // as found at start; its red is the working value
  Ref<UiText> levelCompleteText;
  bool colorDirection = true;  // the red is falling
  Ref<GameController> gameRoot;

  void Start() override;
  void Update() override;

  void RemapRefs(const RefRemapper& m) override;
};

}  // namespace qs
