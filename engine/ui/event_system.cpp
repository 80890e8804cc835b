/*
 * Keeps one record per finger and, in each Process call, turns the frame's touches into calls on
 * handler interfaces found on scene objects. A touch that begins, moves or lifts goes to Press,
 * Move or Release, which raycast the UI, fill a PointerEventData and send it on. Press decides
 * which objects own the later up, click and drag events and stores them in the record, so these go
 * to the same targets even after the finger has slid elsewhere. A record outlives its release
 * until the next Process, which keeps the over-UI queries answering for the frame of the lift.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_system.h"
#include "engine/ui/ui_system.h"

namespace engine {

namespace {

// Components of `go` implementing I that are enabled (the object is active: it was hit or is an ancestor).
template <class I>
std::vector<I*> HandlersOn(GameObject* go) {
    // Handlers are gathered before any of them is called, so a callback that adds a component does
    // not disturb the loop over components().
    std::vector<I*> out;
    if (!go || !go->activeInHierarchy()) return out;
    for (const auto& c : go->components())
        if (c->enabled())
            if (I* h = dynamic_cast<I*>(c.get())) out.push_back(h);
    return out;
}

// The nearest object from `go` up through its ancestors with a handler of I.
template <class I>
GameObject* FindHandler(GameObject* go) {
    // The search starts at `go` itself. An object whose handlers are all disabled is passed over,
    // and the event reaches the next ancestor that has an enabled one.
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
        if (!HandlersOn<I>(t->gameObject()).empty()) return t->gameObject();
    return nullptr;
}

template <class I, class Fn>
void Send(GameObject* go, Fn fn) {
    for (I* h : HandlersOn<I>(go)) fn(*h);
}

// Lists `go` first and its root last; null gives an empty list, which SetEnter relies on when a
// touch enters or leaves empty space.
void Chain(GameObject* go, std::vector<GameObject*>& out) {
    out.clear();
    for (Transform* t = go ? go->transform() : nullptr; t; t = t->parent()) out.push_back(t->gameObject());
}

} // namespace

EventSystem::EventSystem(UiSystem& ui, EventSettings settings) : ui_(ui), settings_(settings) {
    pointers_.reserve(10);
}

EventSystem::~EventSystem() = default;

EventSystem::Pointer* EventSystem::Find(int fingerId) {
    for (Pointer& p : pointers_)
        if (p.fingerId == fingerId) return &p;
    return nullptr;
}

const EventSystem::Pointer* EventSystem::Find(int fingerId) const {
    for (const Pointer& p : pointers_)
        if (p.fingerId == fingerId) return &p;
    return nullptr;
}

bool EventSystem::IsPointerOverUI(int fingerId) const {
    const Pointer* p = Find(fingerId);
    return p && p->overUi;
}

bool EventSystem::IsPointerOverUI() const {
    return std::any_of(pointers_.begin(), pointers_.end(), [](const Pointer& p) { return p.overUi; });
}

void EventSystem::SetSelected(GameObject* object) {
    GameObject* old = selected_.Get();
    if (old == object) return;
    // Stored before either callback runs, so a handler that reads selected() already sees the new
    // object.
    selected_ = Ref<GameObject>(object);
    Send<ISelectHandler>(old, [](ISelectHandler& h) { h.OnDeselect(); });
    Send<ISelectHandler>(object, [](ISelectHandler& h) { h.OnSelect(); });
}

// A snapshot of the record: later changes to `p` must be copied into the data by hand, as Press
// does for pointerPress and Move for dragging. `delta` stays zero unless Move fills it.
PointerEventData EventSystem::DataFor(const Pointer& p, GameObject* hit) const {
    PointerEventData d;
    d.fingerId = p.fingerId;
    d.position = p.position;
    d.pressPosition = p.pressPosition;
    d.hit = hit;
    d.pointerPress = p.press.Get();
    d.dragging = p.dragging;
    return d;
}

// Compares the two ancestor chains so that shared ancestors hear nothing. Going from a label to an
// icon under the same button, the label exits and the icon enters while the button stays entered.
// Exits are sent before enters, innermost object first in both.
void EventSystem::SetEnter(Pointer& p, GameObject* hit, PointerEventData& data) {
    if (p.enter.Get() == hit) return;
    std::vector<GameObject*> before, after;
    Chain(p.enter.Get(), before);
    Chain(hit, after);
    p.enter = Ref<GameObject>(hit);
    for (GameObject* go : before)
        if (std::find(after.begin(), after.end(), go) == after.end())
            Send<IPointerExitHandler>(go, [&](IPointerExitHandler& h) { h.OnPointerExit(data); });
    for (GameObject* go : after)
        if (std::find(before.begin(), before.end(), go) == before.end())
            Send<IPointerEnterHandler>(go, [&](IPointerEnterHandler& h) { h.OnPointerEnter(data); });
}

void EventSystem::Press(Pointer& p, Vec2 position) {
    p.position = p.pressPosition = position;
    p.down = true;
    p.dragging = false;
    GameObject* hit = ui_.RaycastLaidOut(position);
    p.overUi = hit != nullptr;
    PointerEventData data = DataFor(p, hit);
    SetEnter(p, hit, data);

    GameObject* down = FindHandler<IPointerDownHandler>(hit);
    // An object that takes the down event wins over a click handler. If it has no click handler
    // itself, the touch makes no click, even when an ancestor handles clicks.
    GameObject* press = down ? down : FindHandler<IPointerClickHandler>(hit);
    SetSelected(press);
    p.press = Ref<GameObject>(press);
    p.drag = Ref<GameObject>(FindHandler<IDragHandler>(hit));
    // `data` was built before p.press was known, so the new target is filled in here for
    // OnPointerDown.
    data.pointerPress = press;
    Send<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
}

void EventSystem::Move(Pointer& p, Vec2 position) {
    // Must be taken before p.position is overwritten on the next line.
    const Vec2 delta = position - p.position;
    p.position = position;
    GameObject* hit = ui_.RaycastLaidOut(position);
    p.overUi = hit != nullptr;
    PointerEventData data = DataFor(p, hit);
    data.delta = delta;
    SetEnter(p, hit, data);
    GameObject* drag = p.drag.Get();
    // Enter and exit have been handled by now; only dragging needs a target and real movement.
    if (!drag || delta == Vec2(0)) return;
    if (!p.dragging) {
        const std::vector<IDragHandler*> handlers = HandlersOn<IDragHandler>(drag);
        const bool threshold = std::any_of(handlers.begin(), handlers.end(),
                                           [](const IDragHandler* h) { return h->UseDragThreshold(); });
        // Measured from the press point, not from the last move, so slow movement adds up. With a
        // threshold of 10, a press at (100, 100) moved to (106, 108) is exactly 10 away and begins
        // the drag.
        if (threshold && glm::length(position - p.pressPosition) < settings_.dragThreshold) return;
        p.dragging = data.dragging = true;
        Send<IDragHandler>(drag, [&](IDragHandler& h) { h.OnBeginDrag(data); });
    }
    Send<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

void EventSystem::Release(Pointer& p, Vec2 position, bool canceled) {
    p.position = position;
    GameObject* hit = ui_.RaycastLaidOut(position);
    PointerEventData data = DataFor(p, hit);
    GameObject* press = p.press.Get();
    Send<IPointerUpHandler>(press, [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    // A drag does not suppress the click: lifting over the pressed object still sends it, with
    // data.dragging true, and before OnEndDrag.
    if (!canceled && press && FindHandler<IPointerClickHandler>(hit) == press)
        Send<IPointerClickHandler>(press, [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    if (p.dragging)
        Send<IDragHandler>(p.drag.Get(), [&](IDragHandler& h) { h.OnEndDrag(data); });
    // A null hit makes the whole entered chain exit, since a lifted finger is over nothing.
    SetEnter(p, nullptr, data);
    p.press.Reset();
    p.drag.Reset();
    p.dragging = false;
    // Marks the record for removal at the start of the next Process.
    p.down = false;
    p.overUi = hit != nullptr;
}

void EventSystem::Process(InputSystem& input) {
    // Touches lifted last frame are gone now.
    std::erase_if(pointers_, [](const Pointer& p) { return !p.down; });
    for (const Touch& t : input.touches()) {
        Pointer* p = Find(t.fingerId);
        if (!p) {
            if (t.phase != TouchPhase::Began) continue; // down before the UI existed: not ours
            pointers_.push_back(Pointer{});
            p = &pointers_.back();
            p->fingerId = t.fingerId;
        }
        switch (t.phase) {
        case TouchPhase::Began:
            Press(*p, t.position);
            break;
        case TouchPhase::Moved:
            Move(*p, t.position);
            break;
        case TouchPhase::Stationary:
            // The UI can move under a resting finger, so the flag is refreshed; no enter, exit or
            // drag events are sent.
            p->overUi = ui_.RaycastLaidOut(t.position) != nullptr;
            break;
        case TouchPhase::Ended:
            // A lift may carry a new position. Moving there first brings drag and enter state up
            // to date before the release is judged.
            if (t.position != p->position) Move(*p, t.position);
            Release(*p, t.position, false);
            break;
        case TouchPhase::Canceled:
            Release(*p, t.position, true);
            break;
        }
    }
}

} // namespace engine
