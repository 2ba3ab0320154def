// Touches and the pointer as the UI and the touch cameras see them: screen pixels of the
// drawable, origin bottom-left, y up. The mouse acts as touch 0 when there is no touch screen.
#pragma once

#include "engine/core/math.h"

namespace qs {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0, 0};
  Vec2 deltaPosition{0, 0};
  TouchPhase phase = TouchPhase::Began;
};

}  // namespace qs
