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

struct Program::Parts {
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

Program::Program(Options options) : options_(std::move(options)), parts_(std::make_unique<Parts>()) {}

Program::~Program() {
    Pellara::ADataManager::Bind(nullptr);
    Pellara::AResourcesManager::Bind(nullptr, nullptr);
    if (parts_->world) parts_->world->log().RemoveSink(&parts_->stderrSink);
}

engine::World& Program::world() { return *parts_->world; }

int Program::Load() {
    Parts& p = *parts_;
    // Large blocks (a navmesh build's voxels, a level's load buffers) are mapped and given back when freed.
    // Without a fixed threshold the allocator raises it after the first such free and keeps later ones in the
    // heap, so the resident size would grow in steps with each new map.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    const std::string dataDir = options_.dataDir.empty() ? DefaultDataDir() : options_.dataDir;
    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (!fs::is_directory(dataDir, ec)) {
        std::fprintf(stderr, "pellara: cannot create the data folder '%s'\n", dataDir.c_str());
        return 1;
    }

    // A window needs a display; without one the game runs headless, and with nothing else asked for, the
    // built-in player plays a level so the run shows something.
    if (!options_.headless && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) {
        options_.headless = true;
        if (options_.frames == 0 && options_.autoplay == 0) options_.autoplay = 1;
        std::fprintf(stderr, "pellara: no display found, running headless%s\n",
                     options_.autoplay ? " (the built-in player plays; --frames N or --autoplay N to choose)" : "");
    }
    // Headless runs step a simulated clock; a window follows the wall clock.
    engine::WorldSettings ws;
    if (options_.headless) {
        p.simulatedClock = std::make_unique<engine::SimulatedClock>();
        ws.clock = p.simulatedClock.get();
    } else {
        p.realClock = std::make_unique<engine::RealClock>();
        ws.clock = p.realClock.get();
    }
    p.world = std::make_unique<engine::World>(ws);
    engine::World& world = *p.world;
    engine::LogLevel level = engine::LogLevel::Info;
    engine::ParseLogLevel(options_.logLevel, level);
    world.log().SetThreshold(level);
    world.log().AddSink(&p.stderrSink);
    p.fileSink = std::make_unique<FileLogSink>(dataDir + "/pellara.log");
    if (p.fileSink->IsOpen()) world.log().AddSink(p.fileSink.get());

    engine::PlayerPrefsSettings prefsSettings;
    prefsSettings.path = dataDir + "/prefs.sqlite";
    p.prefs = std::make_unique<engine::PlayerPrefs>(prefsSettings, world.log());
    Pellara::ADataManager::Bind(p.prefs.get(), &world.log());
    world.AddPhaseHook(engine::FramePhase::EndOfFrame, [&p] { p.prefs->CommitFrame(); });
    // What the game saved on its way to the background is written at once.
    world.AddPhaseHook(engine::FramePhase::Background, [&p] { p.prefs->CommitFrame(); });

    const std::string assetsDir = FindAssetsDir(options_);
    p.assets = std::make_unique<engine::AssetDatabase>(assetsDir, world.log());
    // A headless run that saves no screenshot draws nothing: images need only their sizes (for the UI).
    const bool drawsNothing = options_.headless && options_.screenshot.empty();
    engine::RegisterStandardLoaders(*p.assets,
                                    drawsNothing ? engine::ImageDecoding::SizeOnly : engine::ImageDecoding::Pixels);
    engine::RegisterAnimLoaders(*p.assets);
    engine::RegisterAudioLoaders(*p.assets);
    engine::RegisterRenderLoaders(*p.assets);
    Pellara::Hubwork::RegisterHubLoaders(*p.assets);
    world.SetService<engine::AssetDatabase>(p.assets.get());
    Pellara::AResourcesManager::Bind(p.assets.get(), &world.log());

    world.random().Seed(options_.seed ? *options_.seed : std::random_device{}());
    engine::PlatformSettings platformSettings;
    platformSettings.dataDir = dataDir;
    platformSettings.log = &world.log();
    if (options_.devBuild) platformSettings.installMode = engine::InstallMode::DeveloperBuild;
    p.platform = std::make_unique<engine::Platform>(platformSettings);
    world.SetService<engine::Platform>(p.platform.get());
    // The renderer first: the window's size is the screen every other module works in. Headless, nothing
    // is drawn but the one frame a screenshot saves, and without a screenshot there is no GL context at all.
    engine::RenderSettings renderSettings;
    renderSettings.headless = options_.headless;
    renderSettings.schedule = drawsNothing        ? engine::RenderSchedule::Never
                              : options_.headless ? engine::RenderSchedule::OnRequest
                                                  : engine::RenderSchedule::EachFrame;
    p.renderSchedule = renderSettings.schedule;
    p.render = std::make_unique<engine::RenderSystem>(world, renderSettings);
    if (!p.render->ok() && !options_.headless) {
        world.log().Warning("No window could be opened (" + p.render->error() + "); running offscreen");
        p.render.reset();
        renderSettings.headless = true;
        p.render = std::make_unique<engine::RenderSystem>(world, renderSettings);
    }
    if (!p.render->ok()) world.log().Error("Rendering is off: " + p.render->error());
    engine::InputSettings inputSettings;
    inputSettings.screenWidth = p.render->width();
    inputSettings.screenHeight = p.render->height();
    // An offscreen window has no user to take its focus away: only a signal sends a headless run to the
    // background.
    inputSettings.pauseOnFocusLoss = !options_.headless;
    p.input = std::make_unique<engine::InputSystem>(world, inputSettings);
    p.platform->SetScreenSize(p.render->width(), p.render->height());
    p.input->onResize.Add([&p](int w, int h) {
        p.render->OnResize(w, h);
        p.platform->SetScreenSize(w, h);
        if (p.ui) p.ui->SetScreenSize(w, h);
    });
#ifdef PELLARA_DEBUG_BUILD
    // The developer overlay (debug builds) sees every window event first.
    if (engine::DevOverlay* overlay = p.render->devOverlay())
        p.input->AddRawEventListener([overlay](const SDL_Event& event) { return overlay->HandleSdlEvent(&event); });
#endif
    p.ui = std::make_unique<engine::UiSystem>(world);
    bool sdkSettingsRead = true;
    engine::SdkSimulationSettings sdkSettings =
        engine::LoadSdkSimulationSettings(assetsDir, dataDir, world.log(), &sdkSettingsRead);
    if (!sdkSettingsRead) {
        std::fprintf(stderr, "pellara: the SDK settings are broken (the error above names the file)\n");
        return 1;
    }
    // Nobody holds a controller in a headless run: no rumble device, so SDL scans no input devices.
    if (options_.headless) sdkSettings.haptics.rumble = false;
    p.sdks = std::make_unique<engine::SdkSimulations>(world, dataDir, std::move(sdkSettings));
    p.physics = std::make_unique<engine::PhysicsWorld>(world);
    p.nav = std::make_unique<engine::NavigationSystem>(world, engine::LoadNavSettings(*p.assets));
    p.animation = std::make_unique<engine::AnimationSystem>(world);
    p.tweens = std::make_unique<engine::TweenSystem>(world);
    engine::AudioSettings audioSettings;
    audioSettings.silent = options_.headless;
    p.audio = std::make_unique<engine::AudioSystem>(world, audioSettings);
    world.AddPhaseHook(engine::FramePhase::Input, [&p] { p.platform->Poll(); });

    RegisterAllTypes(world.registry());
    // The progress the game reads when its scene starts.
    if (options_.level > 0) Pellara::ADataManager::SetInt(Pellara::DataManager::LEVEL, options_.level);
    if (!options_.apiBase.empty())
        Pellara::Hubwork::RequestManager::URL_PROD = Pellara::Hubwork::RequestManager::WithVersionPrefix(options_.apiBase);
    // The kit starts before the first scene and lives for the whole run; the game copes without it.
    Pellara::Hubwork::PLBootstrapper::ExecutePLManager(world);
    auto scene = p.assets->Load<engine::SceneAsset>("Scenes/Level");
    if (!scene) {
        std::fprintf(stderr, "pellara: cannot load the level scene 'Scenes/Level' from %s\n", assetsDir.c_str());
        return 1;
    }
    if (!engine::LoadScene(world, *scene)) {
        std::fprintf(stderr, "pellara: the level scene is broken: %s\n", p.assets->LastError().c_str());
        return 1;
    }
    if (BrokenData()) return 1;

    AutoplaySettings play;
    play.levels = options_.autoplay;
    play.aim = !options_.noAim;
    play.levelDeadline = options_.levelDeadline;
    if (!options_.hands.empty()) {
        std::array<int, 2> hands{};
        std::string error;
        if (!FindHands(options_.hands, hands, error)) {
            std::fprintf(stderr, "pellara: option --hands: %s\n", error.c_str());
            return 2;
        }
        play.hands = hands;
    }
    if (options_.autoplay > 0) p.autoplay = std::make_unique<Autoplay>(world, play);
    if (!options_.inputScript.empty()) {
        p.script = std::make_unique<InputScript>(world, options_.inputScript);
        if (!p.script->ok()) {
            std::fprintf(stderr, "pellara: %s\n", p.script->error().c_str());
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
    if (parts_->assets->BrokenFileCount() == 0) return false;
    std::fprintf(stderr, "pellara: a data file is broken: %s\n", parts_->assets->LastError().c_str());
    return true;
}

int Program::Run() {
    if (const int status = Load(); status != 0) return status;
    if (options_.listHands) return ListHands();
    Parts& p = *parts_;
    engine::World& world = *p.world;
    std::unique_ptr<Autoplay>& autoplay = p.autoplay;
    std::unique_ptr<InputScript>& script = p.script;
    const auto start = std::chrono::steady_clock::now();
    int frames = 0;
    PauseSignals pauseSignals;
    bool brokenDataFound = false;
    std::chrono::steady_clock::duration away{};
    while (!stopSignal && !world.quitRequested() && (options_.frames == 0 || frames < options_.frames)) {
        pauseSignals.Apply(world);
        if (world.applicationPaused()) {
            // The background frame only watches for the way back; it is no frame of the game, and its time is
            // not the frames' time.
            const auto since = std::chrono::steady_clock::now();
            world.Frame();
            std::this_thread::sleep_for(kBackgroundPollInterval);
            away += std::chrono::steady_clock::now() - since;
            continue;
        }
        world.Frame();
        ++frames;
        if (BrokenData()) {
            brokenDataFound = true;
            break;
        }
        if (options_.frames == 0 && options_.headless && options_.autoplay == 0 && !script) break;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start - away).count();
    int status = brokenDataFound ? 1 : 0;
    if ((autoplay && autoplay->stuck()) || (script && script->failed())) status = 1;
    if (!options_.screenshot.empty()) {
        // Headless, the last frame is drawn only now: the world stands as that frame's Render phase saw it.
        if (p.renderSchedule == engine::RenderSchedule::OnRequest && frames > 0) p.render->Render();
        if (p.render->ok() && p.render->SaveScreenshot(options_.screenshot)) {
            world.log().Info("Screenshot written to " + options_.screenshot);
        } else {
            std::fprintf(stderr, "pellara: cannot write the screenshot '%s'\n", options_.screenshot.c_str());
            status = 1;
        }
    }
    autoplay.reset();
    script.reset();
    world.Quit();
    p.prefs->Close();
    std::printf("pellara: %d frames, %.4f ms per frame\n", frames, frames ? seconds * 1000.0 / frames : 0.0);
    return status;
}

} // namespace pellara_app
