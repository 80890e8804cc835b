#pragma once
// A hub with the kit's analytics managers on one object, over a store in a temporary folder and the desktop
// platform, driven by a simulated clock of 0.25 s per frame (exact in binary, so play times are exact).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "kit/analytics/ab_testing_manager.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/analytics_registration.h"
#include "kit/analytics/attribution_registration.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/analytics/request_manager.h"
#include "kit/analytics/tenjin_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/local_http_server.h"

namespace kit_test {

using namespace Pellara::Hubwork;

class HubFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;

    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("pellara-analytics-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::PlayerPrefsSettings prefsSettings;
        prefsSettings.path = (dir_ / "prefs.sqlite").string();
        prefs_ = std::make_unique<engine::PlayerPrefs>(prefsSettings, storeLog_);
        Pellara::ADataManager::Bind(prefs_.get(), &storeLog_);
        engine::PlatformSettings platformSettings;
        platformSettings.dataDir = (dir_ / "platform").string();
        platformSettings.packageId = "com.pellara.test";
        platform_ = std::make_unique<engine::Platform>(platformSettings);
        PLManager::SetTestBuildOverride(true);
        // Nobody listens there: documents posted by tests that do not watch the network go nowhere, quickly.
        RequestManager::URL_PROD = "http://127.0.0.1:" + std::to_string(test_support::ClosedPort()) + "/v";
        RequestManager::DEV_MODE = false;
        config = std::make_shared<PLConfig>();
        config->gamePlId = "pellara-test";
        config->activeLogs = PLLogCategories::HWRequests;
    }

    void TearDown() override {
        world.reset();
        Pellara::ADataManager::Bind(nullptr);
        prefs_.reset();
        platform_.reset();
        PLManager::SetTestBuildOverride(std::nullopt);
        RequestManager::URL_PROD.clear();
        RequestManager::DEV_MODE = false;
        AnalyticsManager::SHOW_DEBUG = false;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    // One run of the application: a new world holding the hub template's managers. The store and the platform
    // outlive runs, as on a device.
    void Launch(bool withPlatform = true) {
        world.reset();
        sink.Clear();
        clock_ = std::make_unique<engine::SimulatedClock>(kFrame);
        world = std::make_unique<engine::World>(engine::WorldSettings{clock_.get()});
        world->log().AddSink(&sink);
        RegisterHubTypes(world->registry());
        RegisterAnalyticsTypes(world->registry());
        RegisterAttributionTypes(world->registry());
        if (withPlatform) world->SetService<engine::Platform>(platform_.get());

        engine::GameObject* go = world->CreateGameObject("PLManager");
        world->BeginCreateBatch();
        hub = go->AddComponent<PLManager>();
        hub->plConfig = config;
        data = go->AddComponent<PLDataManager>();
        request = go->AddComponent<RequestManager>();
        request->quitWaitSeconds = quitWaitSeconds;
        analytics = go->AddComponent<AnalyticsManager>();
        ab = go->AddComponent<ABTestingManager>();
        mmp = go->AddComponent<MmpManager>();
        tenjin = go->AddComponent<TenjinManager>();
        mmp->tenjinManager = tenjin;
        world->EndCreateBatch();
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) world->Frame();
    }

    engine::Platform& platform() { return *platform_; }

    std::shared_ptr<PLConfig> config;
    float quitWaitSeconds = 2.0f;
    engine::MemorySink sink;
    std::unique_ptr<engine::World> world;
    PLManager* hub = nullptr;
    PLDataManager* data = nullptr;
    RequestManager* request = nullptr;
    AnalyticsManager* analytics = nullptr;
    ABTestingManager* ab = nullptr;
    MmpManager* mmp = nullptr;
    TenjinManager* tenjin = nullptr;

private:
    std::filesystem::path dir_;
    engine::Log storeLog_;
    std::unique_ptr<engine::PlayerPrefs> prefs_;
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<engine::SimulatedClock> clock_;
};

} // namespace kit_test
