/*
 * Checks the command-line parser by passing argument lists to ParseOptions and looking at the
 * options and the error text it returns. An empty error means success, so the first two tests
 * assert that before reading the parsed values. The last test runs a table of bad input and checks
 * that each message names the option, the value or the rule concerned.
 */
#include <gtest/gtest.h>

#include "app/options.h"

using namespace pellara_app;

TEST(Options, ParsesEveryOption) {
    auto r = ParseOptions({"--headless", "--autoplay", "3", "--seed", "42", "--data-dir", "/tmp/d", "--assets", "/a",
                           "--frames", "600", "--screenshot", "out.png", "--api-base", "http://127.0.0.1:9/v",
                           "--log-level", "warning", "--dev-build"});
    ASSERT_EQ(r.error, "");
    const Options& o = r.options;
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.autoplay, 3);
    EXPECT_EQ(o.seed, 42u);
    EXPECT_EQ(o.dataDir, "/tmp/d");
    EXPECT_EQ(o.assetsDir, "/a");
    EXPECT_EQ(o.frames, 600);
    EXPECT_EQ(o.screenshot, "out.png");
    EXPECT_EQ(o.apiBase, "http://127.0.0.1:9/v");
    EXPECT_EQ(o.logLevel, "warning");
    EXPECT_TRUE(o.devBuild);
    EXPECT_TRUE(o.hands.empty()) << "the autoplay player chooses";
    // Level 0 means that none was given; it cannot clash with a request, since "--level 0" is
    // refused below.
    EXPECT_EQ(o.level, 0) << "the stored progress";
}

TEST(Options, TesterOptionsForTheAutoplayPlayer) {
    auto r = ParseOptions({"--autoplay", "1", "--level", "7", "--hands", "Kraken,3", "--no-aim", "--list-hands",
                           "--level-deadline", "45"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.levelDeadline, 45);
    // An empty optional marks an absent deadline, and an explicit 0 is an error.
    EXPECT_EQ(ParseOptions({"--autoplay", "1"}).options.levelDeadline, std::nullopt) << "the player's own default";
    EXPECT_EQ(r.options.level, 7);
    // The text is split at the comma and otherwise kept: the capital stays and "3" remains a
    // string.
    EXPECT_EQ(r.options.hands, (std::vector<std::string>{"Kraken", "3"})) << "names are checked against the data";
    EXPECT_TRUE(r.options.noAim);
    EXPECT_TRUE(r.options.listHands);
}

TEST(Options, BadOptionsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
        // A fragment the message must contain, so the rest of the wording is free to change.
        const char* mentions;
    } cases[] = {
        {{"--bogus"}, "--bogus"},
        {{"--frames"}, "needs a value"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "12x"}, "12x"},
        {{"--seed", "99999999999"}, "--seed"},
        {{"--screenshot", "out.jpg"}, ".png"},
        {{"--api-base", "ftp://x/v"}, "http"},
        {{"--log-level", "loud"}, "loud"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--level", "0"}, "from 1"},
        {{"--level", "-2"}, "'-2'"},
        {{"--level", "3rd"}, "'3rd'"},
        {{"--level"}, "needs a value"},
        {{"--autoplay", "1", "--hands", "kraken"}, "RIGHT,LEFT"},
        {{"--autoplay", "1", "--hands", "kraken,"}, "'kraken,'"},
        {{"--autoplay", "1", "--hands", "kraken,crab,yeti"}, "'kraken,crab,yeti'"},
        {{"--autoplay", "1", "--hands", "kra ken,crab"}, "'kra ken,crab'"},
        {{"--hands", "kraken,crab"}, "--autoplay"},
        {{"--no-aim"}, "--autoplay"},
        {{"--level-deadline", "30"}, "--autoplay"},
        {{"--autoplay", "1", "--level-deadline", "0"}, "from 1"},
        {{"--autoplay", "1", "--level-deadline", "2.5"}, "'2.5'"},
    };
    for (const Case& c : cases) {
        auto r = ParseOptions(c.args);
        // Wrongly accepted input fails here too, because its empty error contains no fragment.
        // EXPECT lets the remaining cases run.
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}
