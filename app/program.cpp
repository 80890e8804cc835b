#include "app/program.h"

#include <malloc.h>

#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

#include <signal.h>

#include "app/autoplay.h"
#include "app/file_log_sink.h"
#include "app/input_script.h"
#include "app/hand_names.h"
#include "app/type_setup.h"
#include "engine/anim/animator.h"
#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/nav/navigation_system.h"
#include "engine/physics/physics_world.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/sdk/sdk_settings.h"
#include "engine/sdk/sdk_simulations.h"
#include "engine/ui/ui_system.h"
#include "engine/tween/tween_system.h"
#include "game/core/data_manager.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "kit/analytics/request_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_manager.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace pellara_app {

namespace fs = std::filesystem;

namespace {
// How often a run in the background looks for the signal or window event that brings it back.
constexpr std::chrono::milliseconds kBackgroundPollInterval{10};

volatile std::sig_atomic_t stopSignal = 0;
// SIGUSR1 sends the application to the background, SIGUSR2 brings it back (what a phone does on leaving
// and returning to the game; tests use it). Counted, so two that arrive within one frame are both seen.
volatile std::sig_atomic_t backgroundSignals = 0;
volatile std::sig_atomic_t foregroundSignals = 0;
volatile std::sig_atomic_t lastSignalWasBackground = 0;
void OnStopSignal(int) { stopSignal = 1; }
void OnPauseSignal(int sig) {
    const bool background = sig == SIGUSR1;
    if (background) backgroundSignals = backgroundSignals + 1;
    else foregroundSignals = foregroundSignals + 1;
    lastSignalWasBackground = background ? 1 : 0;
}

// Applies the background and foreground signals received since the last call, in the order they came.
class PauseSignals {
public:
    void Apply(engine::World& world) {
        const bool toBackground = backgroundSignals != seenBackground_;
        const bool toForeground = foregroundSignals != seenForeground_;
        seenBackground_ = backgroundSignals;
        seenForeground_ = foregroundSignals;
        if (toBackground && toForeground) world.SetApplicationPaused(!lastSignalWasBackground);
        if (toBackground || toForeground) world.SetApplicationPaused(lastSignalWasBackground != 0);
    }

private:
    std::sig_atomic_t seenBackground_ = 0;
    std::sig_atomic_t seenForeground_ = 0;
};

// The assets folder: --assets, then $PELLARA_ASSETS, then next to the program, then the source tree it was
// built from.
std::string FindAssetsDir(const Options& o) {
    if (!o.assetsDir.empty()) return o.assetsDir;
    if (const char* env = std::getenv("PELLARA_ASSETS"); env && *env) return env;
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (const fs::path& candidate : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets"})
            if (fs::is_directory(candidate / "Scenes", ec)) return candidate.string();
    }
    return PELLARA_SOURCE_ASSETS;
}

// The --hands pair against the loaded player's arms; false with `error` set when one names no hand.
bool FindHands(const std::vector<std::string>& specs, std::array<int, 2>& out, std::string& error) {
    const Pellara::Player* player = Pellara::PLBehaviour::PLAYER.Get();
    const Pellara::Character* c = player ? player->character() : nullptr;
    if (!c || !c->armR || !c->armL) {
        error = "the level scene has no player with two arms";
        return false;
    }
    const Pellara::Arm* arms[2] = {c->armR.Get(), c->armL.Get()};
    for (int i = 0; i < 2; ++i)
        if ((out[static_cast<size_t>(i)] = FindHand(*arms[i], specs[static_cast<size_t>(i)], error)) < 0) return false;
    return true;
}
} // namespace

// Everything a run owns, in the order it is torn down (last declared, first gone).
struct Program::Runtime {
    engine::StderrSink stderrSink;
    std::unique_ptr<FileLogSink> fileSink;
    std::unique_ptr<engine::SimulatedClock> simulatedClock;
    std::unique_ptr<engine::RealClock> realClock;
    std::unique_ptr<engine::World> world;
    // Declared after the world: they go first, once Quit() has emptied it.
    std::unique_ptr<engine::AssetDatabase> assets;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::Platform> platform;
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::NavigationSystem> nav;
    std::unique_ptr<engine::AnimationSystem> animation;
    std::unique_ptr<engine::TweenSystem> tweens;
    std::unique_ptr<engine::AudioSystem> audio;
    std::unique_ptr<engine::RenderSystem> render;
    std::unique_ptr<engine::UiSystem> ui;
    std::unique_ptr<engine::SdkSimulations> sdks;
    engine::RenderSchedule renderSchedule = engine::RenderSchedule::EachFrame;
    // The players of the run go first (they hook into the world's frame).
    std::unique_ptr<InputScript> script;
    std::unique_ptr<Autoplay> autoplay;
};

void InstallSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    action.sa_handler = OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    action.sa_handler = OnPauseSignal;
    sigaction(SIGUSR1, &action, nullptr);
    sigaction(SIGUSR2, &action, nullptr);
    // A launcher may have left them blocked; one that already arrived is delivered now, to the handlers.
    sigset_t ours;
    sigemptyset(&ours);
    for (int sig : {SIGINT, SIGTERM, SIGUSR1, SIGUSR2}) sigaddset(&ours, sig);
    sigprocmask(SIG_UNBLOCK, &ours, nullptr);
}

Program::Program(Options options) : options_(std::move(options)), runtime_(std::make_unique<Runtime>()) {}

Program::~Program() {
    Pellara::ADataManager::Bind(nullptr);
    Pellara::AResourcesManager::Bind(nullptr, nullptr);
    if (runtime_->world) runtime_->world->log().RemoveSink(&runtime_->stderrSink);
}

engine::World& Program::world() { return *runtime_->world; }

int Program::Load() {
    // Large blocks (a navmesh build's voxels, a level's load buffers) are mapped and given back when freed.
    // Without a fixed threshold the allocator raises it after the first such free and keeps later ones in the
    // heap, so the resident size would grow in steps with each new map.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    const std::string dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    if (!CreateDataDir(dataDir)) return 1;
    ChooseHeadless();
    CreateWorld(dataDir);
    OpenStore(dataDir);
    const std::string assetsDir = FindAssetsDir(options_);
    OpenAssets(assetsDir);
    StartPlatform(dataDir);
    StartScreen();
    if (!StartModules(assetsDir, dataDir)) return 1;
    if (const int status = LoadLevel(assetsDir); status != 0) return status;
    return StartPlayers();
}

bool Program::CreateDataDir(const std::string& dataDir) {
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (fs::is_directory(dataDir, ec)) return true;
    std::fprintf(stderr, "pellara: cannot create the data folder '%s'\n", dataDir.c_str());
    return false;
}

// A window needs a display; without one the game runs headless, and with nothing else asked for, the built-in
// player plays a level so the run shows something.
void Program::ChooseHeadless() {
    if (options_.headless || std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY")) return;
    options_.headless = true;
    if (options_.frames == 0 && options_.autoplay == 0) options_.autoplay = 1;
    std::fprintf(stderr, "pellara: no display found, running headless%s\n",
                 options_.autoplay ? " (the built-in player plays; --frames N or --autoplay N to choose)" : "");
}

// The world on its clock (headless runs step a simulated clock; a window follows the wall clock), logging to
// stderr and to the data folder's log file.
void Program::CreateWorld(const std::string& dataDir) {
    Runtime& rt = *runtime_;
    engine::WorldSettings ws;
    if (options_.headless) {
        rt.simulatedClock = std::make_unique<engine::SimulatedClock>();
        ws.clock = rt.simulatedClock.get();
    } else {
        rt.realClock = std::make_unique<engine::RealClock>();
        ws.clock = rt.realClock.get();
    }
    rt.world = std::make_unique<engine::World>(ws);
    engine::Log& log = rt.world->log();
    engine::LogLevel level = engine::LogLevel::Info;
    engine::ParseLogLevel(options_.logLevel, level);
    log.SetThreshold(level);
    log.AddSink(&rt.stderrSink);
    rt.fileSink = std::make_unique<FileLogSink>(dataDir + "/pellara.log");
    if (rt.fileSink->IsOpen()) log.AddSink(rt.fileSink.get());
}

// The player's store, written at the end of each frame and at once on the way to the background.
void Program::OpenStore(const std::string& dataDir) {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    engine::PlayerPrefsSettings prefsSettings;
    prefsSettings.path = dataDir + "/prefs.sqlite";
    rt.prefs = std::make_unique<engine::PlayerPrefs>(prefsSettings, world.log());
    Pellara::ADataManager::Bind(rt.prefs.get(), &world.log());
    world.AddPhaseHook(engine::FramePhase::EndOfFrame, [&rt] { rt.prefs->CommitFrame(); });
    world.AddPhaseHook(engine::FramePhase::Background, [&rt] { rt.prefs->CommitFrame(); });
}

void Program::OpenAssets(const std::string& assetsDir) {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    rt.assets = std::make_unique<engine::AssetDatabase>(assetsDir, world.log());
    engine::RegisterStandardLoaders(*rt.assets, DrawsNothing() ? engine::ImageDecoding::SizeOnly
                                                               : engine::ImageDecoding::Pixels);
    engine::RegisterAnimLoaders(*rt.assets);
    engine::RegisterAudioLoaders(*rt.assets);
    engine::RegisterRenderLoaders(*rt.assets);
    Pellara::Hubwork::RegisterHubLoaders(*rt.assets);
    world.SetService<engine::AssetDatabase>(rt.assets.get());
    Pellara::AResourcesManager::Bind(rt.assets.get(), &world.log());
}

// The random seed and the platform (install mode, data folder).
void Program::StartPlatform(const std::string& dataDir) {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    world.random().Seed(options_.seed ? *options_.seed : std::random_device{}());
    engine::PlatformSettings platformSettings;
    platformSettings.dataDir = dataDir;
    platformSettings.log = &world.log();
    if (options_.devBuild) platformSettings.installMode = engine::InstallMode::DeveloperBuild;
    rt.platform = std::make_unique<engine::Platform>(platformSettings);
    world.SetService<engine::Platform>(rt.platform.get());
}

// A headless run that saves no screenshot draws nothing: images need only their sizes (for the UI).
bool Program::DrawsNothing() const { return options_.headless && options_.screenshot.empty(); }

// The renderer first: the window's size is the screen every other module works in. Then the input that follows
// that window, and the UI.
void Program::StartScreen() {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    // Headless, nothing is drawn but the one frame a screenshot saves, and without a screenshot there is no GL
    // context at all.
    engine::RenderSettings renderSettings;
    renderSettings.headless = options_.headless;
    renderSettings.schedule = DrawsNothing()      ? engine::RenderSchedule::Never
                              : options_.headless ? engine::RenderSchedule::OnRequest
                                                  : engine::RenderSchedule::EachFrame;
    rt.renderSchedule = renderSettings.schedule;
    rt.render = std::make_unique<engine::RenderSystem>(world, renderSettings);
    if (!rt.render->ok() && !options_.headless) {
        world.log().Warning("No window could be opened (" + rt.render->error() + "); running offscreen");
        rt.render.reset();
        renderSettings.headless = true;
        rt.render = std::make_unique<engine::RenderSystem>(world, renderSettings);
    }
    if (!rt.render->ok()) world.log().Error("Rendering is off: " + rt.render->error());
    engine::InputSettings inputSettings;
    inputSettings.screenWidth = rt.render->width();
    inputSettings.screenHeight = rt.render->height();
    // An offscreen window has no user to take its focus away: only a signal sends a headless run to the
    // background.
    inputSettings.pauseOnFocusLoss = !options_.headless;
    rt.input = std::make_unique<engine::InputSystem>(world, inputSettings);
    rt.platform->SetScreenSize(rt.render->width(), rt.render->height());
    rt.input->onResize.Add([&rt](int w, int h) {
        rt.render->OnResize(w, h);
        rt.platform->SetScreenSize(w, h);
        if (rt.ui) rt.ui->SetScreenSize(w, h);
    });
#ifdef PELLARA_DEBUG_BUILD
    // The developer overlay (debug builds) sees every window event first.
    if (engine::DevOverlay* overlay = rt.render->devOverlay())
        rt.input->AddRawEventListener([overlay](const SDL_Event& event) { return overlay->HandleSdlEvent(event); });
#endif
    rt.ui = std::make_unique<engine::UiSystem>(world);
}

// The outside SDKs' simulations, physics, navigation, animation, tweens and audio; false when the SDK settings
// are broken.
bool Program::StartModules(const std::string& assetsDir, const std::string& dataDir) {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    bool sdkSettingsRead = true;
    engine::SdkSimulationSettings sdkSettings =
        engine::LoadSdkSimulationSettings(assetsDir, dataDir, world.log(), &sdkSettingsRead);
    if (!sdkSettingsRead) {
        std::fprintf(stderr, "pellara: the SDK settings are broken (the error above names the file)\n");
        return false;
    }
    // Nobody holds a controller in a headless run: no rumble device, so SDL scans no input devices.
    if (options_.headless) sdkSettings.haptics.rumble = false;
    rt.sdks = std::make_unique<engine::SdkSimulations>(world, dataDir, std::move(sdkSettings));
    rt.physics = std::make_unique<engine::PhysicsWorld>(world);
    rt.nav = std::make_unique<engine::NavigationSystem>(world, engine::LoadNavSettings(*rt.assets));
    rt.animation = std::make_unique<engine::AnimationSystem>(world);
    rt.tweens = std::make_unique<engine::TweenSystem>(world);
    engine::AudioSettings audioSettings;
    audioSettings.silent = options_.headless;
    rt.audio = std::make_unique<engine::AudioSystem>(world, audioSettings);
    world.AddPhaseHook(engine::FramePhase::Input, [&rt] { rt.platform->Poll(); });
    return true;
}

// The kit, then the level scene; 1 when the scene or a data file is broken.
int Program::LoadLevel(const std::string& assetsDir) {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    RegisterAllTypes(world.registry());
    // The progress the game reads when its scene starts.
    if (options_.level > 0) Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, options_.level);
    if (!options_.apiBase.empty())
        Pellara::Hubwork::RequestManager::URL_PROD = Pellara::Hubwork::RequestManager::WithVersionPrefix(options_.apiBase);
    // The kit starts before the first scene and lives for the whole run; the game copes without it.
    Pellara::Hubwork::PLBootstrapper::ExecutePLManager(world);
    auto scene = rt.assets->Load<engine::SceneAsset>("Scenes/Level");
    if (!scene) {
        std::fprintf(stderr, "pellara: cannot load the level scene 'Scenes/Level' from %s\n", assetsDir.c_str());
        return 1;
    }
    if (!engine::LoadScene(world, *scene)) {
        std::fprintf(stderr, "pellara: the level scene is broken: %s\n", rt.assets->LastError().c_str());
        return 1;
    }
    return BrokenData() ? 1 : 0;
}

// The built-in player (--autoplay) and the input script (--input-script); 2 when --hands names no hand, 1 when
// the script cannot be read.
int Program::StartPlayers() {
    Runtime& rt = *runtime_;
    AutoplaySettings play;
    play.levels = options_.autoplay;
    play.aim = !options_.noAim;
    if (options_.levelDeadline) play.levelDeadline = *options_.levelDeadline;
    if (!options_.hands.empty()) {
        std::array<int, 2> hands{};
        std::string error;
        if (!FindHands(options_.hands, hands, error)) {
            std::fprintf(stderr, "pellara: option --hands: %s\n", error.c_str());
            return 2;
        }
        play.hands = hands;
    }
    if (options_.autoplay > 0) rt.autoplay = std::make_unique<Autoplay>(*rt.world, play);
    if (!options_.inputScript.empty()) {
        rt.script = std::make_unique<InputScript>(*rt.world, options_.inputScript);
        if (!rt.script->ok()) {
            std::fprintf(stderr, "pellara: %s\n", rt.script->error().c_str());
            return 1;
        }
    }
    return 0;
}

// The hands --hands takes, "index name" per line.
int Program::ListHands() {
    const Pellara::Player* player = Pellara::PLBehaviour::PLAYER.Get();
    const Pellara::Character* c = player ? player->character() : nullptr;
    if (!c || !c->armR) {
        std::fprintf(stderr, "pellara: the level scene has no player with arms\n");
        return 1;
    }
    const std::vector<std::string> names = HandNames(*c->armR);
    for (size_t i = 0; i < names.size(); ++i) std::printf("%zu %s\n", i + 1, names[i].c_str());
    return 0;
}

// Any data file found broken, at load or when the game first needs it, ends the run: a test run must not pass
// on data that does not load.
bool Program::BrokenData() {
    if (runtime_->assets->BrokenFileCount() == 0) return false;
    std::fprintf(stderr, "pellara: a data file is broken: %s\n", runtime_->assets->LastError().c_str());
    return true;
}

int Program::Run() {
    if (const int status = Load(); status != 0) return status;
    if (options_.listHands) return ListHands();
    const FrameLoopResult loop = RunFrames();
    int status = loop.brokenData ? 1 : 0;
    Runtime& rt = *runtime_;
    if ((rt.autoplay && rt.autoplay->stuck()) || (rt.script && rt.script->failed())) status = 1;
    if (!options_.screenshot.empty() && !SaveScreenshot(loop.frames)) status = 1;
    rt.autoplay.reset();
    rt.script.reset();
    rt.world->Quit();
    rt.prefs->Close();
    std::printf("pellara: %d frames, %.4f ms per frame\n", loop.frames,
                loop.frames ? loop.seconds * 1000.0 / loop.frames : 0.0);
    return status;
}

// Frames until a stop signal, a quit, --frames, a broken data file, or (headless, with nothing to play) the first
// frame. Time spent in the background counts in neither the frames nor their seconds.
Program::FrameLoopResult Program::RunFrames() {
    Runtime& rt = *runtime_;
    engine::World& world = *rt.world;
    FrameLoopResult result;
    const auto start = std::chrono::steady_clock::now();
    PauseSignals pauseSignals;
    std::chrono::steady_clock::duration away{};
    while (!stopSignal && !world.quitRequested() && (options_.frames == 0 || result.frames < options_.frames)) {
        pauseSignals.Apply(world);
        if (world.applicationPaused()) {
            // The background frame only watches for the way back; it is no frame of the game.
            const auto since = std::chrono::steady_clock::now();
            world.Frame();
            std::this_thread::sleep_for(kBackgroundPollInterval);
            away += std::chrono::steady_clock::now() - since;
            continue;
        }
        world.Frame();
        ++result.frames;
        if (BrokenData()) {
            result.brokenData = true;
            break;
        }
        if (options_.frames == 0 && options_.headless && options_.autoplay == 0 && !rt.script) break;
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start - away).count();
    return result;
}

// Writes --screenshot; false (reported) when it cannot.
bool Program::SaveScreenshot(int frames) {
    Runtime& rt = *runtime_;
    // Headless, the last frame is drawn only now: the world stands as that frame's Render phase saw it.
    if (rt.renderSchedule == engine::RenderSchedule::OnRequest && frames > 0) rt.render->Render();
    if (rt.render->ok() && rt.render->SaveScreenshot(options_.screenshot)) {
        rt.world->log().Info("Screenshot written to " + options_.screenshot);
        return true;
    }
    std::fprintf(stderr, "pellara: cannot write the screenshot '%s'\n", options_.screenshot.c_str());
    return false;
}

} // namespace pellara_app
