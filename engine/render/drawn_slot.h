// DrawnSlot: a renderer's or camera's place in the current frame's drawn poses (see DrawnPoses).
// It belongs to one frame only: a copy starts without one.
#pragma once

#include <cstdint>

namespace qs {

struct DrawnSlot {
  DrawnSlot() = default;
  DrawnSlot(const DrawnSlot& /*other*/) {}
  DrawnSlot& operator=(const DrawnSlot& /*other*/) { return *this; }

  uint64_t frame = 0;  // the DrawnPoses frame that gave the slot; 0 is none
  uint32_t index = 0;
};

}  // namespace qs
