#include "player_fixture.h"

#include <random>
#include <stdexcept>

#include "engine/anim/animator_controller.h"
#include "engine/assets/prefab.h"
#include "engine/audio/audio_source.h"
#include "engine/physics/physics_world.h"
#include "engine/render/render_registration.h"
#include "engine/ui/ui_registration.h"
#include "game/enemies/enemy.h"
#include "game/level/level_registration.h"
#include "game/player/player_registration.h"
#include "game/powers/powers_registration.h"
#include "shared/store/a_data_manager.h"

namespace player_test {

using namespace engine;

LevelWorld::LevelWorld() {
    world.log().AddSink(&sink);
    std::random_device rd;
    dataDir = std::filesystem::temp_directory_path() / ("pellara-player-" + std::to_string(rd()));
    std::filesystem::create_directories(dataDir);
    prefs = std::make_unique<PlayerPrefs>(PlayerPrefsSettings{(dataDir / "prefs.sqlite").string()}, world.log());
    Pellara::ADataManager::Bind(prefs.get(), &world.log());

    db = std::make_unique<AssetDatabase>(std::string(PELLARA_SOURCE_DIR) + "/assets", world.log());
    RegisterStandardLoaders(*db);
    RegisterAnimLoaders(*db);
    world.SetService<AssetDatabase>(db.get());

    PlatformSettings ps;
    ps.systemRoot = dataDir.string(); // no system files: the defaults
    platform = std::make_unique<Platform>(ps);
    platform->SetScreenSize(1248, 2688);
    world.SetService<Platform>(platform.get());

    UiSettings us;
    us.screenWidth = 1248;
    us.screenHeight = 2688;
    ui = std::make_unique<UiSystem>(world, us);

    TypeRegistry& reg = world.registry();
    RegisterPhysicsTypes(reg);
    RegisterAnimTypes(reg);
    RegisterRenderTypes(reg);
    RegisterAudioTypes(reg);
    RegisterUiTypes(reg);
    Pellara::RegisterGameCoreTypes(reg);
    Pellara::RegisterPlayerTypes(reg);
    Pellara::RegisterPowerTypes(reg);
    Pellara::RegisterLevelTypes(reg);
    Pellara::RegisterEnemyTypes(reg);
}

LevelWorld::~LevelWorld() {
    world.Quit();
    Pellara::ADataManager::Bind(nullptr);
    prefs.reset();
    std::filesystem::remove_all(dataDir);
}

void LevelWorld::BuildLevel() {
    game = world.CreateGameObject("Game")->AddComponent<Pellara::Game>();
    auto tmpl = db->Load<Prefab>("Prefabs/Player/Player");
    ASSERT_TRUE(tmpl) << db->LastError();
    GameObject* go = Instantiate(world, *tmpl);
    ASSERT_TRUE(go) << db->LastError();
    player = go->GetComponent<Pellara::Player>();
    ASSERT_TRUE(player);
    character = player->character();
    ASSERT_TRUE(character);
    armR = character->armR.Get();
    armL = character->armL.Get();
    cam = go->GetComponentInChildren<Pellara::Cam>();
    ASSERT_TRUE(armR && armL && cam);
    world.Frame();
    ASSERT_EQ(game->state(), Pellara::States::Home);
}

void LevelWorld::SetScreenHeight(int height) { SetScreenSize(height * 1248 / 2688, height); }

void LevelWorld::SetScreenSize(int width, int height) {
    platform->SetScreenSize(width, height);
    input.SetScreenSize(width, height);
}

void LevelWorld::Frames(int n) {
    for (int i = 0; i < n; ++i) world.Frame();
}

void LevelWorld::Seconds(double seconds) {
    const double end = world.time().time + seconds;
    while (world.time().time + 1e-9 < end) world.Frame();
}

void LevelWorld::Pan(Vec2 from, std::initializer_list<Vec2> steps) {
    input.InjectTouch(0, TouchPhase::Began, from);
    world.Frame();
    Vec2 p = from;
    for (Vec2 s : steps) {
        p += s;
        input.InjectTouch(0, TouchPhase::Moved, p);
        world.Frame();
    }
    input.InjectTouch(0, TouchPhase::Ended, p);
    world.Frame();
}

int LevelWorld::ShownHand(const Pellara::Arm& arm) {
    int shown = -1;
    for (size_t i = 0; i < arm.hands.size(); ++i) {
        const GameObject* hand = arm.hands[i].Get();
        if (!hand || !hand->activeSelf()) continue;
        if (shown != -1) return -1;
        shown = static_cast<int>(i);
    }
    return shown;
}

GameObject& LevelWorld::Hand(const Pellara::Arm& arm, size_t index) {
    GameObject* hand = index < arm.hands.size() ? arm.hands[index].Get() : nullptr;
    if (!hand) {
        ADD_FAILURE() << arm.gameObject()->name() << " has no hand " << index;
        throw std::out_of_range("no hand");
    }
    return *hand;
}

} // namespace player_test
