#pragma once
// The world a game or kit test runs in, built the way the program builds its own: a registry with the chosen
// modules' types, a simulated clock, a log whose lines the test reads, the shipped assets, a store in a
// throw-away folder, the store and resource managers bound, the desktop platform and the engine systems the
// test asks for. A case changes only what it needs in TestWorldSettings; LoadHub and LoadLevelScene then start
// the shipped hub template and level scene as the program does.
//
// The store and resource managers are process-wide: one TestWorld at a time. A restart of the game is a new
// TestWorld on the same folder (TestWorldSettings::folder), which reopens the store as a device would. A fixture
// that gives the world services it owns quits the world in its own destructor (Quit runs once), so those
// services outlive the objects' last calls.
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/asset_database.h"
#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_system.h"
#include "engine/platform/platform.h"
#include "engine/prefs/player_prefs.h"
#include "tests/support/temp_dir.h"

namespace engine {
class AnimationSystem;
class AudioSystem;
class InputSystem;
class PhysicsWorld;
class TweenSystem;
class UiSystem;
} // namespace engine

namespace Pellara::Hubwork {
class PLConfig;
class PLDataManager;
class PLManager;
} // namespace Pellara::Hubwork

namespace test_support {

using TypeRegistration = void (*)(engine::TypeRegistry&);

// The engine's component types (physics, navigation, animation, audio, render, UI).
std::vector<TypeRegistration> EngineTypes();
// Those and the kit's (hub, analytics, attribution, ads, services, localization), in the program's order.
std::vector<TypeRegistration> KitTypes();

// The engine systems a world runs; each registers itself as the world's service.
enum class Systems : unsigned {
    None = 0,
    Input = 1u << 0,
    Ui = 1u << 1,
    Physics = 1u << 2,
    Navigation = 1u << 3,
    Animation = 1u << 4,
    Tweens = 1u << 5,
    Audio = 1u << 6, // silent: voices keep time, no device opens
    All = (1u << 7) - 1,
};
constexpr Systems operator|(Systems a, Systems b) {
    return static_cast<Systems>(static_cast<unsigned>(a) | static_cast<unsigned>(b));
}
constexpr bool Has(Systems set, Systems one) { return (static_cast<unsigned>(set) & static_cast<unsigned>(one)) != 0; }

std::string ShippedAssets();

struct TestWorldSettings {
    std::vector<TypeRegistration> types = EngineTypes();
    Systems systems = Systems::None;
    // The simulated clock's step a frame; `clock`, when set, replaces it (a test that moves time itself).
    double frameSeconds = 1.0 / 60.0;
    engine::FrameClock* clock = nullptr;
    // The assets folder; empty: no asset database.
    std::string assets = ShippedAssets();
    // A store (prefs.sqlite in the folder) bound to the data manager for the world's life.
    bool store = true;
    // The desktop platform; its data folder, system root (no system files: the defaults) and address opener
    // (recorded in TestWorld::opened) are filled in where left empty.
    bool platform = true;
    engine::PlatformSettings platformSettings;
    engine::NavSettings navSettings;
    // The screen, for the platform, the input module and the UI.
    int screenWidth = 1080;
    int screenHeight = 2340;
    // The folder for the store and the platform's files; empty: a fresh one, removed with the world.
    std::filesystem::path folder;
};

// A world with the kit's types and the given engine systems.
TestWorldSettings KitSettings(Systems systems = Systems::None);

// The hub object as its template makes it.
struct HubObject {
    engine::GameObject* object = nullptr;
    Pellara::Hubwork::PLManager* hub = nullptr;
    Pellara::Hubwork::PLDataManager* data = nullptr;
};

class TestWorld {
public:
    explicit TestWorld(TestWorldSettings settings = {});
    virtual ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // The shipped hub template started as the program starts it, before the scene; null when it fails (the log
    // says why).
    Pellara::Hubwork::PLManager* LoadHub();
    // The shipped level scene loaded as the program loads it; false when it fails (the asset database's last
    // error says why).
    bool LoadLevelScene();
    // A hub object "PLManager" with the hub carrying `config` and the data manager; `add` adds the managers
    // under test. Every creation step runs in rank order once `add` returns, as for a template copy.
    HubObject StartHub(std::shared_ptr<Pellara::Hubwork::PLConfig> config,
                       const std::function<void(engine::GameObject&)>& add = {});

    // Opens the store in the folder again and binds it, as a new run of the program would (the old connection
    // closes first).
    void OpenStore();

    void Frames(int n);
    // Runs frames until `seconds` of game time have passed since the call.
    void Seconds(double seconds);
    double now() const;
    size_t ErrorCount() const;
    const std::filesystem::path& folder() const { return folder_; }
    const TestWorldSettings& settings() const { return settings_; }

private:
    TestWorldSettings settings_;
    std::optional<TempDir> ownFolder_;
    std::filesystem::path folder_;
    std::unique_ptr<engine::SimulatedClock> clock_;

public:
    engine::World world;
    engine::MemorySink sink;
    std::unique_ptr<engine::PlayerPrefs> prefs;
    std::unique_ptr<engine::AssetDatabase> assets;
    std::unique_ptr<engine::Platform> platform;
    std::vector<std::string> opened; // the arguments given to the platform's address opener
    std::unique_ptr<engine::InputSystem> input;
    std::unique_ptr<engine::UiSystem> ui;
    std::unique_ptr<engine::PhysicsWorld> physics;
    std::unique_ptr<engine::NavigationSystem> nav;
    std::unique_ptr<engine::AnimationSystem> animation;
    std::unique_ptr<engine::TweenSystem> tweens;
    std::unique_ptr<engine::AudioSystem> audio;
};

} // namespace test_support
