/*
 * Loads numbered series, folders and JSON files through the static AResourcesManager from small
 * files written into a temporary folder. The fixture binds the manager to its own asset database
 * and log and switches resource logging on, then undoes both, because that state is static and
 * shared between tests. Tests write their files first, load by path without the extension, and
 * check the result together with the logged message.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "tests/support/temp_dir.h"
#include "shared/store/a_resources_manager.h"

using namespace engine;
using Pellara::AResourcesManager;

namespace {

struct Settings {
    int volume = 0;
    std::string name;
    // at() throws when a key is missing and get_to() when the type doesn't fit. Such an error is
    // what sends LoadJson to a default Settings, whose volume is 0.
    friend void from_json(const nlohmann::json& j, Settings& s) {
        j.at("volume").get_to(s.volume);
        j.at("name").get_to(s.name);
    }
};

struct ResourcesTest : ::testing::Test {
    test_support::TempDir files;
    Log log;
    MemorySink sink;
    // Built from the folder and the log, so it has to stay declared after both.
    AssetDatabase db{files.path().string(), log};
    ResourcesTest() {
        log.AddSink(&sink);
        RegisterStandardLoaders(db);
        AResourcesManager::Bind(&db, &log);
        AResourcesManager::SetLogEnabled(true);
    }
    // This body runs before the members are destroyed, so the manager lets go of the database and
    // log while they still exist.
    ~ResourcesTest() override {
        AResourcesManager::Bind(nullptr, nullptr);
        AResourcesManager::SetLogEnabled(false);
    }
};

} // namespace

TEST_F(ResourcesTest, LoadIteratorStopsAtTheFirstMissingNumber) {
    // Number 4 is left out: loading starts at 1, stops at the gap and never reaches 5, which gives
    // three assets.
    for (int i : {1, 2, 3, 5}) files.Write("Maps/Map" + std::to_string(i) + ".txt", std::to_string(i));
    auto series = AResourcesManager::LoadIterator<TextAsset>("Maps/Map", 1);
    ASSERT_EQ(series.size(), 3u);
    EXPECT_EQ(series[2]->text, "3");
    EXPECT_TRUE(sink.Contains("[Hubwork - Ressource Loader] [Maps/Map] : 3 TextAsset load !", LogLevel::Info));
}

TEST_F(ResourcesTest, LoadDictionaryKeysByNameAndTheLastDuplicateWins) {
    files.Write("Sounds/A/Jump.txt", "first");
    files.Write("Sounds/B/Jump.txt", "second");
    files.Write("Sounds/Win.txt", "win");
    auto table = AResourcesManager::LoadDictionary<TextAsset>("Sounds");
    // Keys are bare file names, so the two Jump files share one entry and the later folder, B,
    // wins. The log still counts the three files loaded.
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table["Jump"]->text, "second");
    EXPECT_TRUE(sink.Contains("[Sounds] : 3 TextAsset load !"));
}

TEST_F(ResourcesTest, ResourceLogIsSilentWhenSwitchedOff) {
    AResourcesManager::SetLogEnabled(false);
    AResourcesManager::LoadIterator<TextAsset>("Nothing", 0);
    EXPECT_TRUE(sink.Entries().empty());
}

TEST_F(ResourcesTest, LoadJsonConvertsOrFallsBackToTheDefault) {
    files.Write("Config/Sound.json", R"({"volume": 7, "name": "loud"})");
    // The text "seven" can't be converted to an int, so this file exists and parses but fails in
    // conversion. That is logged as an error, while a missing file gives only a warning.
    files.Write("Config/Broken.json", R"({"volume": "seven"})");
    Settings s = AResourcesManager::LoadJson<Settings>("Config/Sound");
    EXPECT_EQ(s.volume, 7);
    EXPECT_EQ(s.name, "loud");
    EXPECT_EQ(AResourcesManager::LoadJson<Settings>("Config/Missing").volume, 0);
    EXPECT_TRUE(sink.Contains("[JSON]: Config/Missing not found !", LogLevel::Warning));
    EXPECT_EQ(AResourcesManager::LoadJson<Settings>("Config/Broken").volume, 0);
    EXPECT_TRUE(sink.Contains("Config/Broken", LogLevel::Error));
}
