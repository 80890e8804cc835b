#pragma once
// Registers the UI components and their data fields, so screens are authored as prefab JSON:
//   RectTransform: "anchorMin", "anchorMax", "pivot", "anchoredPosition", "sizeDelta"
//   Canvas: "sortOrder"; CanvasScaler: "uiScaleMode" (0 constant, 1 scale with screen), "referenceResolution",
//     "matchWidthOrHeight", "scaleFactor"; CanvasGroup: "alpha", "interactable", "blocksRaycasts"
//   Graphic (Image, Text): "color", "raycastTarget"
//   Image: "sprite" {"asset"}, "imageType" (0 simple, 1 sliced, 2 filled), "fillMethod" (0 horizontal, 1 vertical,
//     2 radial90, 3 radial180, 4 radial360), "fillAmount", "fillOrigin", "fillClockwise", "preserveAspect",
//     "fillCenter"
//   Text: "text", "fontSize", "alignment" (0 upper-left .. 8 lower-right), "bold", "richText", "bestFit",
//     "minSize", "maxSize", "lineSpacing", "horizontalOverflow", "outlineWidth", "outlineColor",
//     "shadowOffset", "shadowColor"
//   Selectable (all widgets): "interactable", "targetGraphic" {"ref"}, "normalColor", "highlightedColor",
//     "pressedColor", "disabledColor", "colorMultiplier"
//   Button: "onClick" [bindings]; Toggle: "isOn", "graphic", "group", "onValueChanged";
//   ToggleGroup: "allowSwitchOff"
//   Slider: "minValue", "maxValue", "wholeNumbers", "value", "fillRect", "handleRect", "direction",
//     "onValueChanged"
//   Dropdown: "options" [texts], "value", "captionText", "itemHeight", "listColor", "itemTextColor",
//     "itemFontSize", "onValueChanged"
//   InputField: "text", "textComponent", "placeholder", "characterLimit", "contentType" (0 standard,
//     1 integer, 2 decimal), "onValueChanged", "onEndEdit"
//   GridLayoutGroup: "cellSize", "spacing", "padding" [left, right, top, bottom], "constraint",
//     "constraintCount", "childAlignment"
// Bindings: [{"target": {"ref": ..., "component": ...}, "method": "Name", "arg": 1}] (see ui_event.h).
namespace engine {

class TypeRegistry;

void RegisterUiTypes(TypeRegistry& registry);

} // namespace engine
