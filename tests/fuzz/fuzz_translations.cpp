// Translation files and the language catalog, read by the kit's translation manager.
#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "kit/services/i18n_catalog.h"
#include "kit/services/i18n_resources_manager.h"
#include "shared/store/a_resources_manager.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/fuzz/fuzz_target.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static engine::World world;
    static engine::AssetDatabase db(fuzz_support::ScratchDir().string(), world.log());
    // The setup runs once and in order: loaders, the database service and the resources binding
    // are in place before the manager component is created, and that component then serves every
    // later input.
    static Pellara::Hubwork::I18nResourcesManager* manager = [] {
        world.log().SetThreshold(engine::LogLevel::Error);
        engine::RegisterStandardLoaders(db);
        world.SetService<engine::AssetDatabase>(&db);
        Pellara::AResourcesManager::Bind(&db, &world.log());
        return world.CreateGameObject("I18n")->AddComponent<Pellara::Hubwork::I18nResourcesManager>();
    }();
    const std::string text = fuzz_support::Text(data, size);
    // The catalog parser takes the text straight from memory, while the translations go through a
    // file, so the second path also covers the asset loading.
    Pellara::Hubwork::I18nCatalog::Parse(text, "I18nCatalog.json", world.log());
    fuzz_support::WriteInput(fuzz_support::ScratchDir() / "I18n" / "Input.json", data, size);
    manager->LoadStrings("I18n/Input");
    // Without this the next input could be answered with the strings file already loaded under the
    // same path.
    db.UnloadUnused();
    return 0;
}
