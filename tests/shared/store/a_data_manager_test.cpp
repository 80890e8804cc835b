/*
 * Checks the static key-value store against a real preferences file in a temporary folder. Values
 * go in through ADataManager and are often read back from the raw preferences, or the other way
 * round, which pins the stored key names and formats as well as the round trip. The store is bound
 * to a preferences object that the fixture owns, so it has to be unbound before that object goes.
 * Reopening the file in the middle of a test stands for a restart. A memory sink on the log lets a
 * test count the errors of a failed read.
 */
#include "shared/store/a_data_manager.h"

#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>


#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using Pellara::ADataManager;

namespace {

struct Capsule {
    std::string name;
    int level = 0;
    std::vector<float> stats;
};
// Generates the JSON conversions from the listed members, using their names as keys. A member
// missing from this list is not stored, and the macro has to stay in the namespace of Capsule for
// the conversions to be found.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Capsule, name, level, stats)

class ADataManagerTest : public ::testing::Test {
protected:
    // The sink is attached first so that messages from opening the file are captured too.
    void SetUp() override {
        log_.AddSink(&sink_);
        Reopen();
    }
    // The binding is static and outlives the fixture, so it is cleared before the preferences are
    // destroyed. Otherwise the store would keep a dangling pointer into the next test.
    void TearDown() override {
        ADataManager::Bind(nullptr);
        prefs_.reset();
    }
    // The old preferences are destroyed before the new ones are built. Assigning directly would
    // open the file a second time while the first object still held it.
    void Reopen() {
        ADataManager::Bind(nullptr);
        prefs_.reset();
        prefs_ = std::make_unique<engine::PlayerPrefs>(engine::PlayerPrefsSettings{(dir_ / "prefs.sqlite").string()}, log_);
        ADataManager::Bind(prefs_.get(), &log_);
    }

    // Members are destroyed in reverse order, so the folder, declared first, is removed only after
    // the preferences declared last are gone.
    test_support::TempDir dir_{"pellara-store"};
    engine::Log log_;
    engine::MemorySink sink_;
    std::unique_ptr<engine::PlayerPrefs> prefs_;
};

} // namespace

TEST_F(ADataManagerTest, LogicalKeysAreStoredWithTheVersionSuffix) {
    // The suffix is the digit 1 appended to the logical key. Raw reads and writes in these tests
    // spell it out.
    EXPECT_EQ(ADataManager::GetKey("TIMESTAMP"), "TIMESTAMP1");
    ADataManager::SetInt("TIMESTAMP", 1700000000);
    EXPECT_EQ(prefs_->GetInt("TIMESTAMP1"), 1700000000);
    EXPECT_FALSE(prefs_->HasKey("TIMESTAMP"));
    EXPECT_TRUE(ADataManager::HasKey("TIMESTAMP"));

    prefs_->SetInt("LEVEL", 9); // written without the suffix: invisible to the store
    EXPECT_FALSE(ADataManager::HasKey("LEVEL"));
    EXPECT_EQ(ADataManager::GetInt("LEVEL", -1), -1);
}

TEST_F(ADataManagerTest, BoolsAreIntsAndOnlyOneReadsAsTrue) {
    ADataManager::SetBool("VIBRATION", true);
    EXPECT_EQ(prefs_->GetInt("VIBRATION1", -1), 1);
    ADataManager::SetBool("SOUNDMUSIC", false);
    EXPECT_EQ(prefs_->GetInt("SOUNDMUSIC1", -1), 0);

    struct Case {
        int stored;
        bool expected;
    };
    // Every case passes true as the default, so a false for 2 or -1 comes from the stored value
    // and not from a fallback.
    for (Case c : {Case{1, true}, Case{0, false}, Case{2, false}, Case{-1, false}}) {
        prefs_->SetInt("FLAG1", c.stored);
        EXPECT_EQ(ADataManager::GetBool("FLAG", true), c.expected) << c.stored;
    }
    EXPECT_TRUE(ADataManager::GetBool("ABSENT", true));
    EXPECT_FALSE(ADataManager::GetBool("ABSENT"));
}

TEST_F(ADataManagerTest, TypedValuesRoundTripThroughTheStoreFile) {
    ADataManager::SetInt("PL_PLAYER_LAUNCH_COUNT", 3);
    ADataManager::SetFloat("SOUNDEFFECT_VOLUME", 0.25f);
    ADataManager::SetString("LANGUAGE", "FR");
    ADataManager::SetBool("DEBUG_OPENED", true);
    // Pending writes are committed before the file is reopened, so the values below are read from
    // disk.
    prefs_->CommitFrame();
    Reopen();
    EXPECT_EQ(ADataManager::GetInt("PL_PLAYER_LAUNCH_COUNT"), 3);
    // 0.25 has an exact binary form, which is why plain equality works here.
    EXPECT_EQ(ADataManager::GetFloat("SOUNDEFFECT_VOLUME", 1.0f), 0.25f);
    EXPECT_EQ(ADataManager::GetString("LANGUAGE", "EN"), "FR");
    EXPECT_TRUE(ADataManager::GetBool("DEBUG_OPENED"));
    EXPECT_EQ(prefs_->GetString("LANGUAGE1"), "FR");
}

TEST_F(ADataManagerTest, GetStringOfAnAbsentKeyReturnsTheDefault) {
    EXPECT_EQ(ADataManager::GetString("ADVERTISING_ID"), "");
    EXPECT_EQ(ADataManager::GetString("LANGUAGE", "EN"), "EN");
}

TEST_F(ADataManagerTest, DeleteAllWipesOnlyWhenForced) {
    ADataManager::SetInt("LEVEL", 4);
    ADataManager::SetString("PL_PLAYER_SAMPLE", "B");
    // Without the argument the call leaves the data alone, so both keys must survive it.
    ADataManager::DeleteAll();
    EXPECT_TRUE(ADataManager::HasKey("LEVEL"));
    EXPECT_TRUE(ADataManager::HasKey("PL_PLAYER_SAMPLE"));

    ADataManager::DeleteAll(true);
    EXPECT_FALSE(ADataManager::HasKey("LEVEL"));
    EXPECT_FALSE(ADataManager::HasKey("PL_PLAYER_SAMPLE"));
    // The deletion is saved and the file reopened to show that the wipe reached the disk and not
    // only memory.
    ADataManager::ForceSave();
    Reopen();
    EXPECT_FALSE(ADataManager::HasKey("LEVEL"));
}

TEST_F(ADataManagerTest, DeleteKeyRemovesOneEntry) {
    ADataManager::SetInt("A", 1);
    ADataManager::SetInt("B", 2);
    ADataManager::DeleteKey("A");
    EXPECT_FALSE(ADataManager::HasKey("A"));
    EXPECT_EQ(ADataManager::GetInt("B"), 2);
}

TEST_F(ADataManagerTest, ObjectsAreStoredAsJsonTextWithMemberNames) {
    ADataManager::SetObject("CAPSULE", Capsule{"fire", 2, {1.5f, 3.0f}});
    // Both sides are parsed before comparing, so member order and spacing don't matter, only names
    // and values.
    EXPECT_EQ(nlohmann::json::parse(prefs_->GetString("CAPSULE1")),
              nlohmann::json::parse(R"({"name":"fire","level":2,"stats":[1.5,3.0]})"));
    ADataManager::ForceSave();
    Reopen();
    Capsule back = ADataManager::GetObject<Capsule>("CAPSULE", "{}");
    EXPECT_EQ(back.name, "fire");
    EXPECT_EQ(back.level, 2);
    EXPECT_EQ(back.stats, (std::vector<float>{1.5f, 3.0f}));

    using Revenue = std::map<std::string, double>;
    EXPECT_TRUE((ADataManager::GetObject<Revenue>("BASALT_REVENUE", "{}").empty()));
    ADataManager::SetObject("BASALT_REVENUE", Revenue{{"banner", 0.002}});
    EXPECT_EQ((ADataManager::GetObject<Revenue>("BASALT_REVENUE", "{}").at("banner")), 0.002);
}

TEST_F(ADataManagerTest, ArraysAndDictionariesUseJsonListsOfItemPairs) {
    ADataManager::SetArray<int>("LIST", {3, 1, 2});
    EXPECT_EQ(prefs_->GetString("LIST1"), "[3,1,2]");
    EXPECT_EQ(ADataManager::GetArray<int>("LIST"), (std::vector<int>{3, 1, 2}));

    // The JSON library would write a map with string keys as an object. The list of Item1 and
    // Item2 pairs is the store's own form, and it also fits keys that aren't strings, such as the
    // int key read at the end.
    ADataManager::SetDictionary<std::string, int>("DICT", {{"a", 1}, {"b", 2}});
    EXPECT_EQ(nlohmann::json::parse(prefs_->GetString("DICT1")),
              nlohmann::json::parse(R"([{"Item1":"a","Item2":1},{"Item1":"b","Item2":2}])"));
    // The extra parentheses keep the comma between the template arguments from splitting the
    // macro's argument.
    EXPECT_EQ((ADataManager::GetDictionary<std::string, int>("DICT")), (std::map<std::string, int>{{"a", 1}, {"b", 2}}));
    EXPECT_TRUE((ADataManager::GetDictionary<int, float>("ABSENT").empty()));
}

TEST_F(ADataManagerTest, UnreadableObjectTextYieldsTheDefaultAndOneError) {
    struct Case {
        const char* stored;
    };
    // The three texts fail at different points: the first isn't JSON, the second holds text where
    // a number is needed, and the third is a list where an object is needed.
    for (Case c : {Case{"{not json"}, Case{R"({"banner":"oops"})"}, Case{"[1,2]"}}) {
        // Cleared for each case, so the count of one below covers this read alone.
        sink_.Clear();
        prefs_->SetString("BASALT_REVENUE1", c.stored);
        auto revenue = ADataManager::GetObject<std::map<std::string, double>>("BASALT_REVENUE", R"({"x":1.0})");
        EXPECT_EQ(revenue, (std::map<std::string, double>{{"x", 1.0}})) << c.stored;
        EXPECT_EQ(sink_.Entries().size(), 1u) << c.stored;
        EXPECT_TRUE(sink_.Contains("'BASALT_REVENUE1' cannot be read", engine::LogLevel::Error)) << c.stored;
    }
}

TEST_F(ADataManagerTest, UnboundStoreReadsDefaultsAndIgnoresWrites) {
    ADataManager::SetInt("KEPT", 5);
    // From here the store has no target: writes are dropped and reads give the caller's default,
    // even for the key saved just before.
    ADataManager::Bind(nullptr);
    ADataManager::SetInt("KEPT", 6);
    ADataManager::SetInt("NEW", 1);
    ADataManager::DeleteAll(true);
    ADataManager::ForceSave();
    EXPECT_EQ(ADataManager::GetInt("KEPT", -1), -1);
    EXPECT_FALSE(ADataManager::HasKey("KEPT"));
    EXPECT_EQ(ADataManager::GetString("LANGUAGE", "EN"), "EN");
    EXPECT_EQ((ADataManager::GetObject<std::map<std::string, double>>("BASALT_REVENUE", "{}").size()), 0u);

    ADataManager::Bind(prefs_.get(), &log_);
    // Still 5 after binding again: the 6 was not queued for later, and the forced wipe didn't
    // reach the file.
    EXPECT_EQ(ADataManager::GetInt("KEPT"), 5);
    EXPECT_FALSE(ADataManager::HasKey("NEW"));
}
