#pragma once
// EventSystem: turns the InputSystem's touches into UI pointer events, in the Input phase (create the
// InputSystem before the UiSystem so its events of the frame are already read).
//
// - A touch hits the top-most graphic under it with raycastTarget set (draw order: later siblings over
//   earlier ones, higher canvases over lower ones). Inactive objects, disabled graphics and subtrees under a
//   CanvasGroup with blocksRaycasts false are skipped.
// - Events go to the nearest object, from the hit one up through its ancestors, that has a component handling
//   them (a Text on a Button reaches the Button).
// - Down on press; up on release (to the pressed object); click on release when the release is over the same
//   object that took the press (a finger that slid off and was lifted elsewhere makes no click); a cancelled
//   touch makes no click.
// - Drag: the nearest drag handler above the pressed graphic begins dragging once the finger has moved
//   `dragThreshold` pixels from the press (0 for handlers that ask for no threshold, like Slider), then gets
//   OnDrag on every move and OnEndDrag on release.
// - Enter / exit follow the object under each touch while it is down. Pointer hover of a mouse without a
//   pressed button is not tracked.
// - Selection: a press selects the pressed object (deselecting the previous one); a press on nothing
//   deselects.
#include <vector>

#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {

class GameObject;
class Graphic;
class InputSystem;
class UiSystem;
class World;

struct PointerEventData {
    int fingerId = 0;
    Vec2 position{0};      // screen pixels
    Vec2 delta{0};         // pixels since the previous event of this touch
    Vec2 pressPosition{0}; // where the touch went down
    GameObject* hit = nullptr;         // object of the graphic under the touch now (may be null)
    GameObject* pointerPress = nullptr; // object that took the press
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(PointerEventData& data) = 0;
};
class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(PointerEventData& data) = 0;
};
class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(PointerEventData& data) = 0;
};
class IPointerEnterHandler {
public:
    virtual ~IPointerEnterHandler() = default;
    virtual void OnPointerEnter(PointerEventData& data) = 0;
};
class IPointerExitHandler {
public:
    virtual ~IPointerExitHandler() = default;
    virtual void OnPointerExit(PointerEventData& data) = 0;
};
class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(PointerEventData&) {}
    virtual void OnDrag(PointerEventData& data) = 0;
    virtual void OnEndDrag(PointerEventData&) {}
    // False: dragging begins with the first movement.
    virtual bool UseDragThreshold() const { return true; }
};
class ISelectHandler {
public:
    virtual ~ISelectHandler() = default;
    virtual void OnSelect() {}
    virtual void OnDeselect() = 0;
};

struct EventSettings {
    float dragThreshold = 10; // pixels
};

class EventSystem {
public:
    EventSystem(UiSystem& ui, EventSettings settings);
    ~EventSystem();
    EventSystem(const EventSystem&) = delete;
    EventSystem& operator=(const EventSystem&) = delete;

    // True when touch `fingerId` of this frame is over a raycast target (a button, a panel...), so a game
    // gesture can ignore it. False for a finger that is not down.
    bool IsPointerOverUI(int fingerId) const;
    // Any touch of this frame over the UI.
    bool IsPointerOverUI() const;

    GameObject* selected() const { return selected_.Get(); }
    // Selects `object` (deselecting the previous one); null deselects.
    void SetSelected(GameObject* object);

    // Reads the InputSystem's touches of this frame and sends the events (the UiSystem's Input hook).
    void Process(InputSystem& input);

private:
    struct Pointer {
        int fingerId = -1;
        Vec2 position{0};
        Vec2 pressPosition{0};
        Ref<GameObject> enter;
        Ref<GameObject> press;
        Ref<GameObject> drag;
        bool dragging = false;
        bool overUi = false;
        bool down = false;
    };
    Pointer* Find(int fingerId);
    const Pointer* Find(int fingerId) const;
    void Press(Pointer& p, Vec2 position);
    void Move(Pointer& p, Vec2 position);
    void Release(Pointer& p, Vec2 position, bool canceled);
    void SetEnter(Pointer& p, GameObject* hit, PointerEventData& data);
    PointerEventData DataFor(const Pointer& p, GameObject* hit) const;

    UiSystem& ui_;
    EventSettings settings_;
    std::vector<Pointer> pointers_;
    Ref<GameObject> selected_;
};

} // namespace engine
