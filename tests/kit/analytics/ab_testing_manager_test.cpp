/*
 * Checks how a player gets an A/B sample, where it is kept and how it is matched. The tests edit
 * the shared config, launch a run, then compare what the manager answers with what the data
 * manager has stored. Several quit and launch again, because the store outlives a run while the
 * manager's cached answer does not. Sample names are compared in converted form: trimmed and
 * prefixed with the config's generation number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "hub_fixture.h"

namespace {

using namespace Pellara::Hubwork;

class ABTesting : public kit_test::HubFixture {
protected:
    void SetUp() override {
        HubFixture::SetUp();
        config->ABVersion = 1;
        config->ABSamples = {" a ", "b"};
    }
};

TEST_F(ABTesting, SamplesCarryTheGenerationAndShareEqually) {
    Launch();
    EXPECT_EQ(ab->GetABSamples(), (std::vector<std::string>{"1-control", "1-a", "1-b"}));
    EXPECT_FLOAT_EQ(ab->GetABPercent(), 1.0f / 3.0f);
    EXPECT_EQ(ABTestingManager::ConvertSample(" a "), "1-a");
    EXPECT_EQ(ABTestingManager::ConvertSample(" a ", true), "a");
    // The conversion reads the generation at the time of the call, so no new launch is needed for
    // the prefix to become 12. Tabs and newlines are trimmed like spaces.
    config->ABVersion = 12;
    EXPECT_EQ(ABTestingManager::ConvertSample("\tb\n"), "12-b");
}

TEST_F(ABTesting, DrawPicksTheFirstShareAboveTheRandomValue) {
    const std::vector<std::string> samples = {"1-control", "1-a", "1-b"};
    const float third = 1.0f / 3.0f;
    struct Case {
        float r;
        const char* expected;
    };
    // The shares add up to the limits 1/3, 2/3 and 1, and the value must lie below a limit. So 0.5
    // passes 1/3 and stops at 2/3, giving the second sample, while 1.0 is below none and gives the
    // empty text.
    const Case cases[] = {{0.0f, "1-control"}, {0.1f, "1-control"}, {0.5f, "1-a"},
                          {0.9f, "1-b"},       {0.99f, "1-b"},      {1.0f, ""}};
    for (const Case& c : cases) EXPECT_EQ(ABTestingManager::PickSample(samples, third, c.r), c.expected) << c.r;
    EXPECT_EQ(ABTestingManager::PickSample({}, std::numeric_limits<float>::infinity(), 0.5f), "");
}

TEST_F(ABTesting, FirstDemandDrawsAndStoresTheSampleForGood) {
    Launch();
    world->random().Seed(7);
    EXPECT_FALSE(ab->IsSample());
    const std::string drawn = ab->GetPlayerSample();
    EXPECT_TRUE(drawn == "1-control" || drawn == "1-a" || drawn == "1-b") << drawn;
    EXPECT_EQ(data->GetPlayerSample(), drawn);

    // Cached for the run: a sample stored later shows only from the next launch.
    const std::string other = drawn == "1-b" ? "1-a" : "1-b";
    // Dropping two characters removes the "1-" prefix, since the query adds the prefix itself.
    // This works only while the generation has one digit.
    const bool wasOther = ab->IsPlayerSample(other.substr(2));
    ab->SetSample(other);
    EXPECT_EQ(ab->GetPlayerSample(), drawn);
    EXPECT_EQ(ab->IsPlayerSample(other.substr(2)), wasOther);
    EXPECT_FALSE(wasOther);

    world->Quit();
    Launch();
    EXPECT_EQ(ab->GetPlayerSample(), other);
    EXPECT_TRUE(ab->IsPlayerSample(other.substr(2)));
    ab->SetSample(std::nullopt);
    EXPECT_FALSE(ab->IsSample());
}

TEST_F(ABTesting, AnalyticsStartAssignsTheSampleAndReportsIt) {
    Launch();
    Frames(1);
    const std::string sample = data->GetPlayerSample();
    EXPECT_FALSE(sample.empty());
    EXPECT_EQ(analytics->appData().game_ab_testing, sample);
    EXPECT_TRUE(sink().Contains("[AB Testing] : " + sample));
}

// With no configured names not even the control sample is added, and the share of one divided by
// zero samples is infinite. The empty sample still counts as assigned, which differs from having
// none.
TEST_F(ABTesting, WithoutSamplesThePlayerGetsTheEmptySample) {
    config->ABSamples.clear();
    Launch();
    EXPECT_TRUE(ab->GetABSamples().empty());
    EXPECT_TRUE(std::isinf(ab->GetABPercent()));
    EXPECT_EQ(ab->GetPlayerSample(), "");
    EXPECT_TRUE(ab->IsSample());
    EXPECT_FALSE(ab->IsPlayerSample("control"));
}

TEST_F(ABTesting, ANewGenerationLeavesStoredPlayersInTheOldOne) {
    Launch();
    ab->SetSample(std::string("1-a"));
    world->Quit();
    config->ABVersion = 2;
    Launch();
    EXPECT_EQ(ab->GetPlayerSample(), "1-a");
    // The name is converted before the search, so "2-a" is looked for in "1-a" and not found,
    // although the letter alone would match.
    EXPECT_FALSE(ab->IsPlayerSampleContains("a"));
    EXPECT_FALSE(ab->IsPlayerSample("a"));
    config->ABVersion = 1;
    EXPECT_TRUE(ab->IsPlayerSampleContains("a"));
}

TEST_F(ABTesting, TestBuildsReportTheForcedSampleWithoutStoringIt) {
    config->ABForcedSample = " b";
    Launch();
    ab->SetSample(std::string("1-a"));
    EXPECT_EQ(ab->GetPlayerSample(), "1-b");
    EXPECT_TRUE(ab->IsPlayerSample("b"));
    EXPECT_EQ(data->GetPlayerSample(), "1-a");

    world->Quit();
    PLManager::SetTestBuildOverride(false);
    Launch();
    EXPECT_EQ(ab->GetPlayerSample(), "1-a") << "a store build ignores the forced sample";
}

} // namespace
