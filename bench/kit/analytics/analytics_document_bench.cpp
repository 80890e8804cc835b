// Building and serializing one session document as sent at session end: 200 level records (as many game
// records), 100 paid ad impressions, a few event counters. Goal: under 1 ms.
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

#include "kit/analytics/analytics_records.h"

namespace {

using namespace Pellara::Hubwork;

// BuildDocument fills one AppData with fixed sample values, and the benchmark turns it into JSON
// and then text. Both happen inside the timed loop, so the figure covers filling the records,
// converting them and writing the string. The content is the same each time, so the byte count
// kept from the last iteration stands for all of them.
AppData BuildDocument() {
    AppData app;
    app.device_key = std::string(64, 'a');
    app.device_advertising_id = "3f2b8c1e-6a4d-4f0e-9b7a-1c2d3e4f5a6b";
    app.device_model = "Desktop";
    app.device_os_version = "Debian GNU/Linux 12 (bookworm) (Linux 6.1.0 x86_64)";
    app.device_memory_size = 16000;
    app.device_processor_count = 8;
    app.device_processor_frequency = 3000;
    app.device_processor_type = "x86_64 processor";
    app.game_key = "pellara";
    app.game_version = "1.0.0";
    app.game_ab_testing = "1-control";
    app.sdk_version = "2.19.1";
    // emplace creates the session inside app and returns a reference to it, so everything written
    // through s ends up in the returned document.
    SessionData& s = app.session.emplace();
    s.key = "0f8e2d4c-1b3a-4c5d-8e7f-9a0b1c2d3e4f";
    s.mmp = "TENJIN";
    s.mediation = "APPLOVIN";
    s.subplatform = "Google";
    s.bundleID = "com.pellara.game";
    s.installerName = "";
    s.levelsData.levels.reserve(200);
    // Each pass adds a start and a win for the same level number, so 100 passes fill the 200
    // reserved places.
    for (int i = 0; i < 100; ++i) {
        s.levelsData.levels.push_back(GameData{i + 1, "{}", LevelStatus::START, 0});
        s.levelsData.levels.push_back(GameData{i + 1, "{\"score\":12.5}", LevelStatus::WIN, 41250});
    }
    s.games.reserve(200);
    for (int i = 0; i < 200; ++i) s.games.push_back(GameData{i + 1, "{\"score\":12.5}", LevelStatus::WIN, 41250});
    s.ads_interstitial.reserve(100);
    for (int i = 0; i < 100; ++i) {
        AdData ad;
        // Revenue rises from 0.0021 to 0.21 and the creative id changes with it, so no two
        // impressions are equal.
        ad.revenue = 0.0021 * (i + 1);
        ad.country_code = "FR";
        ad.network_name = "SimNetwork";
        ad.ad_unit_id = "inter-unit-0001";
        ad.network_placement = "placement-17";
        ad.placement = "level_end";
        ad.creative_id = "creative-" + std::to_string(i);
        s.ads_interstitial.push_back(std::move(ad));
    }
    s.events = {{"interstitial_show", 100}, {"interstitial_click", 3}, {"banner_show", 1}};
    return app;
}

void BM_BuildAndSerializeSessionDocument(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        AppData app = BuildDocument();
        // The temporary JSON tree is freed at the end of this statement, so its destruction is
        // timed too.
        std::string text = DumpJson(ToJson(app));
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["budget"] = 1000; // us
}
BENCHMARK(BM_BuildAndSerializeSessionDocument)->Unit(benchmark::kMicrosecond);

} // namespace
