#pragma once
// A level in Playing for the power tests: the game screen's two power buttons, the shipped arm template on each
// side of the character (the left one mirrored only where a test says so) on a kinematic player body, facing +z
// at the origin, and the named templates of the shipped level scene. Enemies are placed by the tests and stand
// still until activated.
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/physics/rigidbody.h"
#include "engine/ui/selectable.h"
#include "game/player/arm.h"
#include "game/powers/powers_registration.h"
#include "game/ui/menu_game.h"
#include "tests/game/enemies/contact_scene.h"

namespace power_test {

using namespace engine;
using namespace Pellara;

// Hand indices of the shipped arm (capsule IDs).
enum Hands {
    KRAKEN = 1, CRAB, WEREWOLF, GHOST, YETI, DEMON, WITCH, WIZARD, GOLD, ROBOT, SATAN, ZOMBIE
};

struct PowerScene : enemy_test::ContactScene {
    MenuGame* menu = nullptr;
    Arm* arm = nullptr;  // the right arm
    Arm* armL = nullptr; // the left arm

    explicit PowerScene(const std::vector<std::string>& enemies = {}, bool play = false)
        : ContactScene(enemies, play) {
        RegisterPowerTypes(world.registry());
        UseShippedTemplates();
        GameObject* screen = world.CreateGameObject("MenuGame");
        menu = screen->AddComponent<MenuGame>();
        menu->BPowerRight = world.CreateGameObject("BPowerRight", screen->transform())->AddComponent<Button>();
        menu->BPowerLeft = world.CreateGameObject("BPowerLeft", screen->transform())->AddComponent<Button>();
        game->menuGame = menu;
        auto* body = player->gameObject()->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        arm = MakeArm("ArmR", 0.2f);
        armL = MakeArm("ArmL", -0.2f);
        character->armR = arm;
        character->armL = armL;
    }
    // The named templates exactly as the shipped level scene's ResourcesManager lists them.
    void UseShippedTemplates() {
        std::ifstream in(PELLARA_SOURCE_DIR "/assets/Scenes/Level.scene");
        const nlohmann::json scene = nlohmann::json::parse(in);
        resources->templates.clear();
        for (const nlohmann::json& object : scene["objects"])
            for (const nlohmann::json& c : object.value("components", nlohmann::json::array()))
                if (c.value("type", "") == "ResourcesManager")
                    for (const nlohmann::json& t : c["templates"])
                        resources->templates.push_back({t["name"], assets->Load<Prefab>(t["template"]["asset"])});
    }
    Arm* MakeArm(const std::string& name, float x) {
        auto prefab = assets->Load<Prefab>("Prefabs/Player/Arm");
        InstantiateOptions opt;
        opt.parent = character->transform();
        GameObject* go = prefab ? Instantiate(world, *prefab, opt) : nullptr;
        if (!go) return nullptr;
        go->SetName(name);
        go->transform()->SetLocalPosition(Vec3(x, 0, 0));
        return go->GetComponent<Arm>();
    }
    // Shows hand `index` on `on` (the right arm by default; its power gets the arm's animator); returns its power.
    template <class P> P* Show(int index, Arm* on = nullptr) {
        Arm* a = on ? on : arm;
        a->SetHand(index);
        Seconds(0.3);
        return dynamic_cast<P*>(a->power());
    }
    void Seconds(double s) { RunUntil(now() + s); }
    // Runs frames until `done` holds or `s` more seconds of game time have passed; returns whether it held.
    template <class F> bool Within(double s, F done) {
        const double end = now() + s;
        while (!done()) {
            if (now() > end) return false;
            world.Frame();
        }
        return true;
    }
    bool RightShown() const { return menu->BPowerRight->gameObject()->activeSelf(); }
    bool LeftShown() const { return menu->BPowerLeft->gameObject()->activeSelf(); }
    // The direct children of the "Trash" holder named `name`.
    std::vector<GameObject*> InTrash(const std::string& name) const { return Named(game->trash(), name); }
    // Those of the trash and of the map (where thrown projectiles fly).
    std::vector<GameObject*> Spawned(const std::string& name) const {
        std::vector<GameObject*> out = InTrash(name);
        for (GameObject* go : Named(game->map()->transform(), name)) out.push_back(go);
        return out;
    }
    static std::vector<GameObject*> Named(Transform* parent, const std::string& name) {
        std::vector<GameObject*> out;
        for (Transform* child : parent->children())
            if (child->gameObject()->name() == name) out.push_back(child->gameObject());
        return out;
    }
};

} // namespace power_test
