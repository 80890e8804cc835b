/*
 * Works out how large a canvas is in its own units and keeps root and nested canvases known to the
 * UiSystem. Sizes come from the UiSystem's screen size divided by the scaler's factor, which is
 * kept above zero.
 */
#include "engine/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

float CanvasScaler::ScaleFor(Vec2 screen) const {
    if (uiScaleMode == ScaleMode::ConstantPixelSize) return scaleFactor > 0 ? scaleFactor : 1;
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logW = std::log2(screen.x / referenceResolution.x);
    const float logH = std::log2(screen.y / referenceResolution.y);
    // Blending logarithms treats doubling and halving alike. For a 2496 x 2688 screen and a 1248 x
    // 2688 reference the logs are 1 and 0; match 0.5 gives 2^0.5, about 1.41.
    return std::exp2(logW + (logH - logW) * match);
}

float Canvas::scaleFactor() const {
    const CanvasScaler* scaler = gameObject()->GetComponent<CanvasScaler>();
    if (!scaler || !scaler->enabled()) return 1;
    const UiSystem* ui = world().Service<UiSystem>();
    return scaler->ScaleFor(ui ? ui->ScreenSize() : Vec2(0));
}

Vec2 Canvas::size() const {
    const UiSystem* ui = world().Service<UiSystem>();
    return (ui ? ui->ScreenSize() : Vec2(0)) / scaleFactor();
}

bool Canvas::isRootCanvas() const {
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

void Canvas::Awake() {
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Canvas::OnEnable() {
    if (UiSystem* ui = world().Service<UiSystem>()) {
        // Assigned on the first enable only, so switching a canvas off and on keeps its place
        // among equal sortOrders.
        if (order_ == 0) order_ = ui->NextCanvasOrder();
        ui->Add(this);
    }
}

void Canvas::OnDisable() {
    if (UiSystem* ui = world().Service<UiSystem>()) ui->Remove(this);
}

} // namespace engine
