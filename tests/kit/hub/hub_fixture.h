#pragma once
// Shared fixture of the hub tests: a temporary store reopened per launch (as a restart would), a world per
// launch with the kit's types registered, the real analytics manager, the real attribution layer with its
// SendEvent recorded, and a recording analytics SDK.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "engine/sdk/analytics_sdk.h"
#include "engine/ui/ui_registration.h"
#include "kit/ads/ads_registration.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/analytics_registration.h"
#include "kit/analytics/attribution_registration.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_registration.h"
#include "kit/services/services_registration.h"
#include "shared/store/a_data_manager.h"

namespace hub_test {

namespace fs = std::filesystem;
using namespace Pellara::Hubwork;

class RecordingMmp : public MmpManager {
public:
    void SendEvent(const std::string& eventName) override { sent.push_back(eventName); }
    std::vector<std::string> sent;
};

class RecordingAnalyticsSdk final : public engine::AnalyticsSdk {
public:
    void CheckAndFixDependencies(std::function<void(engine::AnalyticsDependencyStatus)>) override {}
    void SetAnalyticsCollectionEnabled(bool) override {}
    void LogEvent(std::string_view name) override { events.emplace_back(name); }
    void LogEvent(std::string_view name, const std::vector<engine::AnalyticsParameter>&) override {
        events.emplace_back(name);
    }
    std::vector<std::string> events;
};

// One run of the application: a store opened on the shared file, a world, optionally an asset database.
class Launch {
public:
    Launch(const fs::path& storeFile, const fs::path& assetsRoot = {}) {
        world.log().AddSink(&sink);
        prefs = std::make_unique<engine::PlayerPrefs>(engine::PlayerPrefsSettings{storeFile.string()}, world.log());
        Pellara::ADataManager::Bind(prefs.get(), &world.log());
        RegisterHubTypes(world.registry());
        RegisterAnalyticsTypes(world.registry());
        RegisterAttributionTypes(world.registry());
        RegisterAdsTypes(world.registry());
        engine::RegisterUiTypes(world.registry());
        RegisterServicesTypes(world.registry());
        RegisterI18nTypes(world.registry());
        world.registry().Register<RecordingMmp>("RecordingMmp").Rank(-15);
        world.SetService<engine::AnalyticsSdk>(&sdk);
        if (!assetsRoot.empty()) {
            assets = std::make_unique<engine::AssetDatabase>(assetsRoot.string(), world.log());
            engine::RegisterStandardLoaders(*assets);
            RegisterHubLoaders(*assets);
            world.SetService<engine::AssetDatabase>(assets.get());
        }
    }
    // The game records of the analytics session, as the hub reported them.
    std::vector<GameData> Games() { return analytics->GetSession().games; }

    ~Launch() {
        world.Quit();
        Pellara::ADataManager::ForceSave();
        Pellara::ADataManager::Bind(nullptr);
        world.log().RemoveSink(&sink);
    }

    // The hub object as the template builds it: hub, data manager, analytics and the attribution layer. `config` (when
    // given) is set on the hub before its creation step, as a template reference would be.
    PLManager* MakeHub(std::shared_ptr<PLConfig> config = std::make_shared<PLConfig>()) {
        engine::GameObject* go = world.CreateGameObject("PLManager");
        world.BeginCreateBatch();
        PLManager* hub = go->AddComponent<PLManager>();
        hub->plConfig = std::move(config);
        go->AddComponent<PLDataManager>();
        analytics = go->AddComponent<AnalyticsManager>();
        mmp = go->AddComponent<RecordingMmp>();
        world.EndCreateBatch();
        return hub;
    }

    engine::World world;
    engine::MemorySink sink;
    RecordingAnalyticsSdk sdk;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::AssetDatabase> assets;
    AnalyticsManager* analytics = nullptr;
    RecordingMmp* mmp = nullptr;
};

class HubTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "pellara-hub-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
        store = dir / "prefs.sqlite";
    }
    void TearDown() override {
        PLManager::SetTestBuildOverride(std::nullopt);
        fs::remove_all(dir);
    }
    static void WriteFile(const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::FILE* f = std::fopen(file.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    fs::path dir;
    fs::path store;
};

} // namespace hub_test
