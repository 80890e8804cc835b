#pragma once
// Shared fixture of the hub tests: a temporary folder whose store each launch reopens (as a restart would), a
// test world per launch with the kit's types, the real analytics manager, the real attribution layer with its
// SendEvent recorded, and a recording analytics SDK.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/prefab.h"
#include "engine/sdk/analytics_sdk.h"
#include "kit/analytics/analytics_manager.h"
#include "kit/analytics/mmp_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "tests/support/test_world.h"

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

// One run of the application on the test's folder (a restart is a new Launch on the same folder): the test world
// with no platform, optionally an assets folder.
class Launch : public test_support::TestWorld {
public:
    explicit Launch(const fs::path& folder, const fs::path& assetsRoot = {})
        : TestWorld(Settings(folder, assetsRoot)) {
        world.registry().Register<RecordingMmp>("RecordingMmp").Rank(-15);
        world.SetService<engine::AnalyticsSdk>(&sdk);
    }
    ~Launch() override { world.Quit(); } // while the recording SDK lives
    // The game records of the analytics session, as the hub reported them.
    std::vector<GameData> Games() { return analytics->GetSession().games; }

    // The hub object as the template builds it: hub, data manager, analytics and the attribution layer. `config`
    // (when given) is set on the hub before its creation step, as a template reference would be.
    PLManager* MakeHub(std::shared_ptr<PLConfig> config = std::make_shared<PLConfig>()) {
        return StartHub(std::move(config), [this](engine::GameObject& go) {
                   analytics = go.AddComponent<AnalyticsManager>();
                   mmp = go.AddComponent<RecordingMmp>();
               }).hub;
    }

    RecordingAnalyticsSdk sdk;
    AnalyticsManager* analytics = nullptr;
    RecordingMmp* mmp = nullptr;

private:
    static test_support::TestWorldSettings Settings(const fs::path& folder, const fs::path& assetsRoot) {
        test_support::TestWorldSettings settings = test_support::KitSettings();
        settings.folder = folder;
        settings.assets = assetsRoot.string();
        settings.platform = false;
        return settings;
    }
};

class HubTest : public ::testing::Test {
protected:
    void TearDown() override {
        PLManager::SetTestBuildOverride(std::nullopt);
        PLDataManager::SetClockOverride(nullptr);
    }

    test_support::TempDir dir{"pellara-hub"};
};

} // namespace hub_test
