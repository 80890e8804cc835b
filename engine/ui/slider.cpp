/*
 * Keeps a number within a range and mirrors it into the anchors of a fill and a handle rectangle.
 * Setters, pointer input and enabling all end in Apply, which clamps, stores, moves the visuals
 * and last raises the event. Pointer input first becomes a fraction of a reference rectangle,
 * measured along the slider's direction.
 */
#include "engine/ui/slider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/rect_transform.h"

namespace engine {

float Slider::Clamp(float v) const {
    // std::clamp needs lo <= hi, so the bounds are sorted; a slider may run from 10 down to 0.
    const float lo = std::min(min_, max_), hi = std::max(min_, max_);
    // NaN would pass through the clamp and, being unequal to itself, make Apply see a change at
    // each call.
    if (std::isnan(v)) v = lo;
    v = std::clamp(v, lo, hi);
    return whole_ ? std::round(v) : v;
}

void Slider::SetMinValue(float v) {
    min_ = v;
    Apply(value_, true);
}

void Slider::SetMaxValue(float v) {
    max_ = v;
    Apply(value_, true);
}

void Slider::SetWholeNumbers(bool whole) {
    whole_ = whole;
    Apply(value_, true);
}

void Slider::SetValue(float v) { Apply(v, true); }
void Slider::SetValueWithoutNotify(float v) { Apply(v, false); }

float Slider::normalizedValue() const {
    if (max_ == min_) return 0;
    // Also holds for a reversed range, where both differences turn negative: min 10, max 0, value
    // 4 gives -6 / -10 = 0.6.
    return std::clamp((value_ - min_) / (max_ - min_), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(min_ + (max_ - min_) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::Apply(float v, bool notify) {
    const float clamped = Clamp(v);
    const bool changed = clamped != value_;
    // Stored and shown before the event, so a listener that reads the slider finds the new value.
    value_ = clamped;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(world().registry(), world().log(), value_);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int a = vertical ? 1 : 0;
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo = fill->anchorMin(), hi = fill->anchorMax();
        // Reversed, the fill grows from the far end: t = 0.25 spans 0.75 to 1.
        lo[a] = reverse ? 1 - t : 0;
        hi[a] = reverse ? 1 : t;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 lo = handle->anchorMin(), hi = handle->anchorMax();
        lo[a] = hi[a] = reverse ? 1 - t : t;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // Loaded fields skip the setters, so they are clamped and shown here, without an event.
    Apply(value_, false);
}

void Slider::FromPointer(Vec2 screen) {
    if (!IsInteractable()) return;
    const RectTransform* area = nullptr;
    auto parentRect = [](const RectTransform* r) -> const RectTransform* {
        Transform* p = r ? r->transform()->parent() : nullptr;
        return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
    };
    if (handleRect) area = parentRect(handleRect.Get());
    if (!area && fillRect) area = parentRect(fillRect.Get());
    if (!area) area = gameObject()->GetComponent<RectTransform>();
    Vec2 n;
    if (!area || !area->ScreenPointToNormalized(screen, n)) return;
    const bool vertical = direction == Direction::BottomToTop || direction == Direction::TopToBottom;
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    float t = std::clamp(vertical ? n.y : n.x, 0.0f, 1.0f);
    if (reverse) t = 1 - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(PointerEventData& data) {
    Selectable::OnPointerDown(data);
    FromPointer(data.position);
}

void Slider::OnDrag(PointerEventData& data) { FromPointer(data.position); }

} // namespace engine
