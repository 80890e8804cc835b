// PlayEffect on the game's hot path: an effect whose element is pooled and still inside its throttle window.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/services_registration.h"
#include "kit/services/sound_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace {

using Pellara::Hubwork::SoundManager;

// Sets up a silent audio system, a preferences store and a hub object carrying the sound manager,
// then times repeated requests for one effect. Assets, preferences and type registrations are put
// in place before the components that are created on the hub. The effect is played once before the
// loop, so the timed calls never include its first play. Teardown runs in the opposite direction:
// the world quits, the global bindings are cleared, the local objects are destroyed and the
// directory goes last.
void BM_PlayEffectPooledThrottled(benchmark::State& state) {
    // The final 0 keeps a driver already chosen in the environment.
    setenv("ALSOFT_DRIVERS", "null", 0);
    namespace fs = std::filesystem;
    const fs::path dataDir = fs::temp_directory_path() / "pellara-services-bench";
    fs::create_directories(dataDir);
    {
        engine::World world;
        engine::AssetDatabase db(std::string(PELLARA_SOURCE_DIR) + "/assets", world.log());
        engine::RegisterStandardLoaders(db);
        engine::RegisterAudioLoaders(db);
        world.SetService<engine::AssetDatabase>(&db);
        Pellara::AResourcesManager::Bind(&db, &world.log());
        engine::AudioSettings audioSettings;
        audioSettings.silent = true;
        engine::AudioSystem audio(world, audioSettings);
        engine::PlayerPrefsSettings prefsSettings;
        prefsSettings.path = (dataDir / "prefs.sqlite").string();
        engine::PlayerPrefs prefs(prefsSettings, world.log());
        Pellara::ADataManager::Bind(&prefs, &world.log());
        engine::RegisterAudioTypes(world.registry());
        Pellara::Hubwork::RegisterHubTypes(world.registry());
        Pellara::Hubwork::RegisterServicesTypes(world.registry());

        auto config = std::make_shared<Pellara::Hubwork::PLConfig>();
        config->SoundEffect = true;
        world.BeginCreateBatch();
        // The configuration and the sound element prefab are both assigned before the batch is
        // closed and the first frame runs.
        engine::GameObject* hubObject = world.CreateGameObject("PLManager");
        hubObject->AddComponent<Pellara::Hubwork::PLManager>()->plConfig = config;
        hubObject->AddComponent<Pellara::Hubwork::PLDataManager>();
        SoundManager* sound = hubObject->AddComponent<SoundManager>();
        sound->pfSoundElement = db.Load<engine::Prefab>("Prefabs/Kit/SoundElement");
        world.EndCreateBatch();
        world.Frame();
        // A few other pooled effects, as in a level.
        for (const char* name : {"Win", "Jump", "Punch2", "Punch3", "Coins", "Woosh"}) sound->PlayEffect(name);
        // This first play must succeed, or the benchmark is marked as failed; the loop repeats the
        // same arguments.
        if (!sound->PlayEffect("Punch1", 1, 1.1f, "", 0.03f)) state.SkipWithError("the effect did not play");

        for (auto _ : state) benchmark::DoNotOptimize(sound->PlayEffect("Punch1", 1, 1.1f, "", 0.03f));
        state.counters["budget"] = 2000; // ns

        world.Quit();
        // The bindings hold pointers to prefs and db, which are locals of this block, so they are
        // cleared before those objects go out of scope.
        Pellara::ADataManager::Bind(nullptr);
        Pellara::AResourcesManager::Bind(nullptr, nullptr);
    }
    // The block above has closed the preferences by now, and the error code overload reports a
    // failed removal without throwing.
    std::error_code ec;
    fs::remove_all(dataDir, ec);
}
BENCHMARK(BM_PlayEffectPooledThrottled);

} // namespace
