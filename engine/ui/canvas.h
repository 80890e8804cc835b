#pragma once
// Canvas: the root of a UI tree drawn as a screen-space overlay over the 3D view. Its RectTransform covers the
// whole screen (its own values are ignored); canvases draw in `sortOrder` (higher on top; equal orders in
// creation order). A Canvas below another Canvas is part of the outer one's tree and has no effect of its own.
//
// CanvasScaler (next to the Canvas) sets the scale factor (screen pixels per canvas unit):
//   ConstantPixelSize:    scaleFactor
//   ScaleWithScreenSize:  2 ^ lerp(log2(w / refW), log2(h / refH), matchWidthOrHeight)
// so with match 0 the canvas is as wide as the reference, with 1 as tall, and in between a log-average.
//
// CanvasGroup (on any UI object) multiplies the alpha of everything below it and can make its subtree
// non-interactable or transparent to touches.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class UiSystem;

class Canvas final : public Component {
public:
    int sortOrder = 0;

    // Screen pixels per canvas unit (the scaler's result; 1 without a scaler).
    float scaleFactor() const;
    // The canvas size in canvas units (the screen size / scaleFactor).
    Vec2 size() const;
    // False for a canvas nested in another one.
    bool isRootCanvas() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    uint64_t creationOrder() const { return order_; }

private:
    uint64_t order_ = 0;
};

class CanvasScaler final : public Component {
public:
    enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
    ScaleMode uiScaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution{1248, 2688}; // canvas units
    float matchWidthOrHeight = 0;         // [0, 1]: 0 matches the width, 1 the height
    float scaleFactor = 1;                // ConstantPixelSize only; > 0

    // The scale for a screen of `screen` pixels.
    float ScaleFor(Vec2 screen) const;
};

class CanvasGroup final : public Component {
public:
    float alpha = 1;            // [0, 1], multiplies the alpha of the subtree
    bool interactable = true;   // false: selectables below do not react and show their disabled tint
    bool blocksRaycasts = true; // false: the subtree's graphics are not hit by touches
};

} // namespace engine
