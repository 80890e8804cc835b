#pragma once
// Slider: a value between minValue and maxValue (rounded when wholeNumbers), shown by `fillRect` (its anchors
// stretch from the start to the value) and `handleRect` (its anchors sit at the value). A press or drag sets
// the value from the touch's position along the handle's parent rectangle (else the fill's parent, else the
// slider's own). Setting the value clamps (and rounds) it and fires onValueChanged(value) only when it changes.
#include "engine/ui/selectable.h"

namespace engine {

class RectTransform;

class Slider final : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight = 0, RightToLeft = 1, BottomToTop = 2, TopToBottom = 3 };

    Ref<RectTransform> fillRect;
    Ref<RectTransform> handleRect;
    Direction direction = Direction::LeftToRight;
    UiEvent<float> onValueChanged;

    float minValue() const { return min_; }
    float maxValue() const { return max_; }
    bool wholeNumbers() const { return whole_; }
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);

    float value() const { return value_; }
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // The value as a fraction of the range, [0, 1].
    float normalizedValue() const;
    void SetNormalizedValue(float t);

    void OnEnable() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    bool UseDragThreshold() const override { return false; }

private:
    float Clamp(float v) const;
    void Apply(float v, bool notify);
    void UpdateVisuals();
    void FromPointer(Vec2 screen);

    float min_ = 0, max_ = 1, value_ = 0;
    bool whole_ = false;
    friend struct UiTypeRegistration; // registers the private fields
};

} // namespace engine
