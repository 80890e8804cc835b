/*
 * Builds objects from prefab and scene files and checks the result in a live world. The fixture
 * registers test components by name, writes a small set of linked assets and makes the database a
 * service of the world. Tests then load a template through the database and pass it to Instantiate
 * or LoadScene, which create the objects, fill the registered fields and resolve references before
 * Awake runs. Malformed JSON already fails at load, whereas valid JSON with wrong content loads
 * and fails at instantiation, leaving the object count as it was.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "tests/support/temp_dir.h"

using namespace engine;

namespace {

class Shield : public Component {
public:
    float strength = 0;
};

// Has a field for each sort of value the tests put in a prefab: numbers, text, vector, colour,
// object and component references, a list of references, and shared assets.
class Enemy : public Behaviour {
public:
    float range = 0;
    int hits = 0;
    std::string kind;
    Vec3 home{0};
    Color tint;
    bool awakeSawShield = false;
    Ref<GameObject> shieldObject;
    Ref<Shield> shield;
    std::vector<Ref<GameObject>> friends;
    std::shared_ptr<Prefab> stunEffect;
    std::shared_ptr<Material> skin;
    // Captures the state of the reference at Awake time. Looking at shield after Instantiate
    // returns could not tell whether it was set before or after Awake.
    void Awake() override { awakeSawShield = static_cast<bool>(shield); }
};

class Ranked : public Behaviour {
public:
    std::vector<std::string>* order = nullptr;
    // Static, so Ranked and RankedEarly write to one list in the order they awake. It also
    // outlives a single test, so a test that reads it must clear it first.
    static std::vector<std::string> journal;
    void Awake() override { journal.push_back(name() + gameObject()->name()); }
};
std::vector<std::string> Ranked::journal;
// Inherits Awake and the journal unchanged. It is a type of its own because the rank is registered
// per type, not per instance.
class RankedEarly : public Ranked {};

struct PrefabTest : ::testing::Test {
    test_support::TempDir files;
    World world;
    MemorySink sink;
    AssetDatabase db{files.path().string(), world.log()};
    PrefabTest() {
        world.log().AddSink(&sink);
        // Instantiate and LoadScene are handed the world, not the database, so the database is
        // registered with the world here.
        world.SetService<AssetDatabase>(&db);
        RegisterStandardLoaders(db);
        auto& reg = world.registry();
        reg.Register<Shield>("Shield").Field("strength", &Shield::strength);
        reg.Register<Enemy>("Enemy")
            .Field("range", &Enemy::range)
            .Field("hits", &Enemy::hits)
            .Field("kind", &Enemy::kind)
            .Field("home", &Enemy::home)
            .Field("tint", &Enemy::tint)
            .Field("shieldObject", &Enemy::shieldObject)
            .Field("shield", &Enemy::shield)
            .Field("friends", &Enemy::friends)
            .Field("stunEffect", &Enemy::stunEffect)
            .Field("skin", &Enemy::skin);
        reg.Register<Ranked>("Ranked").Rank(3);
        // The lower rank awakes first, which the scene test relies on: -3 goes ahead of 3 whatever
        // the order in the file.
        reg.Register<RankedEarly>("RankedEarly").Rank(-3);
        files.Write("Materials/Red.mat", R"({"color": "#FF0000", "transparent": true})");
        files.Write("Prefabs/Fx/Stun.prefab", R"({"name": "Stun"})");
        // Covers a nested hierarchy in one template: references are slash-separated paths to child
        // objects, assets are named by their load path without extension, and the Shield object
        // starts inactive.
        files.Write("Prefabs/Enemy.prefab", R"({
          "name": "Enemy", "tag": "Enemy",
          "transform": {"position": [1, 2, 3], "rotation": [0, 90, 0]},
          "components": [{"type": "Enemy", "range": 6, "hits": 2, "kind": "runner", "home": [1, 0, 1],
                          "tint": [0, 1, 0, 0.5], "shieldObject": {"ref": "Body/Shield"},
                          "shield": {"ref": "Body/Shield"}, "friends": [{"ref": "Body"}, {"ref": ""}],
                          "stunEffect": {"asset": "Prefabs/Fx/Stun"}, "skin": {"asset": "Materials/Red"}}],
          "children": [{"name": "Body", "children": [
              {"name": "Shield", "active": false, "components": [{"type": "Shield", "strength": 3}]}]}]
        })");
    }
    // sink is declared after world and is therefore destroyed before it. Detaching it here keeps
    // the world's log from holding a pointer to a dead sink.
    ~PrefabTest() override { world.log().RemoveSink(&sink); }
    std::shared_ptr<Prefab> Load(const std::string& path) { return db.Load<Prefab>(path); }
};

} // namespace

TEST_F(PrefabTest, InstantiateReadsFieldsAndResolvesRefsBeforeAwake) {
    auto prefab = Load("Prefabs/Enemy");
    ASSERT_TRUE(prefab);
    GameObject* go = Instantiate(world, *prefab);
    ASSERT_NE(go, nullptr);
    auto* e = go->GetComponent<Enemy>();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(go->tag(), "Enemy");
    EXPECT_FLOAT_EQ(e->range, 6);
    EXPECT_EQ(e->hits, 2);
    EXPECT_EQ(e->kind, "runner");
    EXPECT_EQ(e->home, Vec3(1, 0, 1));
    EXPECT_EQ(e->tint, (Color{0, 1, 0, 0.5f}));
    // True only if the reference was resolved before Awake, even though the Shield object is
    // inactive and sits two levels down.
    EXPECT_TRUE(e->awakeSawShield);
    GameObject* shieldGo = go->transform()->Find("Body/Shield")->gameObject();
    EXPECT_EQ(e->shieldObject.Get(), shieldGo);
    EXPECT_EQ(e->shield.Get(), shieldGo->GetComponent<Shield>());
    EXPECT_FLOAT_EQ(e->shield->strength, 3);
    EXPECT_FALSE(shieldGo->activeSelf());
    ASSERT_EQ(e->friends.size(), 2u);
    // The second friend refers to the root of the instance itself, not to the prefab it was made
    // from.
    EXPECT_EQ(e->friends[1].Get(), go);
    ASSERT_TRUE(e->stunEffect);
    EXPECT_EQ(e->stunEffect->name(), "Stun");
    ASSERT_TRUE(e->skin);
    EXPECT_TRUE(e->skin->transparent);
    EXPECT_EQ(e->skin->color, (Color{1, 0, 0, 1}));
    // The rotation in the file is in degrees: 90 about Y leaves forward pointing along +X.
    EXPECT_NEAR(go->transform()->forward().x, 1, 1e-5);
}

TEST_F(PrefabTest, InstantiateWithParentAndWorldPose) {
    GameObject* holder = world.CreateGameObject("Trash");
    holder->transform()->SetPosition({100, 0, 0});
    InstantiateOptions opt;
    opt.parent = holder->transform();
    opt.hasPose = true;
    // The pose is in world space and replaces the position (1, 2, 3) stored in the prefab. Under a
    // parent at x = 100, world x = 5 means local x = 5 - 100 = -95.
    opt.position = {5, 0, 0};
    GameObject* go = Instantiate(world, *Load("Prefabs/Enemy"), opt);
    ASSERT_NE(go, nullptr);
    EXPECT_EQ(go->transform()->parent(), holder->transform());
    EXPECT_NEAR(go->transform()->position().x, 5, 1e-4);
    EXPECT_NEAR(go->transform()->localPosition().x, -95, 1e-4);
}

TEST_F(PrefabTest, NestedTemplateWithOverrides) {
    // Overrides are keyed by object path inside the nested prefab, then by component type, then by
    // field. Here range goes from 6 to 12 and strength from 3 to 7, and the inactive shield is
    // switched on. The name and transform beside "prefab" replace those of the nested root.
    files.Write("Prefabs/Squad.prefab", R"({
      "name": "Squad",
      "children": [{"prefab": "Prefabs/Enemy", "name": "Leader", "transform": {"position": [0, 0, 9]},
                    "overrides": {"": {"components": {"Enemy": {"range": 12}}},
                                  "Body/Shield": {"active": true, "components": {"Shield": {"strength": 7}}}}}]
    })");
    GameObject* squad = Instantiate(world, *Load("Prefabs/Squad"));
    ASSERT_NE(squad, nullptr) << sink.Entries().size();
    Transform* leader = squad->transform()->Find("Leader");
    ASSERT_NE(leader, nullptr);
    auto* e = leader->gameObject()->GetComponent<Enemy>();
    EXPECT_FLOAT_EQ(e->range, 12);
    // Read through the reference, so this also shows that the override changed the very component
    // that shield points to.
    EXPECT_FLOAT_EQ(e->shield->strength, 7);
    EXPECT_TRUE(e->shield->gameObject()->activeSelf());
    EXPECT_EQ(e->shield->gameObject()->transform()->parent()->parent(), leader) << "inner refs resolve in the inner file";
    EXPECT_NEAR(leader->localPosition().z, 9, 1e-5);
}

TEST_F(PrefabTest, BrokenFilesReportPathAndPointerAndBuildNothing) {
    // Pairs a faulty template with the JSON pointer its error must carry. The last one names
    // Prefabs/Bad, the file it is itself written to, so the template nests itself and has to be
    // refused instead of recursing without end.
    struct Case {
        const char* text;
        const char* pointer;
    } cases[] = {
        {R"({"name": "X", "components": [{"type": "Nope"}]})", "/components/0/type"},
        {R"({"name": "X", "components": [{"type": "Enemy", "range": "far"}]})", "/components/0/range"},
        {R"({"name": "X", "components": [{"type": "Enemy", "speed": 3}]})", "/components/0/speed"},
        {R"({"name": "X", "children": [{"name": "Y", "components": [{"type": "Enemy", "shield": {"ref": "Missing"}}]}]})",
         "/children/0/components/0/shield"},
        {R"({"name": "X", "components": [{"type": "Enemy", "skin": {"asset": "Materials/Blue"}}]})", "/components/0/skin"},
        {R"({"name": "X", "transform": {"position": [1, 2]}})", "/transform/position"},
        {R"({"name": "X", "prefab": "Prefabs/Bad"})", "/prefab"},
    };
    for (const Case& c : cases) {
        sink.Clear();
        files.Write("Prefabs/Bad.prefab", c.text);
        // The file name is reused, so the entry from the previous round must leave the cache or
        // Load would return the old text. This works because the loop's prefab pointer went out of
        // scope at the end of that round.
        db.UnloadUnused();
        auto prefab = Load("Prefabs/Bad");
        // Every text is valid JSON, so loading succeeds and the fault shows only in Instantiate.
        ASSERT_TRUE(prefab) << c.text;
        const size_t before = world.ObjectCount();
        EXPECT_EQ(Instantiate(world, *prefab), nullptr) << c.text;
        // A failure deep in the tree, such as the bad reference in child Y, must not leave X or Y
        // behind.
        EXPECT_EQ(world.ObjectCount(), before) << c.text;
        EXPECT_TRUE(sink.Contains("Bad.prefab", LogLevel::Error)) << c.text;
        // The colons on both sides force a match of the whole pointer, so a longer path that
        // merely contains it does not pass.
        EXPECT_TRUE(sink.Contains(std::string(": ") + c.pointer + ":", LogLevel::Error)) << c.text;
    }
}

TEST_F(PrefabTest, InvalidJsonFailsToLoadWithItsPath) {
    files.Write("Prefabs/Garbage.prefab", "{ \"name\": ");
    EXPECT_EQ(Load("Prefabs/Garbage"), nullptr);
    EXPECT_TRUE(sink.Contains("Garbage.prefab", LogLevel::Error));
}

TEST_F(PrefabTest, SceneLoadReplacesTheSceneAndAwakesInRankOrder) {
    Ranked::journal.clear();
    GameObject* kept = world.CreateGameObject("Hub");
    // Exempts Hub from the scene change. Old has no such mark and is gone after the load.
    world.DontDestroyOnLoad(kept);
    world.CreateGameObject("Old");
    files.Write("Scenes/Level.scene", R"({"name": "Level", "objects": [
        {"name": "A", "components": [{"type": "Ranked"}]},
        {"name": "B", "components": [{"type": "RankedEarly"}, {"type": "Enemy", "shieldObject": {"ref": "A"}}]}]})");
    auto scene = db.Load<SceneAsset>("Scenes/Level");
    ASSERT_TRUE(scene);
    ASSERT_TRUE(LoadScene(world, *scene));
    auto roots = world.SceneRoots();
    // Counts only A and B: the kept object is not among the scene's roots, though AllRoots still
    // lists it, in front.
    ASSERT_EQ(roots.size(), 2u);
    EXPECT_EQ(roots[0]->name(), "A");
    EXPECT_EQ(world.AllRoots().front(), kept);
    // A comes first in the file, but B carries RankedEarly with rank -3, so it awakes first.
    EXPECT_EQ(Ranked::journal, (std::vector<std::string>{"B", "A"}));
    // In a scene, a reference can start at another root object's name, so B can point to its
    // sibling A.
    EXPECT_EQ(roots[1]->GetComponent<Enemy>()->shieldObject.Get(), roots[0]);
}
