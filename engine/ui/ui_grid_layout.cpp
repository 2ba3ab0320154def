/*
 * Computes a column count, centres the resulting grid in the padded area and writes each child's
 * rect. LateUpdate feeds Arrange the resolved size of its own rect.
 */
#include "engine/ui/ui_grid_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/ui_rect.h"

namespace qs {

void UiGridLayout::Arrange(const Vec2& size) const {
  std::vector<UiRect*> cells;
  for (const Transform* c : transform().children()) {
    const SceneObject& o = c->gameObject();
    if (!o.activeSelf() || o.destroyPending()) continue;
    if (UiRect* r = o.GetComponent<UiRect>()) cells.push_back(r);
  }
  // Besides saving work, this keeps the upper bound of the column clamp at 1 or more.
  if (cells.empty()) return;
  const Vec2 avail{size.x - paddingLeft - paddingRight, size.y - paddingTop - paddingBottom};
  const Vec2 step = cellSize + spacing;
  int cols = columns;
  if (cols <= 0)
    cols = step.x > 0 ? int(std::floor((avail.x + spacing.x) / step.x)) : int(cells.size());
  cols = std::clamp(cols, 1, int(cells.size()));
  // Rounds up: 7 cells in 3 columns give 9 / 3 = 3 rows.
  const int rows = (int(cells.size()) + cols - 1) / cols;
  const Vec2 grid{float(cols) * step.x - spacing.x, float(rows) * step.y - spacing.y};
  const float left = paddingLeft + (avail.x - grid.x) * 0.5f;
  const float top = paddingTop + (avail.y - grid.y) * 0.5f;
  for (size_t i = 0; i < cells.size(); ++i) {
    UiRect* r = cells[i];
    const int col = int(i) % cols, row = int(i) / cols;
    r->SetAnchors({0, 1}, {0, 1});
    r->sizeDelta = cellSize;
    // Offsets run from the parent's top-left corner with Y up, hence the minus; the pivot terms
    // put the cell's corner, not its pivot, on the grid.
    r->anchoredPosition = {left + float(col) * step.x + cellSize.x * r->pivot.x,
                           -(top + float(row) * step.y + cellSize.y * (1 - r->pivot.y))};
  }
}

void UiGridLayout::LateUpdate() {
  if (const UiRect* own = gameObject().GetComponent<UiRect>()) Arrange(own->Resolve().size());
}

}  // namespace qs
