/*
 * Builds the canvases and widgets the UI tests share and feeds touches to them. Each gesture
 * helper injects one touch phase and then runs a world frame, so its effects can be checked as
 * soon as it returns.
 */
#include "ui_test_fixture.h"

#include "engine/ui/ui_registration.h"

namespace uitest {

using namespace engine;

// The body runs after the world and its systems are constructed, so the UI types are in the
// registry before a test creates its first object.
UiFixture::UiFixture() { RegisterUiTypes(world.registry()); }

UiSettings UiFixture::Settings() {
    UiSettings s;
    s.screenWidth = 1080;
    s.screenHeight = 2340;
    return s;
}

GameObject* UiFixture::MakeCanvas(float match, int sortOrder) {
    GameObject* go = world.CreateGameObject("Canvas");
    CanvasScaler* scaler = go->AddComponent<CanvasScaler>();
    scaler->matchWidthOrHeight = match;
    go->AddComponent<Canvas>()->sortOrder = sortOrder;
    return go;
}

GameObject* UiFixture::Make(const std::string& name, GameObject* parent, Vec2 anchorMin, Vec2 anchorMax,
                            Vec2 position, Vec2 size, bool image) {
    GameObject* go = world.CreateGameObject(name, parent->transform());
    // The pivot is fixed at the middle, so the position names the rectangle's centre.
    go->AddComponent<RectTransform>()->Set(anchorMin, anchorMax, {0.5f, 0.5f}, position, size);
    if (image) go->AddComponent<Image>();
    return go;
}

void UiFixture::Down(Vec2 p, int finger) {
    input.InjectTouch(finger, TouchPhase::Began, p);
    world.Frame();
}

void UiFixture::MoveTo(Vec2 p, int finger) {
    input.InjectTouch(finger, TouchPhase::Moved, p);
    world.Frame();
}

void UiFixture::Up(Vec2 p, int finger) {
    input.InjectTouch(finger, TouchPhase::Ended, p);
    world.Frame();
}

void UiFixture::Tap(Vec2 p, int finger) {
    // Press and release fall in separate frames, so a tap takes two.
    Down(p, finger);
    Up(p, finger);
}

Vec2 UiFixture::Centre(GameObject* go) { return go->GetComponent<RectTransform>()->ScreenRect().center(); }

} // namespace uitest
