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
}

TEST(Options, BadOptionsNameTheProblem) {
    struct Case {
        std::vector<std::string> args;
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
    };
    for (const Case& c : cases) {
        auto r = ParseOptions(c.args);
        EXPECT_NE(r.error.find(c.mentions), std::string::npos) << r.error;
    }
}
