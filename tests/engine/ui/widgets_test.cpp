/*
 * Drives toggles, sliders, input fields, dropdowns and tweens the way a player would, then
 * compares widget state and the events that listeners recorded. Each fixture builds its widget on
 * a canvas whose scale is 1 and adds its listeners during setup or at the start of the test.
 * Touches go through the fixture's gesture helpers, which run the frames themselves; injected text
 * and keys need a world.Frame() before their effect is checked.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "engine/ui/dropdown.h"
#include "engine/ui/input_field.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"
#include "engine/ui/ui_tweens.h"
#include "ui_test_fixture.h"

using namespace engine;
using uitest::UiFixture;

namespace {

struct WidgetFixture : UiFixture {
    GameObject* canvas = nullptr;
    void SetUp() override {
        ui.SetScreenSize(1248, 2688);
        canvas = MakeCanvas();
    }
    void InjectText(const char* utf8) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // Copies into the event's fixed-size buffer, cutting longer text and always ending it with
        // a null byte, so test strings must be short.
        SDL_strlcpy(e.text.text, utf8, sizeof(e.text.text));
        input.InjectSdlEvent(e);
    }
    // Sends press and release together, so one call stands for one keystroke. The same event is
    // reused, which keeps the key code equal in both.
    void InjectKey(SDL_Keycode key) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.keysym.sym = key;
        input.InjectSdlEvent(e);
        e.type = SDL_KEYUP;
        input.InjectSdlEvent(e);
    }
};

TEST_F(WidgetFixture, ToggleClickFlipsAndReportsTheNewValue) {
    GameObject* go = Make("Toggle", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    GameObject* check = Make("Check", go, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Toggle* toggle = go->AddComponent<Toggle>();
    toggle->graphic = Ref<Graphic>(check->GetComponent<Image>());
    std::vector<bool> seen;
    toggle->onValueChanged.AddListener([&](bool on) { seen.push_back(on); });

    // The toggle starts switched on, so the first tap turns it off and hides the check graphic.
    Tap(Centre(go));
    EXPECT_FALSE(toggle->isOn());
    EXPECT_FLOAT_EQ(check->GetComponent<Image>()->widgetAlpha(), 0);
    toggle->SetIsOn(false); // no change, no event
    toggle->SetIsOn(true);
    // Changes the state and the graphic but reports nothing, which is why only two values were
    // seen while the graphic is hidden again at the end.
    toggle->SetIsOnWithoutNotify(false);
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
    EXPECT_FLOAT_EQ(check->GetComponent<Image>()->widgetAlpha(), 0);
}

TEST_F(WidgetFixture, ToggleGroupKeepsOneOn) {
    ToggleGroup* group = canvas->AddComponent<ToggleGroup>();
    std::vector<Toggle*> toggles;
    for (int i = 0; i < 3; ++i) {
        GameObject* go = Make("T", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {i * 200.0f - 200, 0}, {100, 100});
        Toggle* t = go->AddComponent<Toggle>();
        // Toggles start on, so the second and third are switched off before joining the group,
        // leaving one on from the start.
        t->SetIsOnWithoutNotify(i == 0);
        t->SetGroup(group);
        toggles.push_back(t);
    }
    Tap(Centre(toggles[2]->gameObject()));
    EXPECT_FALSE(toggles[0]->isOn());
    EXPECT_TRUE(toggles[2]->isOn());
    Tap(Centre(toggles[2]->gameObject())); // the last one on stays on
    EXPECT_TRUE(toggles[2]->isOn());
    // With this set, tapping the active toggle may leave the group with none on; before, the same
    // tap had no effect.
    group->allowSwitchOff = true;
    Tap(Centre(toggles[2]->gameObject()));
    EXPECT_FALSE(group->AnyTogglesOn());
}

struct SliderFixture : WidgetFixture {
    Slider* slider = nullptr;
    RectTransform* fill = nullptr;
    RectTransform* handle = nullptr;
    UiBox area;
    std::vector<float> seen;
    void SetUp() override {
        // The base setup has to run first, because it creates the canvas the slider is attached
        // to.
        WidgetFixture::SetUp();
        GameObject* go = Make("Slider", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {1000, 60});
        GameObject* fillArea = Make("Fill Area", go, {0, 0}, {1, 1}, {0, 0}, {0, 0}, false);
        fill = Make("Fill", fillArea, {0, 0}, {0, 1}, {0, 0}, {0, 0})->GetComponent<RectTransform>();
        // The area is inset by the handle's width, 40, giving 960 pixels from x = 144 to 1104, so
        // the handle's centre can reach both ends without the handle leaving the slider.
        GameObject* handleArea = Make("Handle Area", go, {0, 0}, {1, 1}, {0, 0}, {-40, 0}, false);
        handle = Make("Handle", handleArea, {0, 0}, {0, 1}, {0, 0}, {40, 0})->GetComponent<RectTransform>();
        slider = go->AddComponent<Slider>();
        slider->fillRect = Ref<RectTransform>(fill);
        slider->handleRect = Ref<RectTransform>(handle);
        slider->SetMaxValue(10);
        // Added after SetMaxValue(), so the recorded values start with the test's own actions.
        slider->onValueChanged.AddListener([this](float v) { seen.push_back(v); });
        area = handleArea->GetComponent<RectTransform>()->ScreenRect();
    }
    // Maps a fraction of the handle area to a screen point: 0.25 gives 144 + 240 = 384, which for
    // a range of 0 to 10 means a value of 2.5. Fractions outside 0 to 1 land beyond the area.
    Vec2 At(float t) const { return {area.x + area.width * t, area.center().y}; }
};

TEST_F(SliderFixture, DragSetsTheValueAlongTheHandleArea) {
    Down(At(0.25f));
    EXPECT_NEAR(slider->value(), 2.5f, 1e-4f);
    MoveTo(At(0.7f));
    EXPECT_NEAR(slider->value(), 7, 1e-4f);
    MoveTo({At(1).x + 300, At(1).y}); // past the end: clamped
    EXPECT_FLOAT_EQ(slider->value(), 10);
    // The value is already 10, so the release adds no event and three remain: one for the press
    // and one for each move.
    Up(At(1));
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 1);
    EXPECT_FLOAT_EQ(handle->anchorMin().x, 1);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_FLOAT_EQ(seen.back(), 10);
}

TEST_F(SliderFixture, WholeNumbersRoundAndSetValueClamps) {
    slider->SetWholeNumbers(true);
    // A third of the way gives 3.3, rounded to 3. The release at the same point changes nothing
    // and so is not reported.
    Down(At(0.33f));
    Up(At(0.33f));
    EXPECT_FLOAT_EQ(slider->value(), 3);
    slider->SetValue(42);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    slider->SetValue(-3);
    EXPECT_FLOAT_EQ(slider->value(), 0);
    EXPECT_FLOAT_EQ(fill->anchorMax().x, 0);
    slider->SetValue(0); // unchanged: no event
    slider->SetValue(4.4f);
    // The values are recorded after clamping and rounding: 42 became 10, -3 became 0, and 4.4
    // became 4.
    EXPECT_EQ(seen, (std::vector<float>{3, 10, 0, 4}));
    slider->SetInteractable(false);
    // This press would set 9 if the slider still took input.
    Down(At(0.9f));
    EXPECT_FLOAT_EQ(slider->value(), 4);
}

struct FieldFixture : WidgetFixture {
    InputField* field = nullptr;
    Text* label = nullptr;
    Image* placeholder = nullptr;
    std::vector<std::string> changes, ends;
    void SetUp() override {
        WidgetFixture::SetUp();
        GameObject* go = Make("Field", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 100});
        label = Make("Text", go, {0, 0}, {1, 1}, {0, 0}, {0, 0}, false)->AddComponent<Text>();
        placeholder = Make("Placeholder", go, {0, 0}, {1, 1}, {0, 0}, {0, 0})->GetComponent<Image>();
        // The placeholder's image covers the whole field, so it is taken out of hit testing to
        // leave presses to the field itself.
        placeholder->raycastTarget = false;
        field = go->AddComponent<InputField>();
        field->textComponent = Ref<Text>(label);
        field->placeholder = Ref<Graphic>(placeholder);
        field->onValueChanged.AddListener([this](const std::string& s) { changes.push_back(s); });
        field->onEndEdit.AddListener([this](const std::string& s) { ends.push_back(s); });
    }
};

TEST_F(FieldFixture, TypedTextReachesTheFocusedFieldOnly) {
    InjectText("ignored"); // not focused yet
    world.Frame();
    EXPECT_EQ(field->text(), "");
    Tap(Centre(field->gameObject()));
    EXPECT_TRUE(field->isFocused());
    EXPECT_TRUE(input.textInputActive());
    // The two pieces are handled in order within one frame, and each produces its own change
    // event. The bytes C3 A9 are one character in UTF-8.
    InjectText("h\xC3\xA9");
    InjectText("llo");
    world.Frame();
    // The hex escape ends at the letter l only because l is not a hex digit; a letter from a to f
    // there would be read as part of it.
    EXPECT_EQ(field->text(), "h\xC3\xA9llo");
    EXPECT_EQ(label->text(), "h\xC3\xA9llo");
    EXPECT_FALSE(placeholder->enabled());
    InjectKey(SDLK_BACKSPACE);
    InjectKey(SDLK_BACKSPACE);
    InjectKey(SDLK_BACKSPACE);
    InjectKey(SDLK_BACKSPACE); // removes the two-byte é whole
    world.Frame();
    EXPECT_EQ(field->text(), "h");
    InjectKey(SDLK_RETURN);
    world.Frame();
    EXPECT_FALSE(field->isFocused());
    EXPECT_FALSE(input.textInputActive());
    // Two typed pieces and four backspaces give six changes, although they took only two frames.
    // Return ends the edit without changing the text.
    EXPECT_EQ(changes, (std::vector<std::string>{"h\xC3\xA9", "h\xC3\xA9llo", "h\xC3\xA9ll", "h\xC3\xA9l", "h\xC3\xA9", "h"}));
    EXPECT_EQ(ends, (std::vector<std::string>{"h"}));
}

TEST_F(FieldFixture, ContentTypeAndLimitFilterTyping) {
    field->contentType = InputField::ContentType::IntegerNumber;
    field->characterLimit = 4;
    field->ActivateInputField();
    InjectText("-1a2.3");
    InjectText("45");
    world.Frame();
    // The letter and the point are dropped, leaving -123, which already fills the limit of four
    // with the sign counted, so the second piece adds nothing.
    EXPECT_EQ(field->text(), "-123");
    field->contentType = InputField::ContentType::DecimalNumber;
    // A limit of 0 means no limit. Text set from code is filtered as well: the second point and
    // the x are dropped, and the field stays focused.
    field->characterLimit = 0;
    field->SetText("3.1.4x");
    EXPECT_EQ(field->text(), "3.14");
    // A press elsewhere ends the edit.
    Tap({10, 10});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(ends, (std::vector<std::string>{"3.14"}));
}

TEST_F(WidgetFixture, DropdownPicksAnOptionFromItsList) {
    GameObject* go = Make("Dropdown", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 80});
    Text* caption = Make("Label", go, {0, 0}, {1, 1}, {0, 0}, {0, 0}, false)->AddComponent<Text>();
    Dropdown* dropdown = go->AddComponent<Dropdown>();
    dropdown->captionText = Ref<Text>(caption);
    dropdown->AddOptions({"control", "a", "b"});
    std::vector<int> seen;
    dropdown->onValueChanged.AddListener([&](int v) { seen.push_back(v); });
    // Adding options to an empty dropdown shows the first one at once, without a change event.
    EXPECT_EQ(caption->text(), "control");

    Tap(Centre(go));
    ASSERT_TRUE(dropdown->IsExpanded());
    // The buttons are fetched while the list is open and follow the order of the options, so index
    // 2 is "b".
    const std::vector<Button*> items = dropdown->ItemButtons();
    ASSERT_EQ(items.size(), 3u);
    Tap(Centre(items[2]->gameObject()));
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(dropdown->value(), 2);
    EXPECT_EQ(caption->text(), "b");
    EXPECT_EQ(seen, (std::vector<int>{2}));

    // A touch beside the list closes it without a change.
    Tap(Centre(go));
    Tap({10, 2600});
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_EQ(seen.size(), 1u);
    dropdown->ClearOptions();
    EXPECT_EQ(caption->text(), "");
}

TEST_F(WidgetFixture, TweensDriveWidgetValues) {
    GameObject* go = Make("Gauge", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    Image* image = go->GetComponent<Image>();
    image->type = Image::Type::Filled;
    image->SetFillAmount(0.2f);
    bool done = false;
    // The target lies beyond the full amount, so the image's clamping has to bring the final value
    // to 1. The completion callback captures a local by reference, which must outlive the tween.
    FillAmount(image, 1.7f, 0.5f).OnComplete([&] { done = true; });
    FadeImage(image, 0.25f, 0.5f);
    AnchorPosX(go->GetComponent<RectTransform>(), 355, 0.5f).SetEase(Ease::OutBounce);
    // Forty frames have to cover the half second, so they must average at least 0.0125 s each.
    for (int i = 0; i < 40; ++i) world.Frame();
    EXPECT_TRUE(done);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    EXPECT_FLOAT_EQ(image->color().a, 0.25f);
    EXPECT_FLOAT_EQ(go->GetComponent<RectTransform>()->anchoredPosition().x, 355);

    // Destroying the widget stops its tweens.
    ColorImage(image, Color{1, 0, 0, 1}, 1);
    EXPECT_TRUE(tweens.IsTweening(Ref<Object>(image)));
    world.DestroyImmediate(go);
    // The count is checked after one more frame, in which the tween system can drop the tween of
    // the destroyed image.
    world.Frame();
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

} // namespace
