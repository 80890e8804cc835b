/*
 * Lays out the active children of a UI rectangle as a grid and reads the grid's padding from JSON.
 * Arrange gathers the children that have a RectTransform, settles the column count from the
 * constraint, derives the rows from it, then writes each child's whole placement through
 * RectTransform::Set.
 */
#include "engine/ui/grid_layout_group.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"

namespace engine {

void ReadValue(const nlohmann::json& j, UiPadding& out, LoadContext& ctx) {
    float* parts[4] = {&out.left, &out.right, &out.top, &out.bottom};
    if (j.is_array() && j.size() == 4) {
        for (size_t i = 0; i < 4; ++i) ReadValue(j[i], *parts[i], ctx);
        return;
    }
    if (j.is_object()) {
        const char* names[4] = {"left", "right", "top", "bottom"};
        // A side whose key is absent keeps the value it had.
        for (size_t i = 0; i < 4; ++i)
            if (j.contains(names[i])) ReadValue(j[names[i]], *parts[i], ctx);
        return;
    }
    ctx.FieldError(j, "padding as [left, right, top, bottom]");
}

void GridLayoutGroup::Arrange(RectTransform& rect, const Vec2& size) {
    std::vector<RectTransform*> cells;
    for (Transform* child : rect.transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        if (RectTransform* rt = child->gameObject()->GetComponent<RectTransform>()) cells.push_back(rt);
    }
    if (cells.empty()) return;
    const int n = static_cast<int>(cells.size());
    const int count = std::max(1, constraintCount);
    int columns = 1;
    if (constraint == Constraint::FixedColumnCount) {
        columns = count;
    } else if (constraint == Constraint::FixedRowCount) {
        // Division rounded up: 7 children in 3 rows give (7 + 2) / 3 = 3 columns.
        columns = (n + count - 1) / count;
    } else {
        const float inner = size.x - padding.left - padding.right;
        const float step = cellSize.x + spacing.x;
        // k columns have only k - 1 gaps, so one spacing is added to the width first: width 320,
        // cell 100, spacing 10 gives 330 / 110 = 3. The small term keeps float rounding from
        // losing a column that fits exactly.
        columns = step > 0 ? static_cast<int>(std::floor((inner + spacing.x + 0.001f) / step)) : n;
    }
    columns = std::clamp(columns, 1, n);
    const int rows = (n + columns - 1) / columns;

    const Vec2 required{columns * cellSize.x + (columns - 1) * spacing.x, rows * cellSize.y + (rows - 1) * spacing.y};
    const Vec2 available{size.x - padding.left - padding.right, size.y - padding.top - padding.bottom};
    const int a = static_cast<int>(childAlignment);
    // The alignment is read as a row-major 3 by 3 index: 5 gives fx = 1 and fy = 0.5, right edge
    // and middle.
    const float fx = (a % 3) * 0.5f, fy = (a / 3) * 0.5f;
    const float startX = padding.left + (available.x - required.x) * fx;
    const float startY = padding.top + (available.y - required.y) * fy;

    for (int i = 0; i < n; ++i) {
        const int col = i % columns, row = i / columns;
        RectTransform* rt = cells[static_cast<size_t>(i)];
        // The child keeps its pivot; the position is shifted by it so that the box fills the cell
        // whatever the pivot.
        const Vec2 pivot = rt->pivot();
        // Cells are anchored at the upper-left corner; y grows downwards from the top edge.
        const Vec2 position{startX + col * (cellSize.x + spacing.x) + pivot.x * cellSize.x,
                            -(startY + row * (cellSize.y + spacing.y) + (1 - pivot.y) * cellSize.y)};
        rt->Set({0, 1}, {0, 1}, pivot, position, cellSize);
    }
}

} // namespace engine
