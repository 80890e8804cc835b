/*
 * Writes one edge inset at a time by pairing the new coordinate with the current value of the
 * other, since each offset setter takes both.
 */
#include "util/rect_layout_extensions.h"

#include "engine/ui/rect_transform.h"

namespace Pellara {

void PlRectLayoutExtensions::SetLeft(engine::RectTransform& that, float left) {
    that.SetOffsetMin({left, that.offsetMin().y});
}

void PlRectLayoutExtensions::SetRight(engine::RectTransform& that, float right) {
    // A margin of 10 is stored as x = -10.
    that.SetOffsetMax({-right, that.offsetMax().y});
}

void PlRectLayoutExtensions::SetTop(engine::RectTransform& that, float top) {
    that.SetOffsetMax({that.offsetMax().x, -top});
}

void PlRectLayoutExtensions::SetBottom(engine::RectTransform& that, float bottom) {
    that.SetOffsetMin({that.offsetMin().x, bottom});
}

} // namespace Pellara
