/*
 * Checks how PLConfig is built from JSON, given as text to Parse or as a file through an
 * AssetDatabase and Create. The fixture sends the log to a memory sink, so a test can judge both
 * the resulting values and the messages. A faulty field costs one error and keeps its default
 * while the rest of the file applies; a file that is absent or cannot be parsed gives a default
 * configuration and a warning. Databases need RegisterHubLoaders before they load a configuration,
 * and loops clear the sink between cases so that messages do not mix.
 */
#include "hub_fixture.h"

namespace hub_test {
namespace {

class ConfigTest : public HubTest {
protected:
    void SetUp() override { log.AddSink(&sink); }
    // The log holds the sink by address, and the sink, declared after it, is destroyed first.
    // Taking it off here keeps the log from pointing at a dead object.
    void TearDown() override {
        log.RemoveSink(&sink);
        HubTest::TearDown();
    }
    // The name given here is what error messages put before the field, and the tests look for it.
    std::shared_ptr<PLConfig> Parse(const std::string& text) { return PLConfig::Parse(text, "Test.json", log); }
    // Counts entries at Error level since the sink was last cleared; warnings do not add to it.
    size_t Errors() const {
        size_t n = 0;
        for (const auto& e : sink.Entries()) n += e.level == engine::LogLevel::Error;
        return n;
    }

    engine::Log log;
    engine::MemorySink sink;
};

TEST_F(ConfigTest, FreshConfigurationHoldsEveryDefault) {
    // A file that leaves a field out gets these values, so a default changed here changes what
    // such files mean.
    const PLConfig c;
    EXPECT_EQ(PLConfig::VERSION, "2.19.1");
    EXPECT_EQ(c.gamePlId, "");
    EXPECT_FALSE(c.Vibration);
    EXPECT_FALSE(c.VibrationDebugLog);
    EXPECT_FALSE(c.SoundEffect);
    EXPECT_FALSE(c.SoundMusic);
    EXPECT_TRUE(c.NotifAuthorizationAlert);
    EXPECT_TRUE(c.NotifAuthorizationBadge);
    EXPECT_TRUE(c.NotifAuthorizationSound);
    EXPECT_TRUE(c.NotificationsAuto.empty());
    EXPECT_EQ(c.ABVersion, 1u);
    EXPECT_EQ(c.ABForcedSample, "");
    EXPECT_TRUE(c.ABSamples.empty());
    EXPECT_TRUE(c.ABDebugLog);
    EXPECT_TRUE(c.UseBanners);
    EXPECT_TRUE(c.UseBannersInEditor);
    EXPECT_FALSE(c.TransparentBannerBackground());
    EXPECT_TRUE(c.displayBannerOnStart());
    EXPECT_EQ(c.InterstitialInterval, 20.0f);
    EXPECT_FALSE(c.rewardedResetDelay);
    EXPECT_FALSE(c.useCustomFirstInterDelay);
    EXPECT_EQ(c.firstInterstitialDelay, 300.0f);
    EXPECT_TRUE(c.SkipFirstInterCall());
    EXPECT_TRUE(c.PauseGameDuringAd());
    EXPECT_EQ(c.activeLogs, PLLogCategories::None);
    EXPECT_FALSE(c.overrideSettingsWindow);
    EXPECT_EQ(c.newSettingsWindowTemplate, "");
    EXPECT_EQ(c.FbAppId, "");
    EXPECT_EQ(c.appleId, "");
    EXPECT_TRUE(c.MmpTenjin);
    EXPECT_EQ(c.AndroidInterstitial, "");
    EXPECT_EQ(c.AndroidRewarded, "");
    EXPECT_EQ(c.AndroidBanner, "");
}

TEST_F(ConfigTest, ShippedAssetReadsCleanlyWithTheGameIdentifier) {
    // Reads the real asset from the source tree, so a misspelt or mistyped field in it fails this
    // test as a logged error.
    engine::AssetDatabase db((fs::path(PELLARA_SOURCE_DIR) / "assets").string(), log);
    RegisterHubLoaders(db);
    const auto config = db.Load<PLConfig>("PLConfigData");
    ASSERT_NE(config, nullptr);
    EXPECT_EQ(Errors(), 0u);
    EXPECT_EQ(config->gamePlId, "pellara");
    EXPECT_EQ(config->InterstitialInterval, 20.0f);
    EXPECT_TRUE(config->SkipFirstInterCall());
    EXPECT_TRUE(config->ABDebugLog);
    EXPECT_EQ(config->activeLogs, PLLogCategories::None);
}

TEST_F(ConfigTest, ReadsEveryKindOfField) {
    const auto c = Parse(R"({
        "gamePlId": "g", "ABVersion": 3, "ABSamples": ["A", "B"], "InterstitialInterval": -1,
        "PauseGameDuringAd": false, "TransparentBannerBackground": true, "FbAppId": null,
        "activeLogs": ["HWRequests", "ApplovinMax"],
        "NotificationsAuto": [{"key": "daily", "title": "T", "message": "M", "minutes": 60, "repeats": true}]
    })");
    ASSERT_NE(c, nullptr);
    // The null FbAppId and the interval of -1 are both accepted without an error. A negative
    // number is refused only where the field is unsigned, as ABVersion is.
    EXPECT_EQ(Errors(), 0u);
    EXPECT_EQ(c->gamePlId, "g");
    EXPECT_EQ(c->ABVersion, 3u);
    EXPECT_EQ(c->ABSamples, (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(c->InterstitialInterval, -1.0f);
    EXPECT_FALSE(c->PauseGameDuringAd());
    EXPECT_TRUE(c->TransparentBannerBackground());
    EXPECT_TRUE(c->HasLog(PLLogCategories::HWRequests));
    EXPECT_TRUE(c->HasLog(PLLogCategories::ApplovinMax));
    EXPECT_FALSE(c->HasLog(PLLogCategories::HWResourceLoad));
    ASSERT_EQ(c->NotificationsAuto.size(), 1u);
    EXPECT_EQ(c->NotificationsAuto[0].minutes, 60);
    EXPECT_TRUE(c->NotificationsAuto[0].repeats);
    // The notification in the text does not name optionBadge, so nested entries fall back to their
    // own defaults too.
    EXPECT_TRUE(c->NotificationsAuto[0].optionBadge);
    // A plain number is taken as the combined flags: 5 = 1 + 4 sets these two categories and no
    // other.
    EXPECT_EQ(Parse(R"({"activeLogs": 5})")->activeLogs, PLLogCategories::HWResourceLoad | PLLogCategories::ApplovinMax);
}

TEST_F(ConfigTest, UnknownOrMistypedFieldIsAnErrorNamingFieldAndFile) {
    // The pointer is the path to the faulty value with list positions counted from 0, so
    // /ABSamples/1 is the second entry, the number 2. Field names are case-sensitive, and values
    // are not converted: "2" is no number and 1 is no bool.
    const struct {
        const char* text;
        const char* pointer;
    } cases[] = {
        {R"({"gamePlId": "g", "Interstitialinterval": 5})", "/Interstitialinterval"},
        {R"({"gamePlId": "g", "ABVersion": "2"})", "/ABVersion"},
        {R"({"gamePlId": "g", "ABVersion": -1})", "/ABVersion"},
        {R"({"gamePlId": "g", "UseBanners": 1})", "/UseBanners"},
        {R"({"gamePlId": "g", "InterstitialInterval": "20"})", "/InterstitialInterval"},
        {R"({"gamePlId": "g", "InterstitialInterval": 1e40})", "/InterstitialInterval"}, // beyond float: no infinity
        {R"({"gamePlId": "g", "ABSamples": ["A", 2]})", "/ABSamples/1"},
        {R"({"gamePlId": "g", "activeLogs": ["HWRequest"]})", "/activeLogs/0"},
        {R"({"gamePlId": "g", "NotificationsAuto": [{"key": "k", "minute": 3}]})", "/NotificationsAuto/0/minute"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The error count below is per case, so messages from the case before have to go.
        sink.Clear();
        const auto config = Parse(c.text);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(Errors(), 1u);
        EXPECT_TRUE(sink.Contains(std::string("Test.json: ") + c.pointer, engine::LogLevel::Error));
        EXPECT_EQ(config->gamePlId, "g"); // the rest of the file still applies
        EXPECT_EQ(config->ABVersion, 1u);  // a faulty field keeps its default
        EXPECT_TRUE(config->UseBanners);
        EXPECT_EQ(config->InterstitialInterval, 20.0f);
        // One bad entry drops the whole list: "A" is valid in ["A", 2] but is not kept.
        EXPECT_TRUE(config->ABSamples.empty());
        EXPECT_EQ(config->activeLogs, PLLogCategories::None);
    }
}

TEST_F(ConfigTest, FaultyAssetNamesItsFullPath) {
    const fs::path assets = dir / "assets";
    // The real field is SoundEffect, so the extra letter makes this an unknown name.
    dir.Write("assets/PLConfigData.json", R"({"SoundEffects": true})");
    engine::AssetDatabase db(assets.string(), log);
    RegisterHubLoaders(db);
    // Create still hands out a configuration, although the database counts the file as broken.
    ASSERT_NE(PLConfig::Create(&db, log), nullptr);
    EXPECT_TRUE(sink.Contains((assets / "PLConfigData.json").string() + ": /SoundEffects: unknown field",
                              engine::LogLevel::Error));
    // The faulty shipped file counts as broken: the program ends the run on it.
    EXPECT_EQ(db.BrokenFileCount(), 1u);
    EXPECT_EQ(db.LastError(),
              (assets / "PLConfigData.json").string() + ": /SoundEffects: unknown field \"SoundEffects\"");
}

TEST_F(ConfigTest, MissingOrUnreadableAssetYieldsDefaultsWithWarning) {
    const fs::path missing = dir / "empty";
    const fs::path broken = dir / "broken";
    fs::create_directories(missing);
    // The text breaks off inside a list, so it fails as JSON before any field is looked at.
    dir.Write("broken/PLConfigData.json", "[1, 2");
    for (const fs::path& root : {missing, broken}) {
        SCOPED_TRACE(root.string());
        sink.Clear();
        engine::AssetDatabase db(root.string(), log);
        RegisterHubLoaders(db);
        const auto config = PLConfig::Create(&db, log);
        ASSERT_NE(config, nullptr);
        EXPECT_EQ(config->InterstitialInterval, 20.0f);
        EXPECT_TRUE(config->MmpTenjin);
        // Both roots give the same warning with the full path, so whoever reads the log can tell
        // which file was expected.
        EXPECT_TRUE(sink.Contains("[Hubwork][CONFIG] the configuration asset " + (root / "PLConfigData.json").string(),
                                  engine::LogLevel::Warning));
    }
    // The sink was cleared at the start of each round, so what it holds now comes from the broken
    // file alone.
    EXPECT_TRUE(sink.Contains("syntax error", engine::LogLevel::Error));
    sink.Clear();
    // Running without a database is allowed and gives defaults with a warning, like an absent
    // file.
    ASSERT_NE(PLConfig::Create(nullptr, log), nullptr);
    EXPECT_TRUE(sink.Contains("[Hubwork][CONFIG]", engine::LogLevel::Warning));
}

TEST_F(ConfigTest, LogWarningPutsThePrefixRightBeforeTheMessage) {
    const auto config = Parse("{}");
    // The configuration writes to the log it was parsed with. Parsing "{}" logs nothing, so this
    // is the only entry, and the prefix joins the message without a space.
    config->LogWarning("[Ads] not init");
    ASSERT_EQ(sink.Entries().size(), 1u);
    EXPECT_EQ(sink.Entries()[0].level, engine::LogLevel::Warning);
    EXPECT_EQ(sink.Entries()[0].line, "[Hubwork][CONFIG][Ads] not init");
}

} // namespace
} // namespace hub_test
