// Places the active children of its rect in a grid of equal cells, left to right and top to
// bottom, the whole grid centred in the padded rect (the level-selection panel fills this way).
// Hidden children take no cell, so showing another page of children re-flows the grid. It sets
// the children's anchors (top-left), size and position on each layout pass; their pivots stay.
#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace qs {

class UiGridLayout : public ComponentT<UiGridLayout> {
 public:
  Vec2 cellSize{100, 100};
  Vec2 spacing{10, 10};
  float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
  int columns = 0;  // 0: as many as fit the width

  // Arranges for a rect of this size (canvas units); the canvas calls it while laying out.
  void Arrange(const Vec2& size) const;
  // Arranges for the rect's current size.
  void LateUpdate() override;
};

}  // namespace qs
