/*
 * Runs the hub through launches on one temporary folder and checks launch counting, game start and
 * finish reports, the diagnostic switches and creation from a template. A test builds a Launch,
 * gets its hub from MakeHub, from PLBootstrapper or by adding the component itself, drives it with
 * Frame and the game calls, then reads the hub, the log sink, the analytics session and the
 * recorders. Launches of one test share the stored values, so one has to end before the next opens
 * the folder. The launch count moves at the first Frame after creation, so tests reading it run a
 * frame first.
 */
#include "hub_fixture.h"

#include <algorithm>
#include <stdexcept>

#include "engine/platform/platform.h"
#include "shared/store/a_resources_manager.h"

namespace hub_test {
namespace {

struct LevelData {
    int stars = 0;
    std::string hand;
};
// Found by argument-dependent lookup, so it has to stay in the namespace of LevelData.
// nlohmann::json sorts object keys by name, which is why the expected text further down has "hand"
// before "stars" although they are written here the other way round.
void to_json(nlohmann::json& j, const LevelData& d) { j = nlohmann::json{{"stars", d.stars}, {"hand", d.hand}}; }

struct Unserializable {};
// Throws for every value, so the failure happens while the hub converts the level data and not in
// the test itself.
void to_json(nlohmann::json&, const Unserializable&) { throw std::runtime_error("no JSON form"); }

TEST_F(HubTest, FirstLaunchCountsOneAndTheSecondIsNotFirst) {
    {
        // The inner block ends this launch before the second one opens the same folder. Leaving it
        // quits the world, after which the static hub reference has to read as empty.
        Launch launch(dir.path());
        PLManager* hub = launch.MakeHub();
        EXPECT_EQ(PLManager::instance.Get(), hub);
        EXPECT_EQ(BaseManager::PLMANAGER.Get(), hub);
        EXPECT_TRUE(launch.sink.Contains("[Hubwork] PLManager : Initialize !", engine::LogLevel::Info));
        EXPECT_EQ(hub->GetPlayerLaunchCount(), 0); // counted at the first frame, not at creation
        launch.world.Frame();
        EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
        EXPECT_TRUE(hub->IsFirstTimeAppLaunched());
    }
    EXPECT_FALSE(PLManager::instance);
    Launch second(dir.path());
    PLManager* hub = second.MakeHub();
    second.world.Frame();
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 2);
    EXPECT_FALSE(hub->IsFirstTimeAppLaunched());
}

TEST_F(HubTest, TwentiethLaunchSendsItsEventWhenTheAttributionLayerInitialises) {
    const struct {
        int launch;
        bool sent;
    } cases[] = {{19, false}, {20, true}, {21, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.launch);
        Launch launch(dir.path());
        // Seeds the count one short because the first frame adds one: 19 becomes 20 in the middle
        // case. The seed also overwrites the count the previous case left in the shared folder.
        Pellara::ADataManager::SetInt(PLDataManager::PLAYER_LAUNCH_COUNT, c.launch - 1);
        launch.MakeHub();
        launch.world.Frame();
        EXPECT_TRUE(launch.mmp->sent.empty()); // nothing before the attribution layer is ready
        // The event goes out during this call, not during the frame that brought the count to 20,
        // so Init has to follow Frame here. The next test reverses the two.
        launch.mmp->Init();
        EXPECT_EQ(launch.mmp->sent, c.sent ? std::vector<std::string>{"20_game_launch"} : std::vector<std::string>{});
    }
}

TEST_F(HubTest, TwentiethLaunchSendsNothingWhenTheAttributionLayerWasAlreadyInitialised) {
    Launch launch(dir.path());
    Pellara::ADataManager::SetInt(PLDataManager::PLAYER_LAUNCH_COUNT, 19);
    launch.MakeHub();
    // At this point the stored count is still 19; the next frame raises it to 20, too late for
    // this Init. The second frame checks that the event is not sent late either.
    launch.mmp->Init(); // before the hub's start step
    launch.world.Frame();
    launch.world.Frame();
    EXPECT_TRUE(launch.mmp->sent.empty());
}

TEST_F(HubTest, StartsAndFinishesAlternate) {
    Launch launch(dir.path());
    PLManager* hub = launch.MakeHub();
    launch.world.Frame();

    hub->OnGameFinished(true); // finish without a start: nothing at all
    EXPECT_TRUE(launch.Games().empty());
    EXPECT_EQ(launch.analytics->GetSession().nb_win, 0);
    EXPECT_TRUE(launch.sdk.events.empty());
    EXPECT_EQ(hub->currentLevel(), 0);
    EXPECT_EQ(hub->dataManager()->GetPlayerGameCount(), 0);

    // The repeated start is ignored while a game is running: two calls leave one game record and a
    // game count of 1.
    hub->OnGameStarted(3);
    hub->OnGameStarted(3);
    EXPECT_TRUE(hub->HasGameStarted());
    EXPECT_EQ(hub->currentLevel(), 3);
    ASSERT_EQ(launch.Games().size(), 1u);
    EXPECT_EQ(launch.Games()[0].level, 3);
    EXPECT_EQ(hub->dataManager()->GetPlayerGameCount(), 1);

    // The second finish finds no running game, so nb_win stays at 1 and the milestone event is
    // sent once. A finish without level data is recorded as "{}".
    hub->OnGameFinished(true);
    hub->OnGameFinished(true);
    EXPECT_FALSE(hub->HasGameStarted());
    ASSERT_EQ(launch.Games().size(), 1u);
    EXPECT_EQ(launch.Games()[0].status, LevelStatus::WIN);
    EXPECT_EQ(launch.Games()[0].data, "{}");
    EXPECT_EQ(launch.analytics->GetSession().nb_win, 1);
    EXPECT_EQ(launch.mmp->sent, std::vector<std::string>{"3_level_reached"}); // the level milestone check ran

    hub->OnGameStarted(5); // a later start with another level is accepted
    EXPECT_EQ(hub->currentLevel(), 5);
    EXPECT_EQ(hub->dataManager()->GetPlayerGameCount(), 2);
}

TEST_F(HubTest, LevelEndDataReachesAnalyticsAsJson) {
    Launch launch(dir.path());
    PLManager* hub = launch.MakeHub();
    launch.world.Frame();

    hub->OnGameStarted(3);
    hub->OnGameFinished(false, 7.5f);
    hub->OnGameStarted(3);
    hub->OnGameFinished(true, 12.3f); // the float's own decimal form, not its widened double
    hub->OnGameStarted(3);
    hub->OnGameFinished(false, LevelData{2, "Kraken"});

    const std::vector<GameData> games = launch.Games();
    ASSERT_EQ(games.size(), 3u);
    EXPECT_EQ(games[0].status, LevelStatus::LOSE);
    EXPECT_EQ(games[0].data, R"({"score":7.5})");
    // Widening 12.3f to double before printing would give about 12.30000019 here. The 7.5 case
    // cannot show that, since 7.5 is exact in binary.
    EXPECT_EQ(games[1].data, R"({"score":12.3})");
    EXPECT_EQ(games[2].data, R"({"hand":"Kraken","stars":2})");
    // Losses still log the level end to the analytics SDK but check no milestone.
    EXPECT_EQ(launch.mmp->sent, std::vector<std::string>{"3_level_reached"});
    EXPECT_EQ(std::count(launch.sdk.events.begin(), launch.sdk.events.end(), "pl_level_finished"), 3);
}

TEST_F(HubTest, UnserializableLevelDataLogsTheLevelAndSendsEmptyObject) {
    Launch launch(dir.path());
    PLManager* hub = launch.MakeHub();
    launch.world.Frame();
    hub->OnGameStarted(4);
    // The exception must stay inside the hub: the win is still recorded, the data falls back to
    // "{}" and the game is closed, so a next start would not be blocked.
    hub->OnGameFinished(true, Unserializable{});

    EXPECT_TRUE(launch.sink.Contains("Could not generate Json from the data given at the end of level 4",
                                     engine::LogLevel::Error));
    ASSERT_EQ(launch.Games().size(), 1u);
    EXPECT_EQ(launch.Games()[0].status, LevelStatus::WIN);
    EXPECT_EQ(launch.Games()[0].data, "{}");
    EXPECT_FALSE(hub->HasGameStarted());
}

TEST_F(HubTest, StoreBuildClearsDiagnosticSwitchesAndTestBuildKeepsThem) {
    for (const bool testBuild : {false, true}) {
        SCOPED_TRACE(testBuild);
        // Set before MakeHub, since the checks follow without a frame and the switches must be
        // settled by the hub's creation. The override is static; the fixture's TearDown resets it
        // so it cannot reach other tests.
        PLManager::SetTestBuildOverride(testBuild);
        auto config = std::make_shared<PLConfig>();
        config->activeLogs = PLLogCategories::HWRequests | PLLogCategories::HWResourceLoad;
        config->ABDebugLog = true;
        Launch launch(dir.path());
        PLManager* hub = launch.MakeHub(config);
        EXPECT_EQ(hub->plConfig->activeLogs,
                  testBuild ? PLLogCategories::HWRequests | PLLogCategories::HWResourceLoad : PLLogCategories::None);
        EXPECT_EQ(hub->plConfig->ABDebugLog, testBuild);
        EXPECT_EQ(Pellara::AResourcesManager::LogEnabled(), testBuild);
    }
}

TEST_F(HubTest, TestBuildFollowsTheBuildTypeAndTheInstallMode) {
#ifdef PELLARA_DEBUG_BUILD
    EXPECT_TRUE(PLManager::IsTestBuild());
#else
    for (const auto mode : {engine::InstallMode::Store, engine::InstallMode::DeveloperBuild}) {
        engine::PlatformSettings settings;
        settings.installMode = mode;
        // With debugBuild off in both passes, the install mode is the one setting that differs, so
        // it alone decides the answer.
        settings.debugBuild = false;
        // Declared before the launch so that it outlives the world, which holds a plain pointer to
        // it. It is registered before MakeHub so that the hub is created with the platform in
        // place.
        engine::Platform platform(settings);
        Launch launch(dir.path());
        launch.world.SetService<engine::Platform>(&platform);
        launch.MakeHub();
        EXPECT_EQ(PLManager::IsTestBuild(), mode == engine::InstallMode::DeveloperBuild);
    }
#endif
}

TEST_F(HubTest, SecondHubDestroysItsOwnObject) {
    Launch launch(dir.path(), fs::path(PELLARA_SOURCE_DIR) / "assets");
    PLManager* first = PLBootstrapper::ExecutePLManager(launch.world);
    ASSERT_NE(first, nullptr);
    // Taken once the first hub is complete. An equal count after Instantiate means that the copy
    // removed itself at once, without waiting for a frame.
    const size_t objects = launch.world.ObjectCount();
    // A copy of the template placed in a scene: its hub removes its whole object at creation.
    const auto prefab = launch.assets->Load<engine::Prefab>("PLManager");
    ASSERT_NE(prefab, nullptr);
    engine::Instantiate(launch.world, *prefab);
    EXPECT_EQ(launch.world.ObjectCount(), objects);
    EXPECT_EQ(PLManager::instance.Get(), first);
    EXPECT_EQ(BaseManager::PLMANAGER.Get(), first);
    launch.world.Frame();
    ASSERT_NE(first->dataManager(), nullptr);
    EXPECT_EQ(first->dataManager()->gameObject(), first->gameObject()); // the copy's managers never ran
    // A second data manager counting on the same store would have made this 2.
    EXPECT_EQ(first->GetPlayerLaunchCount(), 1);
}

TEST_F(HubTest, ManagersAbsentFromTheTemplateLeaveTheHubWorking) {
    Launch launch(dir.path());
    engine::GameObject* go = launch.world.CreateGameObject("PLManager");
    // The hub is added alone, with no data manager, analytics or attribution layer. The launch
    // count then reads 0 even after a frame, and start and finish still have to run through and
    // close the game.
    PLManager* hub = go->AddComponent<PLManager>();
    launch.world.Frame();
    EXPECT_EQ(hub->dataManager(), nullptr);
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 0);
    EXPECT_TRUE(launch.sink.Contains("no PLDataManager", engine::LogLevel::Warning));
    hub->OnGameStarted(1);
    hub->OnGameFinished(true, 3.0f);
    EXPECT_FALSE(hub->HasGameStarted());
}

TEST_F(HubTest, ConfigDeviceKeyIsThePlatformsDeviceIdentifier) {
    engine::PlatformSettings settings;
    // Keeps the platform's data inside the test's temporary folder, apart from the store.
    settings.dataDir = (dir / "platform").string();
    engine::Platform platform(settings);
    Launch launch(dir.path());
    launch.world.SetService<engine::Platform>(&platform);
    PLManager* hub = launch.MakeHub();
    EXPECT_EQ(hub->plConfig->deviceKey(), platform.DeviceUniqueId());
    EXPECT_EQ(hub->plConfig->deviceKey().size(), 64u);
}

// --- bootstrap from the template asset ----------------------------------------------------------------------

TEST_F(HubTest, BootstrapCreatesTheHubFromTheShippedTemplateAndKeepsItAcrossScenes) {
    // Uses the assets folder of the source tree, so an edit to the shipped template or its config
    // can fail this test, for example a changed gamePlId.
    Launch launch(dir.path(), fs::path(PELLARA_SOURCE_DIR) / "assets");
    PLManager* hub = PLBootstrapper::ExecutePLManager(launch.world);
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(PLManager::instance.Get(), hub);
    ASSERT_NE(hub->dataManager(), nullptr);
    ASSERT_NE(hub->plConfig, nullptr);
    EXPECT_EQ(hub->plConfig->gamePlId, "pellara");
    const size_t objects = launch.world.ObjectCount();
    EXPECT_EQ(PLBootstrapper::ExecutePLManager(launch.world), hub); // a living hub: nothing new
    EXPECT_EQ(launch.world.ObjectCount(), objects);

    // The first frame comes after the unload, so a count of 1 shows both that the hub outlived its
    // scene and that it still got its start step.
    launch.world.UnloadScene();
    launch.world.Frame();
    EXPECT_EQ(PLManager::instance.Get(), hub);
    EXPECT_EQ(hub->GetPlayerLaunchCount(), 1);
}

TEST_F(HubTest, MissingOrBrokenTemplateLogsTheFileAndTheGameRunsWithoutHub) {
    const struct {
        const char* name;
        const char* text; // null: no template file
    } cases[] = {{"missing", nullptr},
                 {"not JSON", "{ \"name\": "},
                 {"unknown component", R"({"name": "PLManager", "components": [{"type": "NoSuchManager"}]})"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own assets folder, such as "assets-missing", so no template is left
        // over from the case before. The folder exists even when the template file does not.
        const fs::path assets = dir / (std::string("assets-") + c.name);
        fs::create_directories(assets);
        if (c.text) dir.Write(std::string("assets-") + c.name + "/PLManager.prefab", c.text);
        Launch launch(dir.path(), assets);
        EXPECT_EQ(PLBootstrapper::ExecutePLManager(launch.world), nullptr);
        EXPECT_FALSE(PLManager::instance);
        EXPECT_TRUE(launch.sink.Contains((assets / "PLManager.prefab").string(), engine::LogLevel::Error));
        // A frame without a hub has to run through as well.
        launch.world.Frame();
    }
}

TEST_F(HubTest, TemplateWithoutConfigAssetFallsBackToDefaultsWithWarning) {
    const fs::path assets = dir / "assets";
    // Only the template is written, so PLConfigData.json is absent from this folder. The interval
    // of 20 checked below is therefore the default of PLConfig, and the warning has to name the
    // file that was looked for.
    dir.Write("assets/PLManager.prefab", R"({"name": "PLManager", "components": [{"type": "PLManager"}]})");
    Launch launch(dir.path(), assets);
    PLManager* hub = PLBootstrapper::ExecutePLManager(launch.world);
    ASSERT_NE(hub, nullptr);
    ASSERT_NE(hub->plConfig, nullptr);
    EXPECT_EQ(hub->plConfig->InterstitialInterval, 20.0f);
    EXPECT_TRUE(launch.sink.Contains("[Hubwork][CONFIG]", engine::LogLevel::Warning));
    EXPECT_TRUE(launch.sink.Contains((assets / "PLConfigData.json").string(), engine::LogLevel::Warning));
}

} // namespace
} // namespace hub_test
