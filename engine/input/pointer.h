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

// A finger or pointer button that went down, as the events told it. Gestures that count presses
// (a double tap) read these rather than the touch list: at a low frame rate several presses land
// in one frame, and presses far apart in frames may be close in time.
struct PointerPress {
  int button = -1;      // -1 a finger; else the pointer button (0 left, 1 right, 2 middle)
  Vec2 position{0, 0};  // where it went down
  int fingersDown = 0;  // fingers on the screen just after this one went down (0 for buttons)
  float ago = 0;        // seconds before this frame's poll that it happened
};

}  // namespace qs
