// The real program, headless, on the shipped data: the autoplay player's frames (from the program's own end
// line), its peak memory and its share of one core; start-up to exit of a one-frame run; heap allocations in the
// frames of a level; memory after ten levels against after the first; drawn frames of the home screen, the lab
// and a level. The first two run the built program as a child process; the others drive the frames of a
// Program in this process.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "allocation_counter.h"
#include "app/program.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "game/core/game.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string TempDir() {
    std::random_device rd;
    const fs::path dir = fs::temp_directory_path() / ("pellara-bench-" + std::to_string(rd()));
    fs::create_directories(dir);
    return dir.string();
}

struct ChildRun {
    int status = -1;
    double wallSeconds = 0;
    double cpuSeconds = 0;
    double peakMegabytes = 0;
    std::string output;
};

// Runs the program with `args`, its standard output to a file, and returns what the kernel measured.
ChildRun RunProgram(std::vector<std::string> args) {
    ChildRun run;
    const std::string dir = TempDir();
    const std::string out = dir + "/stdout.txt";
    args.insert(args.begin(), PELLARA_EXE);
    args.insert(args.end(), {"--data-dir", dir});
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, PELLARA_EXE, &files, nullptr, argv.data(), environ) == 0) {
        int raw = 0;
        rusage usage{};
        if (wait4(pid, &raw, 0, &usage) == pid) {
            run.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                             static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
            run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
        }
    }
    posix_spawn_file_actions_destroy(&files);
    std::ifstream in(out);
    run.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::error_code ec;
    fs::remove_all(dir, ec);
    return run;
}

// "pellara: N frames, X ms per frame": X, or -1 when the line is missing.
double MillisecondsPerFrame(const std::string& output) {
    const size_t at = output.rfind(" frames, ");
    if (at == std::string::npos) return -1;
    return std::atof(output.c_str() + at + 9);
}

double ResidentMegabytes() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void SetEnvironment() {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
}

// `pellara --headless --autoplay 3 --seed 3`: the time is the program's own figure per frame.
void BM_HeadlessAutoplayThreeLevels(benchmark::State& state) {
    SetEnvironment();
    ChildRun run;
    for (auto _ : state) {
        run = RunProgram({"--headless", "--autoplay", "3", "--seed", "3"});
        const double ms = MillisecondsPerFrame(run.output);
        if (run.status != 0 || ms < 0) {
            state.SkipWithError(("the program failed: " + run.output).c_str());
            return;
        }
        state.SetIterationTime(ms / 1000.0);
    }
    state.counters["budget"] = 50; // us
    state.counters["peak_MB"] = run.peakMegabytes;
    state.counters["cpu_per_wall"] = run.cpuSeconds / std::max(run.wallSeconds, 1e-9);
}
BENCHMARK(BM_HeadlessAutoplayThreeLevels)->UseManualTime()->Iterations(3)->Unit(benchmark::kMicrosecond);

// Peak memory of the same run, against its goal.
void BM_HeadlessAutoplayPeakMemory(benchmark::State& state) {
    SetEnvironment();
    ChildRun run;
    for (auto _ : state) {
        run = RunProgram({"--headless", "--autoplay", "3", "--seed", "3"});
        state.SetIterationTime(run.wallSeconds);
    }
    state.counters["figure"] = run.peakMegabytes;
    state.counters["budget"] = 60; // MB
    state.SetLabel("MB");
}
BENCHMARK(BM_HeadlessAutoplayPeakMemory)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Start-up to exit of `pellara --headless --frames 1`, a fresh data folder each run: the median wall time of the
// whole process over 21 runs (a shared machine's load and disk make single runs scatter), with the median CPU
// time beside it.
void BM_StartUpToExitOfOneFrame(benchmark::State& state) {
    SetEnvironment();
    ChildRun run;
    std::vector<double> wall, cpu;
    for (auto _ : state) {
        for (int i = 0; i < 21; ++i) {
            run = RunProgram({"--headless", "--frames", "1"});
            if (run.status != 0) {
                state.SkipWithError(("the program failed: " + run.output).c_str());
                return;
            }
            wall.push_back(run.wallSeconds);
            cpu.push_back(run.cpuSeconds);
        }
        state.SetIterationTime(Median(wall));
    }
    state.counters["budget"] = 100; // ms
    state.counters["cpu_ms"] = Median(cpu) * 1000;
    state.counters["peak_MB"] = run.peakMegabytes;
}
BENCHMARK(BM_StartUpToExitOfOneFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// A headless Program driven here, frame by frame, with the autoplay player for `levels` (none for 0). With
// `drawn`, it is built as for a screenshot: images decoded and a GL context, frames drawn only when the
// benchmark asks.
struct InProcessRun {
    explicit InProcessRun(int levels, bool drawn = false) : dir(TempDir()) {
        pellara_app::Options o;
        o.headless = true;
        o.autoplay = levels;
        if (levels == 0) o.frames = 1000000000; // else a headless run gets a player; the bench drives the frames
        o.seed = 3;
        o.dataDir = dir;
        if (drawn) o.screenshot = dir + "/unused.png";
        o.logLevel = "warning";
        program = std::make_unique<pellara_app::Program>(o);
        ok = program->Load() == 0;
    }
    ~InProcessRun() {
        if (ok) program->world().Quit();
        program.reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    std::string dir;
    std::unique_ptr<pellara_app::Program> program;
    bool ok = false;
};

// Heap allocations per frame through the home screen, the lab and the first level. Steady frames allocate
// nothing: the median per frame is the figure ("allocs"); frames where something happens (a tap, a shot, a
// death) may allocate.
void BM_HeapAllocationsPerFrame(benchmark::State& state) {
    SetEnvironment();
    std::vector<unsigned long long> counts;
    for (auto _ : state) {
        InProcessRun run(1);
        if (!run.ok) {
            state.SkipWithError("the program could not load");
            return;
        }
        engine::World& world = run.program->world();
        const auto start = std::chrono::steady_clock::now();
        counts.clear();
        counts.reserve(2000);
        while (!world.quitRequested() && counts.size() < 2000) {
            const unsigned long long before = HeapAllocationCount();
            world.Frame();
            counts.push_back(HeapAllocationCount() - before);
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                               static_cast<double>(std::max<size_t>(counts.size(), 1)));
    }
    std::vector<unsigned long long> sorted = counts;
    std::sort(sorted.begin(), sorted.end());
    const size_t quiet = static_cast<size_t>(std::count(counts.begin(), counts.end(), 0ull));
    state.counters["figure"] = sorted.empty() ? 0.0 : static_cast<double>(sorted[sorted.size() / 2]);
    state.counters["budget"] = 0; // median allocations per frame
    state.counters["frames"] = static_cast<double>(counts.size());
    state.counters["frames_without"] = static_cast<double>(quiet);
    state.SetLabel("allocs");
}
BENCHMARK(BM_HeapAllocationsPerFrame)->UseManualTime()->Iterations(1)->Unit(benchmark::kMicrosecond);

// Counts the levels the autoplay player starts (each builds or reuses its map's navmesh, with a log line).
class LevelStarts final : public engine::LogSink {
public:
    void Write(engine::LogLevel, std::string_view line) override {
        if (line.find("navmesh of") != std::string::npos) ++count;
    }
    int count = 0;
};

// Resident memory once the second level has started against once the eleventh has (ten levels played).
void BM_MemoryAfterTenLevels(benchmark::State& state) {
    SetEnvironment();
    double first = 0, tenth = 0;
    for (auto _ : state) {
        InProcessRun run(11);
        if (!run.ok) {
            state.SkipWithError("the program could not load");
            return;
        }
        engine::World& world = run.program->world();
        LevelStarts starts;
        world.log().SetThreshold(engine::LogLevel::Info);
        world.log().AddSink(&starts);
        const auto start = std::chrono::steady_clock::now();
        while (!world.quitRequested() && starts.count < 11) {
            world.Frame();
            if (starts.count == 2 && first == 0) first = ResidentMegabytes();
        }
        tenth = ResidentMegabytes();
        world.log().RemoveSink(&starts);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        if (starts.count < 11) {
            state.SkipWithError("the autoplay player did not reach the eleventh level");
            return;
        }
    }
    state.counters["figure"] = tenth - first;
    state.counters["budget"] = 2; // MB
    state.counters["after_first_MB"] = first;
    state.SetLabel("MB");
}
BENCHMARK(BM_MemoryAfterTenLevels)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Last: their GL contexts would stay in the memory figures of the benchmarks after them.
// A drawn frame at the program's window size (585 x 1266) on this machine's software GL: the frame's simulation
// and its drawing, as a window runs them (without the present), once the game shows `screen` (and `settle`
// frames more). The home screen is drawn with no player, so that it stays. Counters: the frame's draw calls,
// those of the 2D overlay (the screens' widgets and texts), triangles.
void DrawnFrame(benchmark::State& state, Pellara::States screen, int settle) {
    SetEnvironment();
    InProcessRun run(screen == Pellara::States::Home ? 0 : 1, true);
    engine::RenderSystem* render = run.ok ? run.program->world().Service<engine::RenderSystem>() : nullptr;
    if (!render || !render->ok()) {
        state.SkipWithError("no GL context");
        return;
    }
    engine::World& world = run.program->world();
    auto shown = [&] { return Pellara::PLBehaviour::GAME && Pellara::PLBehaviour::GAME->state() == screen; };
    for (int i = 0; i < 5000 && !world.quitRequested() && !shown(); ++i) world.Frame();
    for (int i = 0; i < settle; ++i) world.Frame();
    if (!shown()) {
        state.SkipWithError("the game did not reach the screen");
        return;
    }
    for (auto _ : state) {
        world.Frame();
        render->Render();
    }
    state.counters["drawCalls"] = render->stats().drawCalls;
    state.counters["uiDrawCalls"] = render->stats().uiDrawCalls;
    state.counters["triangles"] = render->stats().triangles;
}

void BM_DrawnHomeFrame(benchmark::State& state) { DrawnFrame(state, Pellara::States::Home, 10); }
BENCHMARK(BM_DrawnHomeFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_DrawnLabFrame(benchmark::State& state) { DrawnFrame(state, Pellara::States::Lab, 30); }
BENCHMARK(BM_DrawnLabFrame)->Unit(benchmark::kMillisecond)->Iterations(60);

void BM_DrawnLevelFrame(benchmark::State& state) { DrawnFrame(state, Pellara::States::Playing, 30); }
BENCHMARK(BM_DrawnLevelFrame)->Unit(benchmark::kMillisecond)->Iterations(120);

} // namespace

BENCHMARK_MAIN();
