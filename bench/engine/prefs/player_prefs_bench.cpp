// Player preferences: a busy frame (1,000 writes then CommitFrame, goal < 5 ms), an idle frame, and one read
// (goal < 100 ns).
#include "engine/core/log.h"
#include "engine/prefs/player_prefs.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each benchmark opens a preferences store on a SQLite path inside its own temporary directory and
// times one operation on it in the loop. Key lists, first writes and the opening of the store stay
// outside the timing. TempStore is declared before PlayerPrefs in each benchmark, so the
// preferences are destroyed first and the directory is removed after them.
class TempStore {
public:
    TempStore() {
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // same string then holds the directory name.
        std::string pattern = (fs::temp_directory_path() / "pellara-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) dir_ = pattern;
        path_ = (dir_ / "prefs.sqlite").string();
    }
    ~TempStore() {
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    TempStore(const TempStore&) = delete;
    TempStore& operator=(const TempStore&) = delete;
    const std::string& Path() const { return path_; }

private:
    fs::path dir_;
    std::string path_;
};

// The number makes each key distinct and the final 1 is a fixed suffix: i = 12 gives PL_KEY_121.
std::vector<std::string> Keys(int count) {
    std::vector<std::string> keys;
    for (int i = 0; i < count; ++i) keys.push_back("PL_KEY_" + std::to_string(i) + "1");
    return keys;
}

void BM_FrameOf1000WritesThenCommit(benchmark::State& state) {
    TempStore store;
    engine::Log log;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{store.Path()}, log);
    const std::vector<std::string> keys = Keys(1000);
    int frame = 0;
    for (auto _ : state) {
        // The index picks the type, so a key keeps its type in every frame: 334 ints, 333 floats
        // and 333 strings. The ints and floats follow the frame number, while the strings are
        // rewritten with the same text.
        for (size_t i = 0; i < keys.size(); ++i) {
            if (i % 3 == 0) prefs.SetInt(keys[i], frame);
            if (i % 3 == 1) prefs.SetFloat(keys[i], static_cast<float>(frame));
            if (i % 3 == 2) prefs.SetString(keys[i], "value");
        }
        if (!prefs.CommitFrame()) state.SkipWithError("commit failed");
        ++frame;
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(keys.size()));
    state.counters["budget"] = 5; // ms
}
BENCHMARK(BM_FrameOf1000WritesThenCommit)->Unit(benchmark::kMillisecond);

void BM_IdleFrameCommit(benchmark::State& state) {
    TempStore store;
    engine::Log log;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{store.Path()}, log);
    // This write is committed before the loop, so the timed commits have no new write to handle.
    prefs.SetInt("k", 1);
    prefs.CommitFrame();
    for (auto _ : state) benchmark::DoNotOptimize(prefs.CommitFrame());
}
BENCHMARK(BM_IdleFrameCommit);

void BM_GetInt(benchmark::State& state) {
    TempStore store;
    engine::Log log;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{store.Path()}, log);
    const std::vector<std::string> keys = Keys(1000);
    for (size_t i = 0; i < keys.size(); ++i) prefs.SetInt(keys[i], static_cast<int>(i));
    prefs.CommitFrame();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(prefs.GetInt(keys[i]));
        // Walks all 1,000 keys and wraps from 999 to 0, so the reads are not all of one key.
        i = (i + 1) % keys.size();
    }
    state.counters["budget"] = 100; // ns
}
BENCHMARK(BM_GetInt);

void BM_GetString(benchmark::State& state) {
    TempStore store;
    engine::Log log;
    engine::PlayerPrefs prefs(engine::PlayerPrefsSettings{store.Path()}, log);
    prefs.SetString("LANGUAGE1", "EN");
    for (auto _ : state) benchmark::DoNotOptimize(prefs.GetString("LANGUAGE1"));
}
BENCHMARK(BM_GetString);

} // namespace
