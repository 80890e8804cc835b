#pragma once
// Selectable: the base of the interactive widgets. It tints its target graphic by state: disabled when not
// interactable (itself, or a CanvasGroup above it with interactable false), pressed while a touch that went
// down on it is over it, highlighted while a touch is over it without having pressed it, else normal. The tint
// changes at once.
//
// Button: `onClick` fires on a click (press and release over it) while it is active and interactable.
#include "engine/core/component.h"
#include "engine/ui/event_system.h"
#include "engine/ui/ui_event.h"

namespace engine {

class Graphic;

struct ColorBlock {
    Color normalColor{1, 1, 1, 1};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1; // [1, 5]
};

class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    Ref<Graphic> targetGraphic; // set on Awake to the Graphic on this object when not given
    ColorBlock colors;

    bool interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    // Interactable and every CanvasGroup above allows interaction.
    bool IsInteractable() const;
    State state() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerEnter(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

protected:
    // Applies the state's tint to the target graphic.
    void UpdateTint();
    bool interactable_ = true;
    int pressCount_ = 0; // touches down on it and over it
    int hoverCount_ = 0; // touches over it
    friend struct UiTypeRegistration; // registers the private fields
};

class Button final : public Selectable, public IPointerClickHandler {
public:
    UiEvent<> onClick;

    void OnPointerClick(PointerEventData& data) override;
    // Clicks it from code (when active and interactable), as a touch would.
    void Press();
};

} // namespace engine
