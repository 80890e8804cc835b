/*
 * Checks saved progress and the choice of maps that depends on it. DataManager reads and writes
 * the level and hand values through ADataManager, and ResourcesManager turns the level into a map
 * file, in order at first and at random afterwards. Each test writes its own small map and
 * template files into a temporary folder that also holds the store. The chosen map stays cached
 * until SetMapLast(nullptr), so tests that change the level clear it before they ask for another
 * map.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/prefs/player_prefs.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"
#include "tests/support/game_world.h"
#include "tests/support/temp_dir.h"

using namespace engine;
using namespace Pellara;

namespace {

// The maps are files the test writes: its own folder is the assets folder, and holds the store too.
struct MapsFolder {
    test_support::TempDir files;
};

// The order of the bases matters. MapsFolder is built before TestWorld, which needs the folder's
// path for its settings, and is destroyed after it, so the folder outlives the world and the store
// that use it.
struct ProgressTest : ::testing::Test, MapsFolder, test_support::TestWorld {
    ProgressTest() : TestWorld(Settings(files.path())) {}
    static test_support::TestWorldSettings Settings(const std::filesystem::path& folder) {
        test_support::TestWorldSettings settings = test_support::GameSettings();
        settings.assets = folder.string();
        settings.folder = folder;
        return settings;
    }
    DataManager* Data() { return world.CreateGameObject("Data")->AddComponent<DataManager>(); }
    ResourcesManager* Resources(int numberMaps, int ignoreFirst) {
        GameObject* go = world.CreateGameObject("Resources");
        // Within the batch the two numbers are set before the component starts, as they would be
        // if they came from scene data.
        world.BeginCreateBatch();
        auto* r = go->AddComponent<ResourcesManager>();
        r->numberMaps = numberMaps;
        r->ignoreFirstMapRandom = ignoreFirst;
        world.EndCreateBatch();
        return r;
    }
    // Writes Map0 up to Map(count - 1), each holding only its own name, so a test can tell from
    // name() which file was loaded.
    void WriteMaps(int count) {
        for (int i = 0; i < count; ++i)
            files.Write("Maps/Map" + std::to_string(i) + ".prefab", R"({"name": "Map)" + std::to_string(i) + R"("})");
    }
};

} // namespace

TEST_F(ProgressTest, FreshInstallDefaults) {
    DataManager* d = Data();
    EXPECT_EQ(d->GetLevel(), 1);
    EXPECT_EQ(d->GetHandIndex(), 0);
    EXPECT_EQ(d->GetHandUnlock(), 0);
    EXPECT_EQ(d->GetPseudo(), "Player");
    EXPECT_EQ(d->GetNumHand(), -1);
}

// The level goes from 5 to 4 and back to 5, which shows that each call stores its result as well
// as returning it. The raw reads from prefs show the real key: "LEVEL" is kept as "LEVEL1".
TEST_F(ProgressTest, LevelArithmeticAndStoredKeys) {
    DataManager* d = Data();
    EXPECT_EQ(d->PrevLevel(), 1) << "never below the first level";
    ADataManager::SetInt("LEVEL", 5);
    EXPECT_EQ(d->PrevLevel(), 4);
    EXPECT_EQ(d->NextLevel(), 5);
    EXPECT_EQ(prefs->GetInt("LEVEL1", -1), 5) << "the store's key suffix";
    d->AddHandUnlock(0.25f);
    d->AddHandUnlock(0.5f);
    EXPECT_FLOAT_EQ(d->GetHandUnlock(), 0.75f);
    d->ResetHandUnlock();
    EXPECT_FLOAT_EQ(prefs->GetFloat("HAND_UNLOCK1", -1), 0);
}

TEST_F(ProgressTest, HandZeroAlwaysCountsAsUnlocked) {
    DataManager* d = Data();
    EXPECT_TRUE(d->IsUnlockNumHand(0));
    // The stored key is built from "NUM_HANDS", the hand number 0 and the store's suffix 1, so
    // hand zero is recorded as unlocked too.
    EXPECT_EQ(prefs->GetInt("NUM_HANDS01", -1), 1);
    EXPECT_FALSE(d->IsUnlockNumHand(3));
    d->UnlockNumHand(3);
    EXPECT_TRUE(d->IsUnlockNumHand(3));
}

// Level 30 is the last one in order and gives index 29. The levels 31 to 33 used in the loop lie
// past the 30 maps, so each is drawn from indexes 5 to 29, the first five being left out.
TEST_F(ProgressTest, MapsInOrderThenAtRandomFromIgnoreFirstAndCachedUntilCleared) {
    WriteMaps(30);
    Data();
    ResourcesManager* r = Resources(30, 5);
    world.random().Seed(1234);
    ADataManager::SetInt("LEVEL", 30);
    EXPECT_EQ(r->GetMap()->name(), "Map29");
    r->SetMapLast(nullptr);
    std::set<std::string> drawn;
    for (int i = 0; i < 200; ++i) {
        ADataManager::SetInt("LEVEL", 31 + i % 3);
        auto map = r->GetMap();
        ASSERT_TRUE(map);
        EXPECT_EQ(r->GetMap(), map) << "kept until a win clears it";
        // Cuts off "Map" to get the number, so "Map17" gives 17.
        const int index = std::stoi(map->name().substr(3));
        EXPECT_GE(index, 5);
        EXPECT_LT(index, 30);
        drawn.insert(map->name());
        r->SetMapLast(nullptr);
    }
    // 25 maps can come up in 200 draws, so more than 15 different ones is an easy bound, and the
    // fixed seed keeps the result repeatable.
    EXPECT_GT(drawn.size(), 15u) << "the draw covers the range";
}

TEST_F(ProgressTest, MapIndexWrapsAndMissingMapsAreReported) {
    WriteMaps(4);
    ResourcesManager* r = Resources(30, 5);
    // Index 33 wraps to 3 with 30 maps, and -1 wraps to 29. Only Map0 to Map3 exist on disk, so
    // the second gives null and logs the path it tried.
    EXPECT_EQ(r->_GetMap(33)->path(), "Maps/Map3");
    EXPECT_EQ(r->_GetMap(-1), nullptr) << "Map29 does not exist";
    EXPECT_TRUE(sink.Contains("Maps/Map29", LogLevel::Error));
}

TEST_F(ProgressTest, OnlyTheMapInPlayStaysLoaded) {
    WriteMaps(3);
    Data();
    ResourcesManager* r = Resources(3, 0);
    ADataManager::SetInt("LEVEL", 1);
    // A weak pointer lets the test watch the map without keeping it alive. A shared one would make
    // the expiry check below fail.
    std::weak_ptr<Prefab> first = r->GetMap();
    EXPECT_EQ(r->GetMap(), first.lock()) << "kept until a win clears it";
    EXPECT_EQ(assets->Load<Prefab>("Maps/Map0"), first.lock()) << "the map in play is the loaded one";

    r->SetMapLast(nullptr);
    ADataManager::SetInt("LEVEL", 2);
    EXPECT_EQ(r->GetMap()->name(), "Map1");
    EXPECT_TRUE(first.expired()) << "a map left behind is no longer held";

    // Index 3 wraps to 0 with three maps. The first copy has expired, so Map0 has to be loaded
    // anew, and its content must be whole.
    std::shared_ptr<Prefab> again = r->_GetMap(3); // Map0 again, read from its file
    ASSERT_TRUE(again);
    EXPECT_EQ(again->root(), nlohmann::json::parse(R"({"name": "Map0"})"));
}

// Two entries share a name to show that the earlier one is returned. The lookup is case-sensitive,
// so "fxpuff" finds nothing and is logged as an error.
TEST_F(ProgressTest, TemplatesByExactNameFirstMatchWins) {
    files.Write("Prefabs/Fx/A.prefab", R"({"name": "A"})");
    files.Write("Prefabs/Fx/B.prefab", R"({"name": "B"})");
    ResourcesManager* r = Resources(1, 0);
    r->templates = {{"FxPuff", assets->Load<Prefab>("Prefabs/Fx/A")}, {"FxPuff", assets->Load<Prefab>("Prefabs/Fx/B")}};
    EXPECT_EQ(r->GetTemplate("FxPuff")->name(), "A");
    EXPECT_EQ(r->GetTemplate("fxpuff"), nullptr);
    EXPECT_TRUE(sink.Contains("fxpuff", LogLevel::Error));
}

TEST_F(ProgressTest, ResourcesManagerReadsItsTableFromData) {
    files.Write("Prefabs/Fx/Puff.prefab", R"({"name": "Puff"})");
    // The template is named by its asset path without the extension, and the load turns that path
    // into a usable prefab.
    files.Write("Prefabs/Res.prefab", R"({"name": "Res", "components": [{"type": "ResourcesManager", "numberMaps": 12,
        "ignoreFirstMapRandom": 2, "templates": [{"name": "FxPuff", "template": {"asset": "Prefabs/Fx/Puff"}}]}]})");
    GameObject* go = Instantiate(world, *assets->Load<Prefab>("Prefabs/Res"));
    ASSERT_NE(go, nullptr);
    auto* r = go->GetComponent<ResourcesManager>();
    EXPECT_EQ(r->numberMaps, 12);
    EXPECT_EQ(r->ignoreFirstMapRandom, 2);
    ASSERT_EQ(r->templates.size(), 1u);
    EXPECT_EQ(r->GetTemplate("FxPuff")->name(), "Puff");
}

// A store can hold any number, so reads are limited: levels to 1 up to MAX_LEVEL, the hand unlock
// to 0 up to 1, and the hand index to no less than 0. For instance, a stored -5 reads as level 1
// and a stored 7.0 unlock reads as 1.0.
TEST_F(ProgressTest, StoredValuesAreReadWithinTheirValidRange) {
    WriteMaps(3);
    DataManager* data = Data();
    ResourcesManager* resources = Resources(3, 1);
    struct Case {
        int stored;
        int level;
    };
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{std::numeric_limits<int>::min(), 1}, Case{2, 2},
                         Case{std::numeric_limits<int>::max(), DataManager::MAX_LEVEL}}) {
        ADataManager::SetInt(DataManager::LEVEL, c.stored);
        EXPECT_EQ(data->GetLevel(), c.level) << c.stored;
        // Clearing the cached map makes GetMap choose again for this level. Otherwise the map of
        // the first case would answer for all of them and the extreme levels would go untested.
        resources->SetMapLast(nullptr);
        EXPECT_NE(resources->GetMap(), nullptr) << c.stored;
    }
    EXPECT_EQ(data->NextLevel(), DataManager::MAX_LEVEL) << "the last level stays the last";

    // NaN is neither below 0 nor above 1, so a plain range comparison would not catch it. It must
    // read as 0.
    ADataManager::SetFloat(DataManager::HAND_UNLOCK, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(data->GetHandUnlock(), 0.0f);
    ADataManager::SetFloat(DataManager::HAND_UNLOCK, -3.0f);
    EXPECT_EQ(data->GetHandUnlock(), 0.0f);
    ADataManager::SetFloat(DataManager::HAND_UNLOCK, 7.0f);
    EXPECT_EQ(data->GetHandUnlock(), 1.0f);
    ADataManager::SetInt(DataManager::HAND_INDEX, -4);
    EXPECT_EQ(data->GetHandIndex(), 0);
}
