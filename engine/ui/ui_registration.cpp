/*
 * Tells the type registry which UI components exist and which named data fields each one reads.
 * RegisterUiTypes runs three groups of registrations, and within a group a base type is entered
 * before the types that point to it. Plain members are bound by member pointer, while values that
 * need a setter or sit in a nested struct go through a reading lambda. Direct writes skip the
 * setters, so Toggle and Slider bring their visuals in line later, when they wake or are enabled.
 */
#include "engine/ui/ui_registration.h"

#include <nlohmann/json.hpp>

#include "engine/assets/asset.h"
#include "engine/core/type_registry.h"
#include "engine/ui/canvas.h"
#include "engine/ui/dropdown.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/input_field.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/slider.h"
#include "engine/ui/text.h"
#include "engine/ui/toggle.h"

namespace engine {

namespace {

using nlohmann::json;

// A field read through a lambda (values kept behind setters, nested members).
template <class T>
FieldInfo Custom(const std::string& name, std::function<void(T&, const json&, LoadContext&)> read) {
    // Wraps the typed reader in the untyped signature that FieldInfo holds. The static_cast is
    // unchecked, so a field made for T may only be added to the entry of T or of a type derived
    // from it.
    return {name, [read](Component& c, const json& j, LoadContext& ctx) { read(static_cast<T&>(c), j, ctx); }};
}

void AddFields(TypeRegistry& registry, const TypeInfo& info, std::vector<FieldInfo> fields) {
    // Looks the entry up by name and type because the TypeInfo passed in is const. The new fields
    // are appended after those the entry already has.
    TypeInfo& target = registry.Entry(info.name, info.type);
    for (FieldInfo& f : fields) target.fields.push_back(std::move(f));
}

} // namespace

// The UI classes befriend this to register their private fields; one group of classes per function.
struct UiTypeRegistration {
    static void Layout(TypeRegistry& registry);
    static void Graphics(TypeRegistry& registry);
    static void Selectables(TypeRegistry& registry);
};

void RegisterUiTypes(TypeRegistry& registry) {
    UiTypeRegistration::Layout(registry);
    UiTypeRegistration::Graphics(registry);
    UiTypeRegistration::Selectables(registry);
}

// Rects, canvases and layout.
void UiTypeRegistration::Layout(TypeRegistry& registry) {
    // These members are private; naming them here works only because this struct is a friend of
    // the class, so the registrations must stay in its member functions.
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin_)
        .Field("anchorMax", &RectTransform::anchorMax_)
        .Field("pivot", &RectTransform::pivot_)
        .Field("anchoredPosition", &RectTransform::anchoredPosition_)
        .Field("sizeDelta", &RectTransform::sizeDelta_);
    registry.Register<Canvas>("Canvas").Field("sortOrder", &Canvas::sortOrder);
    registry.Register<CanvasScaler>("CanvasScaler")
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
    registry.Register<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
    registry.Register<GridLayoutGroup>("GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("childAlignment", &GridLayoutGroup::childAlignment);
}

// What draws: images and texts.
void UiTypeRegistration::Graphics(TypeRegistry& registry) {
    // The reference is kept because Image and Text pass its address to Base, which is why Graphic
    // has to be registered before them.
    const TypeInfo& graphic = registry.Register<Graphic>("Graphic")
                                  .Abstract()
                                  .Field("color", &Graphic::color_)
                                  .Field("raycastTarget", &Graphic::raycastTarget)
                                  .Info();
    // The key imageType fills the member named type. Data refers to the key, so the member can be
    // renamed freely, but a changed key no longer matches existing screens.
    registry.Register<Image>("Image")
        .Base(&graphic)
        .Field("sprite", &Image::sprite)
        .Field("imageType", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("preserveAspect", &Image::preserveAspect)
        .Field("fillCenter", &Image::fillCenter);
    // Find's result is dereferenced at once, so this must come after the registration of Image
    // just above.
    AddFields(registry, *registry.Find(typeid(Image)),
              {Custom<Image>("fillAmount", [](Image& i, const json& j, LoadContext& ctx) {
                  // Starts from the current amount, so if the read leaves v alone, the setter gets
                  // back the value the image already had.
                  float v = i.fillAmount();
                  ReadValue(j, v, ctx);
                  i.SetFillAmount(v);
              })});
    // The text and font size are written without SetText and SetFontSize, so the dirty flag is not
    // raised here. A new Text starts out dirty, and its first layout therefore picks up the loaded
    // values.
    registry.Register<Text>("Text")
        .Base(&graphic)
        .Field("text", &Text::text_)
        .Field("fontSize", &Text::fontSize_)
        .Field("alignment", &Text::alignment)
        .Field("bold", &Text::bold)
        .Field("richText", &Text::richText)
        .Field("bestFit", &Text::bestFit)
        .Field("minSize", &Text::minSize)
        .Field("maxSize", &Text::maxSize)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("horizontalOverflow", &Text::horizontalOverflow)
        .Field("outlineWidth", &Text::outlineWidth)
        .Field("outlineColor", &Text::outlineColor)
        .Field("shadowOffset", &Text::shadowOffset)
        .Field("shadowColor", &Text::shadowColor);
}

// What a player presses, drags or types into.
void UiTypeRegistration::Selectables(TypeRegistry& registry) {
    // Registered first in this group, as Button, Toggle, Slider, Dropdown and InputField below all
    // name it as their base.
    const TypeInfo& selectable = registry.Register<Selectable>("Selectable")
                                     .Field("targetGraphic", &Selectable::targetGraphic)
                                     .Info();
    using S = Selectable;
    // The colours are flat keys in the data but live inside the nested colors struct. A member
    // pointer cannot reach a member of a member, so each one gets a lambda that reads straight
    // into place.
    AddFields(registry, selectable,
              {
                  Custom<S>("interactable",
                            [](S& s, const json& j, LoadContext& ctx) {
                                // A local copy is needed because the flag is reached only through
                                // its getter and setter here; the setter then gets the final
                                // value.
                                bool v = s.interactable();
                                ReadValue(j, v, ctx);
                                s.SetInteractable(v);
                            }),
                  Custom<S>("normalColor", [](S& s, const json& j, LoadContext& ctx) { ReadValue(j, s.colors.normalColor, ctx); }),
                  Custom<S>("highlightedColor",
                            [](S& s, const json& j, LoadContext& ctx) { ReadValue(j, s.colors.highlightedColor, ctx); }),
                  Custom<S>("pressedColor", [](S& s, const json& j, LoadContext& ctx) { ReadValue(j, s.colors.pressedColor, ctx); }),
                  Custom<S>("disabledColor",
                            [](S& s, const json& j, LoadContext& ctx) { ReadValue(j, s.colors.disabledColor, ctx); }),
                  Custom<S>("colorMultiplier",
                            [](S& s, const json& j, LoadContext& ctx) { ReadValue(j, s.colors.colorMultiplier, ctx); }),
              });
    registry.Register<Button>("Button").Base(&selectable).Field("onClick", &Button::onClick);
    // Loading isOn and group only fills the members: no event fires and the group does not yet
    // know the toggle. Toggle::Awake then sets the mark and OnEnable registers with the group.
    registry.Register<Toggle>("Toggle")
        .Base(&selectable)
        .Field("isOn", &Toggle::isOn_)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group_)
        .Field("onValueChanged", &Toggle::onValueChanged);
    registry.Register<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    // The raw writes make the order of the keys harmless. Were value set to 5 through SetValue
    // while the maximum was still the default 1, it would be cut to 1 before a maximum of 10
    // arrived. Instead all are stored as given, and Slider::OnEnable clamps once at the end.
    registry.Register<Slider>("Slider")
        .Base(&selectable)
        .Field("minValue", &Slider::min_)
        .Field("maxValue", &Slider::max_)
        .Field("wholeNumbers", &Slider::whole_)
        .Field("value", &Slider::value_)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("direction", &Slider::direction)
        .Field("onValueChanged", &Slider::onValueChanged);
    // The options and the selected value are likewise stored as they come, so a value may be read
    // before the options it refers to.
    registry.Register<Dropdown>("Dropdown")
        .Base(&selectable)
        .Field("options", &Dropdown::options_)
        .Field("value", &Dropdown::value_)
        .Field("captionText", &Dropdown::captionText)
        .Field("itemHeight", &Dropdown::itemHeight)
        .Field("listColor", &Dropdown::listColor)
        .Field("itemTextColor", &Dropdown::itemTextColor)
        .Field("itemFontSize", &Dropdown::itemFontSize)
        .Field("onValueChanged", &Dropdown::onValueChanged);
    // The text goes straight into its member, so characterLimit and contentType are not applied to
    // it by this step, whichever key is read first.
    registry.Register<InputField>("InputField")
        .Base(&selectable)
        .Field("text", &InputField::text_)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("contentType", &InputField::contentType)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Field("onEndEdit", &InputField::onEndEdit);
}

} // namespace engine
