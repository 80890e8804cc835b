/*
 * Checks what PLDataManager stores and which events it sends, on a hub built by Launch. Results
 * are read in three places: the getters, the raw preferences under their stored keys, and the
 * event lists kept by launch.mmp and launch.sdk. The increment methods count up and offer
 * milestones to both lists, and a stored flag per milestone stops it from being offered again. A
 * second Launch on the same folder plays the next run of the same installation.
 */
#include "hub_fixture.h"

#include <ctime>

namespace hub_test {
namespace {

using Store = Pellara::ADataManager;

TEST_F(HubTest, DataDefaultsOnAFreshInstall) {
    Launch launch(dir.path());
    PLDataManager* data = launch.MakeHub()->dataManager();
    ASSERT_NE(data, nullptr);
    // No frame has run yet, so the hub's start step has not counted this launch.
    EXPECT_EQ(data->GetPlayerLaunchCount(), 0);
    EXPECT_EQ(data->GetPlayerGameCount(), 0);
    EXPECT_EQ(data->GetAdvertisingId(), "");
    EXPECT_TRUE(data->GetVibration());
    EXPECT_TRUE(data->GetSoundEffect());
    EXPECT_TRUE(data->GetSoundMusic());
    EXPECT_EQ(data->GetSoundEffectVolume(), 1.0f);
    EXPECT_EQ(data->GetSoundMusicVolume(), 1.0f);
    EXPECT_EQ(data->GetPlayerSample(), "");
    EXPECT_FALSE(data->HasPlayerSample());
    EXPECT_TRUE(data->GetBasaltRevenue().empty());
    // A getter can return a fallback when nothing is stored, so HasLanguage is the way to tell a
    // chosen "EN" from the default one.
    EXPECT_EQ(data->GetLanguage(), "EN");
    EXPECT_FALSE(data->HasLanguage());
    EXPECT_EQ(data->GetInterstitialsNb(), 0);
    EXPECT_EQ(data->GetRewardedsNb(), 0);
    EXPECT_FALSE(data->GetDebugWindowOpened());
    EXPECT_FALSE(data->IsMmpEventSent("10_interstitials_watched"));
}

TEST_F(HubTest, DataValuesLiveUnderTheirSuffixedKeys) {
    Launch launch(dir.path());
    PLDataManager* data = launch.MakeHub()->dataManager();
    data->SetLanguage("FR");
    data->SetPlayerSample("B");
    data->SetAdvertisingId("ad-id");
    data->SetBasaltRevenue({{"net", 0.25}});
    data->SetDebugWindowOpened(true);
    data->SetPlayerLaunchCount(4);
    // The stored key is the name with 1 appended, so LANGUAGE becomes LANGUAGE1. Changing the
    // suffix would make values saved by earlier runs unreadable under the new key. Bools are
    // stored as the integer 1 and the revenue map as compact JSON text.
    EXPECT_EQ(launch.prefs->GetString("LANGUAGE1"), "FR");
    EXPECT_EQ(launch.prefs->GetString("PL_PLAYER_SAMPLE1"), "B");
    EXPECT_EQ(launch.prefs->GetString("ADVERTISING_ID1"), "ad-id");
    EXPECT_EQ(launch.prefs->GetString("BASALT_REVENUE1"), R"({"net":0.25})");
    EXPECT_EQ(launch.prefs->GetInt("DEBUG_OPENED1"), 1);
    EXPECT_EQ(launch.prefs->GetInt("PL_PLAYER_LAUNCH_COUNT1"), 4);
    EXPECT_TRUE(data->HasLanguage());
    EXPECT_EQ((data->GetBasaltRevenue()), (std::map<std::string, double>{{"net", 0.25}}));
    data->DeletePlayerSample();
    EXPECT_FALSE(data->HasPlayerSample());
}

TEST_F(HubTest, EffectsSwitchReadsOffAtZeroVolumeButMusicIgnoresItsVolume) {
    Launch launch(dir.path());
    PLDataManager* data = launch.MakeHub()->dataManager();
    data->SetSoundEffectVolume(0);
    data->SetSoundMusicVolume(0);
    // The effects getter needs both the stored switch and a volume above zero; the music getter
    // looks at its switch alone.
    EXPECT_FALSE(data->GetSoundEffect());
    EXPECT_TRUE(data->GetSoundMusic());
    data->ToggleSoundEffect(); // negation of the getter: stores true
    EXPECT_TRUE(Store::GetBool(PLDataManager::SOUNDEFFECT));
    // The music getter still says true at zero volume, so negating it stores false. For effects
    // the getter said false, so the toggle left the switch on and raising the volume below is
    // enough to bring them back.
    data->ToggleSoundMusic();
    EXPECT_FALSE(data->GetSoundMusic());
    data->SetSoundEffectVolume(0.5f);
    EXPECT_TRUE(data->GetSoundEffect());
}

TEST_F(HubTest, TimestampIsTheSystemClocksUnixSeconds) {
    Launch launch(dir.path());
    PLDataManager* data = launch.MakeHub()->dataManager();
    // The two clock readings may fall on either side of a second, hence the tolerance of 1.
    EXPECT_NEAR(data->GetTimestamp(), static_cast<double>(std::time(nullptr)), 1);
}

TEST_F(HubTest, FirstRunStampIsWrittenOnceAndTheDifferenceGrowsWithTheClock) {
    const int firstRun = 1'700'000'000;
    int now = firstRun;
    // The lambda holds now by reference, so adding to it later moves the clock for the second
    // launch.
    PLDataManager::SetClockOverride([&now] { return now; });
    {
        // The inner block ends the first launch before the second one opens the same folder.
        Launch launch(dir.path());
        PLDataManager* data = launch.MakeHub()->dataManager();
        EXPECT_EQ(Store::GetInt(PLDataManager::TIMESTAMP), firstRun);
        EXPECT_EQ(data->GetDiffTimestamp(), 0);
    }
    now += 90;
    Launch later(dir.path());
    PLDataManager* data = later.MakeHub()->dataManager();
    EXPECT_EQ(Store::GetInt(PLDataManager::TIMESTAMP), firstRun) << "the stamp is never rewritten";
    EXPECT_EQ(data->GetDiffTimestamp(), 90);
}

TEST_F(HubTest, AdCounterMilestonesAreSentOncePerInstallation) {
    Launch launch(dir.path());
    PLDataManager* data = launch.MakeHub()->dataManager();
    // Twenty interstitials pass 10, 15 and 20, and seven rewardeds pass 2, 5 and 7. The loops run
    // one after the other, so the interstitial events come first.
    for (int i = 0; i < 20; ++i) data->IncrementInterstitialsNb();
    for (int i = 0; i < 7; ++i) data->IncrementRewardedsNb();
    const std::vector<std::string> expected{"10_interstitials_watched", "15_interstitials_watched",
                                            "20_interstitials_watched", "2_rewardeds_watched",
                                            "5_rewardeds_watched", "7_rewardeds_watched"};
    EXPECT_EQ(launch.mmp->sent, expected);
    std::vector<std::string> sdkExpected;
    // Analytics gets the same milestones in the same order, with pl_ in front.
    for (const auto& name : expected) sdkExpected.push_back("pl_" + name);
    EXPECT_EQ(launch.sdk.events, sdkExpected);
    EXPECT_EQ(launch.prefs->GetInt("MMP_EVENT_10_interstitials_watched1"), 1);
    EXPECT_EQ(data->GetInterstitialsNb(), 20);

    Store::SetInt(PLDataManager::INTERSTITIALS_NB, 9); // counter set back: the milestone is not offered again
    data->IncrementInterstitialsNb();
    EXPECT_EQ(launch.mmp->sent.size(), expected.size());
}

TEST_F(HubTest, LevelMilestonesFireOnWinsOfListedLevelsOnly) {
    Launch launch(dir.path());
    PLDataManager* data = launch.MakeHub()->dataManager();
    // A lost level 3 and a won level 4, which is not on the list, both send no milestone.
    data->IncrementLevelPlayed(3, false);
    data->IncrementLevelPlayed(4, true);
    EXPECT_TRUE(launch.mmp->sent.empty());
    for (const int level : {3, 3, 5, 500, 501}) data->IncrementLevelPlayed(level, true);
    EXPECT_EQ(launch.mmp->sent, (std::vector<std::string>{"3_level_reached", "5_level_reached", "500_level_reached"}));
    // All seven calls count, the two above and the five in the loop. Of the five wins, the
    // repeated 3 and the unlisted 501 give no milestone.
    EXPECT_EQ(std::count(launch.sdk.events.begin(), launch.sdk.events.end(), "pl_level_finished"), 7);
    EXPECT_EQ(std::count(launch.sdk.events.begin(), launch.sdk.events.end(), "pl_3_level_reached"), 1);
}

TEST_F(HubTest, MilestoneWithoutAttributionLayerIsStillMarkedSent) {
    Launch launch(dir.path());
    // Built by hand instead of with MakeHub, so that the hub has no attribution manager.
    engine::GameObject* go = launch.world.CreateGameObject("PLManager");
    launch.world.BeginCreateBatch();
    go->AddComponent<PLManager>();
    PLDataManager* data = go->AddComponent<PLDataManager>();
    launch.world.EndCreateBatch();
    data->IncrementLevelPlayed(3, true);
    // The flag is set even though no attribution layer took the event, so one added later would
    // not be offered this milestone. Analytics still gets it, ahead of the level's own event.
    EXPECT_TRUE(data->IsMmpEventSent("3_level_reached"));
    EXPECT_EQ(launch.sdk.events, (std::vector<std::string>{"pl_3_level_reached", "pl_level_finished"}));
}

} // namespace
} // namespace hub_test
