#pragma once
// A hub with the kit's analytics managers on one object in the test world, over the desktop platform, driven by
// a simulated clock of 0.25 s per frame (exact in binary, so play times are exact).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/platform.h"
#include "kit/analytics/ab_testing_manager.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/analytics/request_manager.h"
#include "kit/analytics/tenjin_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/local_http_server.h"
#include "tests/support/test_world.h"

namespace kit_test {

using namespace Pellara::Hubwork;

class HubFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 0.25;

    void SetUp() override {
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
        run_.reset();
        world = nullptr;
        platform_.reset();
        PLManager::SetTestBuildOverride(std::nullopt);
        RequestManager::URL_PROD.clear();
        RequestManager::DEV_MODE = false;
        AnalyticsManager::SHOW_DEBUG = false;
    }

    // One run of the application: a new world, with the platform unless `withPlatform` is false. The folder (its
    // store) and the platform outlive runs, as on a device.
    void NewWorld(bool withPlatform = true) {
        run_.reset();
        test_support::TestWorldSettings settings = test_support::KitSettings();
        settings.frameSeconds = kFrame;
        settings.folder = dir_.path();
        settings.assets.clear();
        settings.platform = false;
        run_ = std::make_unique<test_support::TestWorld>(settings);
        world = &run_->world;
        if (withPlatform) world->SetService<engine::Platform>(platform_.get());
    }
    // A run whose hub object holds the hub template's managers.
    void Launch(bool withPlatform = true) {
        NewWorld(withPlatform);
        const test_support::HubObject made = run_->StartHub(config, [this](engine::GameObject& go) {
            request = go.AddComponent<RequestManager>();
            request->quitWaitSeconds = quitWaitSeconds;
            analytics = go.AddComponent<AnalyticsManager>();
            ab = go.AddComponent<ABTestingManager>();
            mmp = go.AddComponent<MmpManager>();
            tenjin = go.AddComponent<TenjinManager>();
            mmp->tenjinManager = tenjin;
        });
        hub = made.hub;
        data = made.data;
    }

    void Frames(int n) { run_->Frames(n); }
    // The log of the current run.
    engine::MemorySink& sink() { return run_->sink; }
    const engine::MemorySink& sink() const { return run_->sink; }
    engine::Platform& platform() { return *platform_; }

    std::shared_ptr<PLConfig> config;
    float quitWaitSeconds = 2.0f;
    engine::World* world = nullptr;
    PLManager* hub = nullptr;
    PLDataManager* data = nullptr;
    RequestManager* request = nullptr;
    AnalyticsManager* analytics = nullptr;
    ABTestingManager* ab = nullptr;
    MmpManager* mmp = nullptr;
    TenjinManager* tenjin = nullptr;

private:
    test_support::TempDir dir_{"pellara-analytics"};
    std::unique_ptr<engine::Platform> platform_;
    std::unique_ptr<test_support::TestWorld> run_;
};

} // namespace kit_test
