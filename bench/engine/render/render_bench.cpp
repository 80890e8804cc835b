// Offscreen frame time of a game-like scene at a phone's resolution (1080 x 2340): a floor, 60 boxes and
// capsules, one light, a sky. On software GL the figure is only reported. Each iteration reads the frame back,
// so the GPU work of the frame is finished inside the timing (the readback itself is part of the figure).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"

namespace {

using namespace engine;

std::shared_ptr<Material> Lit(const Color& c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
}

void BuildScene(World& world) {
    GameObject* cam = world.CreateGameObject("Camera");
    cam->transform()->SetPosition({0, 1.7f, -3});
    cam->transform()->SetEulerAngles({12, 0, 0});
    cam->AddComponent<Camera>();
    GameObject* sun = world.CreateGameObject("Sun");
    sun->transform()->SetEulerAngles({50, -30, 0});
    sun->AddComponent<Light>();

    GameObject* floor = world.CreateGameObject("Floor");
    floor->transform()->SetLocalScale({4, 1, 8});
    floor->transform()->SetPosition({0, 0, 30});
    auto* floorRenderer = floor->AddComponent<MeshRenderer>();
    floorRenderer->mesh = "Plane";
    floorRenderer->SetSharedMaterial(Lit({0.92f, 0.90f, 0.86f, 1}));

    const auto wood = Lit({0.62f, 0.42f, 0.24f, 1});
    const auto enemy = Lit({0.93f, 0.36f, 0.22f, 1});
    for (int i = 0; i < 60; ++i) {
        GameObject* go = world.CreateGameObject("Thing");
        const bool box = i % 2 == 0;
        go->transform()->SetPosition({static_cast<float>(i % 6) * 2.5f - 6.25f, box ? 0.5f : 1.0f,
                                      4 + static_cast<float>(i / 6) * 5});
        go->transform()->SetEulerAngles({0, static_cast<float>(i * 37 % 360), 0});
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = box ? "Box" : "Capsule";
        r->SetSharedMaterial(box ? wood : enemy);
    }
}

void BM_FrameAtPhoneResolution(benchmark::State& state) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World world;
    RenderSettings settings;
    settings.width = 1080;
    settings.height = 2340;
    settings.headless = true;
    RenderSystem render(world, settings);
    if (!render.ok()) {
        state.SkipWithError(render.error().c_str());
        return;
    }
    BuildScene(world);
    std::vector<uint8_t> pixels;
    int w = 0, h = 0;
    world.Frame();
    for (auto _ : state) {
        world.Frame();
        render.ReadPixels(pixels, w, h);
        benchmark::DoNotOptimize(pixels.data());
    }
    state.counters["drawCalls"] = render.stats().drawCalls;
    state.counters["triangles"] = render.stats().triangles;
}
BENCHMARK(BM_FrameAtPhoneResolution)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace
