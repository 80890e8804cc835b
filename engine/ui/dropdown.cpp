/*
 * Keeps a list of options with a chosen index and builds the drop list from fresh UI objects each
 * time it opens. A click toggles between Show and Hide; the item buttons call SetValue and then
 * Hide. Whether the list is open is not stored separately but read from list_, so Show and Hide
 * must keep that reference right. The methods that change options or value refresh the caption
 * afterwards.
 */
#include "engine/ui/dropdown.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

void Dropdown::ClearOptions() {
    options_.clear();
    value_ = 0;
    RefreshShownValue();
}

void Dropdown::AddOptions(const std::vector<std::string>& options) {
    options_.insert(options_.end(), options.begin(), options.end());
    // The index is unchanged, but the caption may not be: on a list that was empty, option 0 now
    // has a text to show.
    RefreshShownValue();
}

void Dropdown::SetOptions(const std::vector<std::string>& options) {
    options_ = options;
    // The old index is kept where it still fits: 4 with three new options becomes 2. The inner max
    // keeps the upper bound at 0 for an empty list, as std::clamp needs low <= high. No event is
    // fired.
    value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    RefreshShownValue();
}

void Dropdown::SetValue(int index) {
    const int v = std::clamp(index, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    const bool changed = v != value_;
    value_ = v;
    RefreshShownValue();
    // Invoked last, so listeners already see the new value and caption.
    if (changed) onValueChanged.Invoke(world().registry(), world().log(), value_);
}

void Dropdown::SetValueWithoutNotify(int index) {
    value_ = std::clamp(index, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    if (Text* caption = captionText.Get())
        caption->SetText(value_ < static_cast<int>(options_.size()) ? options_[static_cast<size_t>(value_)] : "");
}

void Dropdown::Start() {
    value_ = std::clamp(value_, 0, std::max(0, static_cast<int>(options_.size()) - 1));
    RefreshShownValue();
}

void Dropdown::OnDisable() {
    Selectable::OnDisable();
    Hide();
}

void Dropdown::OnPointerClick(PointerEventData&) {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    if (IsExpanded()) Hide();
    else Show();
}

std::vector<Button*> Dropdown::ItemButtons() const {
    std::vector<Button*> out;
    if (GameObject* list = list_.Get())
        for (Transform* item : list->transform()->children())
            if (Button* b = item->gameObject()->GetComponent<Button>()) out.push_back(b);
    return out;
}

void Dropdown::Show() {
    if (IsExpanded()) return;
    RectTransform* self = gameObject()->GetComponent<RectTransform>();
    Canvas* canvas = self ? self->canvas() : nullptr;
    // Climbs to the outermost canvas, so that the list is not confined to a nested one. The search
    // starts at the parent, as it would otherwise find the same canvas again.
    while (canvas && !canvas->isRootCanvas()) {
        Transform* up = canvas->transform()->parent();
        canvas = up ? up->gameObject()->GetComponentInParent<Canvas>() : nullptr;
    }
    if (!canvas) return;
    World& w = world();
    Transform* root = canvas->transform();
    const float scale = canvas->scaleFactor();
    const UiBox screen = self->ScreenRect();
    // ScreenRect is in pixels while the new rects are in canvas units: 300 pixels at scale 1.5 are
    // 200 units.
    const Vec2 lower = screen.min() / scale;
    const float width = screen.width / scale;
    const float h = itemHeight > 0 ? itemHeight : screen.height / scale;
    const Text* caption = captionText.Get();
    const float fontSize = itemFontSize > 0 ? itemFontSize : caption ? caption->fontSize() : 14;
    // The list hangs under the canvas and not under the dropdown, so the listeners hold a Ref they
    // can test instead of a raw this.
    Ref<Dropdown> me(this);

    // Created before the list, so that as the earlier sibling it lies behind it.
    GameObject* blocker = w.CreateGameObject("Dropdown Blocker", root);
    blocker->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
    blocker->AddComponent<Image>()->SetColor({0, 0, 0, 0});
    blocker->AddComponent<Button>()->onClick.AddListener([me] {
        if (me) me->Hide();
    });

    GameObject* list = w.CreateGameObject("Dropdown List", root);
    const float height = h * static_cast<float>(options_.size());
    // The pivot (0, 1) is the list's top left corner; placed at the dropdown's lower corner, it
    // makes the list hang downwards.
    list->AddComponent<RectTransform>()->Set({0, 0}, {0, 0}, {0, 1}, lower, {width, height});
    list->AddComponent<Image>()->SetColor(listColor);
    for (size_t i = 0; i < options_.size(); ++i) {
        GameObject* item = w.CreateGameObject("Item " + std::to_string(i) + ": " + options_[i], list->transform());
        // Items stack from the top: with h = 40, item 2 sits at -80.
        item->AddComponent<RectTransform>()->Set({0, 1}, {1, 1}, {0.5f, 1}, {0, -h * static_cast<float>(i)},
                                                 {0, h});
        Image* bg = item->AddComponent<Image>();
        bg->SetColor(static_cast<int>(i) == value_ ? Color{0.85f, 0.9f, 1, 1} : listColor);
        const int index = static_cast<int>(i);
        item->AddComponent<Button>()->onClick.AddListener([me, index] {
            if (!me) return;
            me->SetValue(index);
            me->Hide();
        });
        GameObject* label = w.CreateGameObject("Text", item->transform());
        // Stretched over the item but narrower by one font size, half of it on each side: 7 units
        // each for size 14.
        label->AddComponent<RectTransform>()->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-fontSize, 0});
        Text* t = label->AddComponent<Text>();
        t->SetText(options_[i]);
        t->SetFontSize(fontSize);
        t->SetColor(itemTextColor);
        t->alignment = TextAnchor::MiddleLeft;
        // Lets touches on the text reach the item's button.
        t->raycastTarget = false;
    }
    blocker_ = Ref<GameObject>(blocker);
    list_ = Ref<GameObject>(list);
}

void Dropdown::Hide() {
    if (GameObject* list = list_.Get()) world().Destroy(list);
    if (GameObject* blocker = blocker_.Get()) world().Destroy(blocker);
    // Resetting makes IsExpanded false at once, and a repeated Hide then does nothing.
    list_.Reset();
    blocker_.Reset();
}

} // namespace engine
