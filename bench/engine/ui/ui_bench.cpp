// Layout and hit testing of a 300-widget screen: 20 nested panels, each with a header image, a text, a button
// with its label, a filled gauge with its icon and five small images (15 widgets per panel).
#include <benchmark/benchmark.h>

#include "engine/core/world.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

using namespace engine;

namespace {

GameObject* Child(World& w, GameObject* parent, Vec2 aMin, Vec2 aMax, Vec2 pos, Vec2 size) {
    GameObject* go = w.CreateGameObject("W", parent->transform());
    go->AddComponent<RectTransform>()->Set(aMin, aMax, {0.5f, 0.5f}, pos, size);
    return go;
}

struct Screen {
    World world;
    UiSystem ui{world, [] {
                    UiSettings s;
                    s.screenWidth = 1080;
                    s.screenHeight = 2340;
                    return s;
                }()};
    int widgets = 0;

    Screen() {
        GameObject* canvas = world.CreateGameObject("Canvas");
        canvas->AddComponent<CanvasScaler>();
        canvas->AddComponent<Canvas>();
        GameObject* parent = canvas;
        for (int p = 0; p < 20; ++p) {
            // Panels nest five deep, then start again from the canvas.
            if (p % 5 == 0) parent = canvas;
            GameObject* panel = Child(world, parent, {0.05f, 0.05f}, {0.95f, 0.95f}, {0, -10}, {0, 0});
            panel->AddComponent<Image>();
            ++widgets;
            for (int k = 0; k < 5; ++k) {
                GameObject* img = Child(world, panel, {0.1f * k, 0.8f}, {0.1f * k + 0.1f, 0.9f}, {0, 0}, {0, 0});
                img->AddComponent<Image>()->raycastTarget = k % 2 == 0;
                ++widgets;
            }
            GameObject* title = Child(world, panel, {0.5f, 1}, {0.5f, 1}, {0, -40}, {500, 60});
            title->AddComponent<Text>()->SetText("Panel");
            ++widgets;
            for (int b = 0; b < 3; ++b) {
                GameObject* button = Child(world, panel, {0.5f, 0}, {0.5f, 0}, {0, 100.0f + 120 * b}, {400, 100});
                button->AddComponent<Image>();
                button->AddComponent<Button>();
                GameObject* label = Child(world, button, {0, 0}, {1, 1}, {0, 0}, {0, 0});
                label->AddComponent<Text>()->SetText("Go");
                widgets += 2;
            }
            GameObject* gauge = Child(world, panel, {0, 0.5f}, {0, 0.5f}, {150, 0}, {200, 200});
            Image* fill = gauge->AddComponent<Image>();
            fill->type = Image::Type::Filled;
            fill->SetFillAmount(0.6f);
            GameObject* icon = Child(world, gauge, {0, 0}, {1, 1}, {0, 0}, {-20, -20});
            icon->AddComponent<Image>();
            widgets += 2;
            parent = panel;
        }
    }
};

void BM_LayoutAndHitTest300(benchmark::State& state) {
    Screen screen;
    float x = 0;
    for (auto _ : state) {
        screen.ui.UpdateLayout();
        // A touch per frame moving over the screen, as the event system tests it.
        x = x > 1000 ? 0 : x + 37;
        benchmark::DoNotOptimize(screen.ui.RaycastLaidOut({x + 20, 200 + x}));
    }
    state.counters["widgets"] = screen.widgets;
    state.counters["budget"] = 200; // us
}
BENCHMARK(BM_LayoutAndHitTest300)->Unit(benchmark::kMicrosecond);

} // namespace
