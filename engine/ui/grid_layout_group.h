#pragma once
// GridLayoutGroup: places its active children in a grid, filling rows from the upper-left corner. Each child
// gets anchors and pivot at its cell's upper-left, the cell size as its size, and its anchored position; the
// grid as a whole sits in the padded rectangle by `childAlignment`. Columns: `constraintCount` with
// FixedColumnCount, as many as fit the width with Flexible, or enough for `constraintCount` rows with
// FixedRowCount. The children's own values are overwritten at every layout pass.
#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/type_registry.h"
#include "engine/ui/text.h"

namespace engine {

class RectTransform;

struct UiPadding {
    float left = 0, right = 0, top = 0, bottom = 0; // canvas units
};

// [left, right, top, bottom] or {"left": .., "right": .., "top": .., "bottom": ..}.
void ReadValue(const nlohmann::json& j, UiPadding& out, LoadContext& ctx);

class GridLayoutGroup final : public Component {
public:
    enum class Constraint { Flexible = 0, FixedColumnCount = 1, FixedRowCount = 2 };

    Vec2 cellSize{100, 100}; // canvas units
    Vec2 spacing{0, 0};
    UiPadding padding;
    Constraint constraint = Constraint::Flexible;
    int constraintCount = 2; // >= 1
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Sets the children of `rect` (this object's rectangle with its current size) for the grid.
    void Arrange(RectTransform& rect, const Vec2& size);
};

} // namespace engine
