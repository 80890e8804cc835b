#pragma once
// Edge insets of a RectTransform, as a stretched element's margins: each sets one coordinate of offsetMin or
// offsetMax (canvas units) and keeps the other.
namespace engine {
class RectTransform;
}

namespace Pellara {

struct PlRectLayoutExtensions {
    // offsetMin.x = left.
    static void SetLeft(engine::RectTransform& that, float left);
    // offsetMax.x = -right.
    static void SetRight(engine::RectTransform& that, float right);
    // offsetMax.y = -top.
    static void SetTop(engine::RectTransform& that, float top);
    // offsetMin.y = bottom.
    static void SetBottom(engine::RectTransform& that, float bottom);
};

} // namespace Pellara
