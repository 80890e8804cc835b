#pragma once
// A level scene with physics (and the `extra` systems a test asks for) for the enemy contact tests, and "hitters": what the powers will spawn, a
// kinematic Rigidbody with a trigger sphere carrying a tag, placed on the enemy.
#include <string>
#include <vector>

#include "engine/physics/physics_world.h"
#include "tests/game/level/level_scene.h"

namespace enemy_test {

using namespace engine;
using namespace Pellara;
using nlohmann::json;

// A level in Playing whose map has one step holding the enemies named in `enemies` (templates of
// Prefabs/Enemies, 3 m apart at z = 15). Without `play` the map copy stays hidden and the test places its own
// enemies (they stand still until activated).
struct ContactScene : level_test::LevelScene {
    explicit ContactScene(const std::vector<std::string>& enemies = {}, bool play = false,
                          test_support::Systems extra = test_support::Systems::None)
        : LevelScene(level_test::LevelSettings(test_support::Systems::Physics | extra)) {
        resources->templates.push_back({"FxPuff", assets->Load<Prefab>("Prefabs/Fx/FxPuff")});
        json map = level_test::MapJson({0});
        json& step = map["children"][0]["children"][0]["children"];
        for (size_t i = 0; i < enemies.size(); ++i)
            step.push_back({{"name", "Enemy" + std::to_string(i)},
                            {"prefab", "Prefabs/Enemies/" + enemies[i]},
                            {"transform", {{"position", {-3.0f + 3.0f * static_cast<float>(i), 0, 15}}}}});
        UseMap(map);
        EnterHome();
        if (play) {
            Play();
        } else {
            GameObject* floor = world.CreateGameObject("Floor");
            floor->SetTag("Floor");
            floor->transform()->SetPosition(Vec3(0, -0.5f, 0));
            floor->transform()->SetLocalScale(Vec3(40, 1, 40));
            floor->AddComponent<BoxCollider>();
            game->SetState(States::Playing); // builds the hidden copy's navmesh, replaced here by the floor's
            nav->BuildNavMesh(floor);
        }
    }
    Enemy* Spawn(const std::string& name, Vec3 at = Vec3(0, 0, 10)) {
        auto prefab = assets->Load<Prefab>("Prefabs/Enemies/" + name);
        InstantiateOptions opt;
        opt.hasPose = true;
        opt.position = at;
        GameObject* go = prefab ? Instantiate(world, *prefab, opt) : nullptr;
        return go ? go->GetComponent<Enemy>() : nullptr;
    }
    // A trigger sphere tagged `tag` on a kinematic body, centred 1 m above `at`.
    GameObject* Hitter(const std::string& tag, Vec3 at, float radius = 0.6f) {
        GameObject* go = world.CreateGameObject("Hitter" + tag);
        go->SetTag(tag);
        go->transform()->SetPosition(at + Vec3(0, 1, 0));
        auto* body = go->AddComponent<Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        auto* sphere = go->AddComponent<SphereCollider>();
        sphere->isTrigger = true;
        sphere->radius = radius;
        return go;
    }
    GameObject* HitterOn(const std::string& tag, Enemy* e) { return Hitter(tag, e->transform()->position()); }
    // Runs frames until `n` more physics steps have run (at most one per frame at 60 frames a second).
    void Steps(uint64_t n) {
        const uint64_t end = physics->StepCount() + n;
        while (physics->StepCount() < end) world.Frame();
    }
    // Runs frames until one runs no physics step: the next frame then runs exactly one, so a change made now
    // meets that step before the frame's deferred destroys.
    void UntilAStepIsNext() {
        for (;;) {
            const uint64_t before = physics->StepCount();
            world.Frame();
            if (physics->StepCount() == before) return;
        }
    }
    int PuffsUnderMap() const {
        int n = 0;
        Transform* map = game->map()->transform();
        for (int i = 0; i < map->childCount(); ++i)
            if (map->GetChild(i)->gameObject()->name() == "FxPuff") ++n;
        return n;
    }
    Step* step() const { return game->map()->runningStep(); }
    bool Listed(Enemy* e) const {
        for (const Ref<Enemy>& r : step()->enemies)
            if (r.Get() == e) return true;
        return false;
    }
};

} // namespace enemy_test
