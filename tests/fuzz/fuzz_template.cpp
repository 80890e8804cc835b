// Templates and scenes: the input as a .prefab and as a .scene, loaded and built into a world that knows the
// engine's UI, render and animation components.
#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/render/mesh.h"
#include "engine/render/render_registration.h"
#include "engine/ui/ui_registration.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The world and the database are built on the first input and kept for later ones, which
    // spares each run the registration below. The world comes first because the database is given
    // its log.
    static engine::World world;
    static engine::AssetDatabase db(fuzz_support::ScratchDir().string(), world.log());
    // The initialiser of a static runs once, so loaders and component types are registered a
    // single time, before any file is loaded.
    static const bool ready = [] {
        world.log().SetThreshold(engine::LogLevel::Error);
        engine::RegisterStandardLoaders(db);
        engine::RegisterAnimLoaders(db);
        engine::RegisterRenderLoaders(db);
        world.SetService<engine::AssetDatabase>(&db);
        engine::RegisterUiTypes(world.registry());
        engine::RegisterRenderTypes(world.registry());
        engine::RegisterAnimTypes(world.registry());
        return true;
    }();
    (void)ready;
    fuzz_support::WriteInput(fuzz_support::ScratchDir() / "Input.prefab", data, size);
    fuzz_support::WriteInput(fuzz_support::ScratchDir() / "Input.scene", data, size);
    // Both files share the stem "Input", and the requested type tells which one is meant.
    if (auto prefab = db.Load<engine::Prefab>("Input")) {
        if (engine::GameObject* go = engine::Instantiate(world, *prefab)) world.DestroyImmediate(go);
    }
    if (auto scene = db.Load<engine::SceneAsset>("Input")) {
        engine::LoadScene(world, *scene);
        world.UnloadScene();
    }
    // Both asset pointers have left their scope by now, so the database can drop them and the next
    // input is read from its new file.
    db.UnloadUnused();
    return 0;
}
