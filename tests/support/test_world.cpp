/*
 * Assembles a test world and takes it down again. The constructor builds the folder, log sink,
 * store, asset database, platform and engine systems in that order, then registers the component
 * types; the destructor quits the world first and releases the systems in reverse. The store, the
 * resource manager and the hub instance are reached through process-wide state, which the
 * destructor clears for the next world. Hub and level start only on request, after which Frames or
 * Seconds drive them.
 */
#include "tests/support/test_world.h"

#include "engine/anim/animator.h"
#include "engine/anim/animator_controller.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"
#include "engine/input/input_system.h"
#include "engine/nav/nav_mesh_agent.h"
#include "engine/physics/physics_world.h"
#include "engine/render/mesh.h"
#include "engine/render/render_registration.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/ui_system.h"
#include "engine/ui/ui_registration.h"
#include "kit/ads/ads_registration.h"
#include "kit/analytics/analytics_registration.h"
#include "kit/analytics/attribution_registration.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_data_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_registration.h"
#include "kit/services/services_registration.h"
#include "shared/store/a_data_manager.h"
#include "shared/store/a_resources_manager.h"

namespace test_support {

std::vector<TypeRegistration> EngineTypes() {
    return {engine::RegisterPhysicsTypes, engine::RegisterNavTypes,    engine::RegisterAnimTypes,
            engine::RegisterAudioTypes,   engine::RegisterRenderTypes, engine::RegisterUiTypes};
}

std::vector<TypeRegistration> KitTypes() {
    // The engine's types go first and the kit's are appended; GameTypes adds the game's after both
    // in the same way.
    std::vector<TypeRegistration> types = EngineTypes();
    types.insert(types.end(), {Pellara::Hubwork::RegisterHubTypes, Pellara::Hubwork::RegisterAnalyticsTypes,
                               Pellara::Hubwork::RegisterAttributionTypes, Pellara::Hubwork::RegisterAdsTypes,
                               Pellara::Hubwork::RegisterServicesTypes, Pellara::Hubwork::RegisterI18nTypes});
    return types;
}

TestWorldSettings KitSettings(Systems systems) {
    TestWorldSettings settings;
    settings.types = KitTypes();
    settings.systems = systems;
    return settings;
}

std::string ShippedAssets() { return std::string(PELLARA_SOURCE_DIR) + "/assets"; }

namespace {

// Uses the caller's clock when there is one, and otherwise creates a simulated clock in
// `ownClock`. The world gets a plain pointer either way, so the clock has to outlive it; a
// caller's clock stays the caller's to keep alive.
engine::WorldSettings WorldSettingsFor(const TestWorldSettings& settings,
                                       std::unique_ptr<engine::SimulatedClock>& ownClock) {
    engine::WorldSettings world;
    if (settings.clock) {
        world.clock = settings.clock;
    } else {
        ownClock = std::make_unique<engine::SimulatedClock>(settings.frameSeconds);
        world.clock = ownClock.get();
    }
    return world;
}

} // namespace

// The initialisers rely on the order of the members in the class: `settings_` is filled before the
// folder is chosen from it, and `clock_` exists before `world`, whose initialiser fills it. A
// given folder leaves `ownFolder_` empty, so nothing removes that folder and a later world can
// reopen its store.
TestWorld::TestWorld(TestWorldSettings settings)
    : settings_(std::move(settings)),
      ownFolder_(settings_.folder.empty() ? std::optional<TempDir>(std::in_place, "pellara-world") : std::nullopt),
      folder_(ownFolder_ ? ownFolder_->path() : settings_.folder),
      world(WorldSettingsFor(settings_, clock_)) {
    std::filesystem::create_directories(folder_);
    // Attached before the store and the assets are opened, so what they log is recorded too.
    world.log().AddSink(&sink);
    if (settings_.store) OpenStore();
    if (!settings_.assets.empty()) {
        assets = std::make_unique<engine::AssetDatabase>(settings_.assets, world.log());
        engine::RegisterStandardLoaders(*assets);
        engine::RegisterPrefabLoaders(*assets);
        engine::RegisterAnimLoaders(*assets);
        engine::RegisterAudioLoaders(*assets);
        engine::RegisterRenderLoaders(*assets);
        Pellara::Hubwork::RegisterHubLoaders(*assets);
        Pellara::Hubwork::RegisterI18nLoaders(*assets);
        world.SetService<engine::AssetDatabase>(assets.get());
        Pellara::AResourcesManager::Bind(assets.get(), &world.log());
    }
    if (settings_.platform) {
        engine::PlatformSettings ps = settings_.platformSettings;
        // Only empty settings are filled in: without a dataDir, a world in folder F keeps platform
        // files in F/platform, while a value set by the test stays.
        if (ps.dataDir.empty()) ps.dataDir = (folder_ / "platform").string();
        if (ps.systemRoot.empty()) ps.systemRoot = folder_.string();
        if (!ps.launcher)
            ps.launcher = [this](const std::string&, const std::vector<std::string>& args) {
                // Records the arguments and reports success without starting a program.
                opened.insert(opened.end(), args.begin(), args.end());
                return true;
            };
        platform = std::make_unique<engine::Platform>(ps);
        platform->SetScreenSize(settings_.screenWidth, settings_.screenHeight);
        world.SetService<engine::Platform>(platform.get());
    }
    // In the program's order.
    const Systems systems = settings_.systems;
    if (Has(systems, Systems::Input))
        input = std::make_unique<engine::InputSystem>(
            world, engine::InputSettings{settings_.screenWidth, settings_.screenHeight});
    if (Has(systems, Systems::Ui)) {
        engine::UiSettings ui_settings;
        ui_settings.screenWidth = settings_.screenWidth;
        ui_settings.screenHeight = settings_.screenHeight;
        ui = std::make_unique<engine::UiSystem>(world, ui_settings);
    }
    if (Has(systems, Systems::Physics)) physics = std::make_unique<engine::PhysicsWorld>(world);
    if (Has(systems, Systems::Navigation))
        nav = std::make_unique<engine::NavigationSystem>(world, settings_.navSettings);
    if (Has(systems, Systems::Animation)) animation = std::make_unique<engine::AnimationSystem>(world);
    if (Has(systems, Systems::Tweens)) tweens = std::make_unique<engine::TweenSystem>(world);
    if (Has(systems, Systems::Audio)) {
        engine::AudioSettings audioSettings;
        audioSettings.silent = true;
        audio = std::make_unique<engine::AudioSystem>(world, audioSettings);
    }
    // The constructor creates no objects, so the types are in the registry before LoadHub,
    // StartHub or LoadLevelScene needs them.
    for (TypeRegistration registration : settings_.types) registration(world.registry());
}

TestWorld::~TestWorld() {
    // Comes first so that objects make their last calls while the systems, the store and the
    // assets still exist.
    world.Quit();
    audio.reset();
    tweens.reset();
    animation.reset();
    nav.reset();
    physics.reset();
    ui.reset();
    input.reset();
    // The instance is static and would otherwise carry over into the next TestWorld.
    Pellara::Hubwork::PLManager::instance = {};
    if (prefs) {
        // Saving needs the store still bound, and unbinding comes before the reset so the manager
        // is not left with a dangling pointer.
        Pellara::ADataManager::ForceSave();
        Pellara::ADataManager::Bind(nullptr);
        prefs.reset();
    }
    if (assets) Pellara::AResourcesManager::Bind(nullptr, nullptr);
    // `sink` is declared after `world` and so is destroyed before it; the log must let go of it
    // here.
    world.log().RemoveSink(&sink);
}

void TestWorld::OpenStore() {
    prefs.reset();
    prefs = std::make_unique<engine::PlayerPrefs>(engine::PlayerPrefsSettings{(folder_ / "prefs.sqlite").string()},
                                                  world.log());
    Pellara::ADataManager::Bind(prefs.get(), &world.log());
}

Pellara::Hubwork::PLManager* TestWorld::LoadHub() { return Pellara::Hubwork::PLBootstrapper::ExecutePLManager(world); }

bool TestWorld::LoadLevelScene() {
    if (!assets) return false;
    // A failed load gives a null scene, and the && below then returns false without dereferencing
    // it.
    const auto scene = assets->Load<engine::SceneAsset>("Scenes/Level");
    return scene && engine::LoadScene(world, *scene);
}

HubObject TestWorld::StartHub(std::shared_ptr<Pellara::Hubwork::PLConfig> config,
                              const std::function<void(engine::GameObject&)>& add) {
    HubObject made;
    // The batch holds back the creation steps until EndCreateBatch, so they find `plConfig` set
    // and the data manager and the components from `add` in place.
    world.BeginCreateBatch();
    made.object = world.CreateGameObject("PLManager");
    made.hub = made.object->AddComponent<Pellara::Hubwork::PLManager>();
    made.hub->plConfig = std::move(config);
    made.data = made.object->AddComponent<Pellara::Hubwork::PLDataManager>();
    if (add) add(*made.object);
    world.EndCreateBatch();
    return made;
}

void TestWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame();
}

void TestWorld::Seconds(double seconds) {
    // The loop's 1e-9 absorbs rounding in the summed frame times: half a second at 1/60 takes 30
    // frames, not a 31st because the sum fell just short. Game time has to advance for the loop to
    // end.
    const double end = world.time().time + seconds;
    while (world.time().time + 1e-9 < end) world.Frame();
}

double TestWorld::now() const { return world.time().time; }

// Counts Error entries in the sink, including those logged during construction.
size_t TestWorld::ErrorCount() const {
    size_t n = 0;
    for (const auto& entry : sink.Entries()) n += entry.level == engine::LogLevel::Error ? 1 : 0;
    return n;
}

} // namespace test_support
