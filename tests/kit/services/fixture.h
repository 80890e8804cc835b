#pragma once
// A running kit for one test: a world with the shipped assets, a silent audio system, a throw-away store, and a
// hub object carrying the configuration, the data manager and the manager under test.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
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
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace services_test {

// The clock steps 0.01 s a frame, so throttle windows land on exact frames.
struct KitWorld {
    engine::SimulatedClock clock{0.01};
    std::unique_ptr<engine::World> world;
    engine::MemorySink sink;
    std::filesystem::path dataDir;
    std::unique_ptr<engine::AssetDatabase> db;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::shared_ptr<Pellara::Hubwork::PLConfig> config = std::make_shared<Pellara::Hubwork::PLConfig>();
    engine::GameObject* hubObject = nullptr;
    Pellara::Hubwork::PLManager* hub = nullptr;
    Pellara::Hubwork::PLDataManager* data = nullptr;

    KitWorld() {
        engine::WorldSettings settings;
        settings.clock = &clock;
        world = std::make_unique<engine::World>(settings);
        world->log().AddSink(&sink);
        std::random_device rd;
        dataDir = std::filesystem::temp_directory_path() / ("pellara-services-" + std::to_string(rd()));
        std::filesystem::create_directories(dataDir);

        db = std::make_unique<engine::AssetDatabase>(std::string(PELLARA_SOURCE_DIR) + "/assets", world->log());
        engine::RegisterStandardLoaders(*db);
        engine::RegisterAudioLoaders(*db);
        world->SetService<engine::AssetDatabase>(db.get());
        Pellara::AResourcesManager::Bind(db.get(), &world->log());

        engine::AudioSettings audioSettings;
        audioSettings.silent = true;
        audio = std::make_unique<engine::AudioSystem>(*world, audioSettings);

        engine::PlayerPrefsSettings prefsSettings;
        prefsSettings.path = (dataDir / "prefs.sqlite").string();
        prefs = std::make_unique<engine::PlayerPrefs>(prefsSettings, world->log());
        Pellara::ADataManager::Bind(prefs.get(), &world->log());

        engine::RegisterAudioTypes(world->registry());
        Pellara::Hubwork::RegisterHubTypes(world->registry());
        Pellara::Hubwork::RegisterServicesTypes(world->registry());
    }

    ~KitWorld() {
        world->Quit();
        audio.reset();
        Pellara::ADataManager::Bind(nullptr);
        Pellara::AResourcesManager::Bind(nullptr, nullptr);
        prefs.reset();
        world->log().RemoveSink(&sink);
        world.reset();
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }

    // The hub object with the hub, the configuration and the data manager, plus `T` made as a template copy
    // would make it: every creation step in rank order.
    template <class T> T* StartKit(const std::function<void(T&)>& setUp = {}) {
        world->BeginCreateBatch();
        hubObject = world->CreateGameObject("PLManager");
        hub = hubObject->AddComponent<Pellara::Hubwork::PLManager>();
        hub->plConfig = config;
        data = hubObject->AddComponent<Pellara::Hubwork::PLDataManager>();
        T* manager = hubObject->AddComponent<T>();
        if (setUp) setUp(*manager);
        world->EndCreateBatch();
        return manager;
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame();
    }

    size_t ErrorCount() const {
        size_t n = 0;
        for (const auto& e : sink.Entries()) n += e.level == engine::LogLevel::Error ? 1 : 0;
        return n;
    }
};

} // namespace services_test
