/*
 * Checks how crates break and pay coins, and how scrolling materials, turning objects and puffs
 * behave over time. CrateScene enters Home so that the trash holder exists; most crate tests then
 * call Box::Contact directly, and one moves a real trigger into a crate. A rise in the trash
 * holder's child count is the sign of a break, since the puff and the coin burst are put there.
 * Contact pays and spawns during the call, while the crate's object goes only at the end of the
 * frame, so counts are read before the next frame runs.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/physics/physics_world.h"
#include "engine/render/renderer.h"
#include "game/level/box.h"
#include "game/level/fx_puff.h"
#include "game/level/material_stream.h"
#include "game/level/rotating.h"
#include "tests/game/level/level_scene.h"

using namespace engine;
using namespace Pellara;
using level_test::LevelScene;

namespace {

// A level in Home (so the trash holder exists) with the "FxPuff" template and the shipped crate templates.
struct CrateScene : LevelScene {
    // The order matters: EnterHome runs the first frame, in which Home copies the map, so the map
    // has to be handed over before it.
    CrateScene() {
        resources->templates.push_back({"FxPuff", assets->Load<Prefab>("Prefabs/Fx/FxPuff")});
        UseMap(level_test::MapJson({1, 0}));
        EnterHome();
    }
    Box* FromTemplate(const std::string& path, Vec3 at = Vec3(0, 0.55f, 5)) {
        auto prefab = assets->Load<Prefab>(path);
        InstantiateOptions opt;
        opt.hasPose = true;
        opt.position = at;
        GameObject* go = prefab ? Instantiate(world, *prefab, opt) : nullptr;
        return go ? go->GetComponent<Box>() : nullptr;
    }
    // A crate made in code: a coin crate without a coin burst.
    Box* CoinCrateWithoutBurst() {
        // boxCoin is set inside the batch so that the flag is in place before the batch ends and
        // the crate starts up.
        world.BeginCreateBatch();
        Box* b = world.CreateGameObject("Crate")->AddComponent<Box>();
        b->boxCoin = true;
        world.EndCreateBatch();
        return b;
    }
    int TrashCount() const { return game->trash()->childCount(); }
};

} // namespace

TEST(Crates, TagsBreakAtOnceOrAfterTwoWeakHits) {
    struct Case {
        std::vector<std::string> tags;
        int breaksAt; // index of the contact that breaks the crate; -1 never
    };
    // One weak tag leaves the crate whole and the second breaks it, so {"Slower", "SpecialEffect"}
    // gives index 1. {"Slower", "Bump"} also gives 1, but there Bump would have done it alone. The
    // last row holds tags that do nothing however many come; "destroyer" is there because case
    // counts.
    const Case cases[] = {
        {{"Destroyer"}, 0}, {{"Bump"}, 0}, {{"Block"}, 0}, {{"Ice"}, 0}, {{"Fire"}, 0},
        {{"Slower"}, -1}, {{"SpecialEffect"}, -1},
        {{"Slower", "Slower"}, 1}, {{"Slower", "SpecialEffect"}, 1}, {{"Slower", "Bump"}, 1},
        {{"Enemy", "Floor", "Untagged", "destroyer", ""}, -1},
    };
    CrateScene s;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "first tag " << c.tags[0] << ", " << c.tags.size() << " contacts");
        Ref<Box> box = s.FromTemplate("Prefabs/Crates/Crate");
        ASSERT_TRUE(box);
        int brokeAt = -1;
        for (size_t i = 0; i < c.tags.size(); ++i) {
            // Puffs of earlier cases may still be around or vanish between frames. No frame runs
            // during the contact, so a rise across this one call can only come from this crate.
            const int trashBefore = s.TrashCount();
            box->Contact(c.tags[i]);
            if (s.TrashCount() > trashBefore && brokeAt < 0) brokeAt = static_cast<int>(i); // the puff appeared
        }
        EXPECT_EQ(brokeAt, c.breaksAt);
        s.Frames(1);
        EXPECT_EQ(!box, c.breaksAt >= 0) << "a broken crate's object goes at the end of the frame";
        if (box) s.world.DestroyImmediate(box->gameObject());
    }
}

TEST(Crates, CoinCratePays15To49CoinsIntoThePlayersMoneyWithPuffAndBurst) {
    CrateScene s;
    // Both start outside the payable range, so the first payment replaces them. From 15 to 49
    // there are 35 amounts; if they are equally likely, 300 crates miss a given end with a chance
    // of (34/35)^300, about 0.02 %.
    int lowest = 1000, highest = 0;
    for (int i = 0; i < 300; ++i) {
        Box* box = s.FromTemplate("Prefabs/Crates/CoinCrate");
        ASSERT_TRUE(box && box->isCoinBox());
        const int before = s.player->money();
        const int trashBefore = s.TrashCount();
        box->Contact("Destroyer");
        const int paid = s.player->money() - before;
        lowest = std::min(lowest, paid);
        highest = std::max(highest, paid);
        ASSERT_EQ(s.TrashCount(), trashBefore + 2) << "a puff and a coin burst under the trash holder";
        s.Frames(1);
    }
    EXPECT_EQ(lowest, Box::MIN_COINS);
    EXPECT_EQ(highest, Box::MAX_COINS) << "49 is paid, 50 never";
    EXPECT_EQ(ADataManager::GetInt("MONEY"), s.player->money()) << "the balance is the stored one";
    s.Frames(60);
    EXPECT_EQ(s.TrashCount(), 0) << "puffs and bursts remove themselves";
}

TEST(Crates, PlainCrateAndCoinCrateWithoutBurstPayNothing) {
    CrateScene s;
    Box* plain = nullptr;
    // This template turns into a coin crate about half the time, so it is drawn again until a
    // plain one comes. The rejected ones are destroyed without a contact and therefore leave no
    // puff to upset the counts.
    while (!plain) {
        Box* b = s.FromTemplate("Prefabs/Crates/Crate");
        if (!b->isCoinBox()) plain = b;
        else s.world.DestroyImmediate(b->gameObject());
    }
    Box* bare = s.CoinCrateWithoutBurst();
    ASSERT_TRUE(bare->isCoinBox());
    for (Box* b : {plain, bare}) {
        const int before = s.player->money();
        const int trashBefore = s.TrashCount();
        b->Contact("Fire");
        EXPECT_EQ(s.player->money(), before);
        EXPECT_EQ(s.TrashCount(), trashBefore + 1) << "only the puff";
    }
}

TEST(Crates, TwoBreakingContactsInOneFramePayOnce) {
    CrateScene s;
    Box* box = s.FromTemplate("Prefabs/Crates/CoinCrate");
    const int before = s.player->money();
    box->Contact("Destroyer");
    const int paid = s.player->money() - before;
    // No frame has run, so the broken crate still exists and can be hit again. The trash count of
    // 2 is the first hit's puff and burst; the second adds nothing.
    box->Contact("Bump");
    EXPECT_EQ(s.player->money() - before, paid);
    EXPECT_EQ(s.TrashCount(), 2);
}

TEST(Crates, BoxCoinAlwaysMakesACoinCrateOtherwiseAboutHalfAre) {
    CrateScene s;
    auto coinMat = s.assets->Load<Material>("Materials/CrateCoin");
    auto woodMat = s.assets->Load<Material>("Materials/CrateWood");
    int coins = 0;
    for (int i = 0; i < 400; ++i) {
        Box* b = s.FromTemplate("Prefabs/Crates/Crate");
        coins += b->isCoinBox();
        EXPECT_EQ(b->renderer->sharedMaterial(), b->isCoinBox() ? coinMat : woodMat);
        s.world.DestroyImmediate(b->gameObject());
    }
    // With even odds 400 crates give 200 coin crates on average with a standard deviation of 10,
    // so the bounds lie four deviations away and chance rarely crosses them.
    EXPECT_GT(coins, 160);
    EXPECT_LT(coins, 240);
    for (int i = 0; i < 40; ++i) {
        Box* b = s.FromTemplate("Prefabs/Crates/CoinCrate");
        EXPECT_TRUE(b->isCoinBox());
        EXPECT_EQ(b->renderer->sharedMaterial(), coinMat);
        s.world.DestroyImmediate(b->gameObject());
    }
}

TEST(Crates, AnAttackEnteringTheTriggerBreaksTheCrate) {
    CrateScene s;
    // LevelSettings asks for tweens, navigation and animation but not physics, so the test brings
    // its own physics world to get real trigger contacts.
    PhysicsWorld physics(s.world);
    Ref<Box> box = s.FromTemplate("Prefabs/Crates/Crate", Vec3(0, 0.55f, 5));
    GameObject* attack = s.world.CreateGameObject("Fireball");
    attack->SetTag("Destroyer");
    attack->transform()->SetPosition(Vec3(0, 0.55f, 10));
    attack->AddComponent<SphereCollider>()->isTrigger = true;
    s.Frames(5);
    EXPECT_TRUE(box) << "nothing touches it yet";
    attack->transform()->SetPosition(Vec3(0, 0.55f, 5.3f));
    s.Frames(5);
    EXPECT_FALSE(box);
}

TEST(Scenery, MaterialStreamScrollsItsSlotByGameTimeOnAnOwnCopy) {
    LevelScene s;
    auto shared0 = std::make_shared<Material>();
    auto shared1 = std::make_shared<Material>();
    s.world.BeginCreateBatch();
    GameObject* go = s.world.CreateGameObject("River");
    auto* r = go->AddComponent<MeshRenderer>();
    r->SetMaterials({shared0, shared1});
    auto* stream = go->AddComponent<MaterialStream>();
    stream->materialIndex = 1;
    stream->scrollSpeed = Vec2(0.5f, -0.25f);
    s.world.EndCreateBatch();
    s.Frames(90);
    const float t = static_cast<float>(s.now());
    // The offset is speed times the whole game time: at 1.5 s it would be (0.75, -0.375). Having
    // passed one second keeps the expected values well clear of zero.
    ASSERT_GT(t, 1.0f);
    ASSERT_TRUE(r->IsInstance(1));
    EXPECT_EQ(stream->render(), r->GetMaterialInstance(1));
    EXPECT_NEAR(stream->render()->mainTextureOffset.x, 0.5f * t, 1e-5f);
    EXPECT_NEAR(stream->render()->mainTextureOffset.y, -0.25f * t, 1e-5f);
    EXPECT_EQ(shared1->mainTextureOffset, Vec2(0)) << "other renderers of the material stay still";
    EXPECT_FALSE(r->IsInstance(0));

    // After a material swap Init() takes the new one.
    auto swapped = std::make_shared<Material>();
    r->SetMaterials({shared0, swapped});
    stream->Init();
    s.Frames(1);
    EXPECT_NEAR(r->GetMaterialInstance(1)->mainTextureOffset.x, 0.5f * static_cast<float>(s.now()), 1e-5f);
}

TEST(Scenery, RotatingTurnsTwentyDegreesASecondAboutItsOwnUpAndStopsAtTimeScaleZero) {
    LevelScene s;
    Rotating* flat = s.world.CreateGameObject("Flat")->AddComponent<Rotating>();
    GameObject* pitched = s.world.CreateGameObject("Pitched");
    pitched->transform()->SetEulerAngles(Vec3(90, 0, 0)); // its forward points down, its up forward
    pitched->AddComponent<Rotating>();
    s.Frames(60);
    // Both objects exist before the first frame, so the clock equals the time they have been
    // turning.
    const float t = static_cast<float>(s.now());
    const float expected = 20.0f * t;
    const Vec3 f = flat->transform()->forward();
    EXPECT_NEAR(glm::degrees(std::atan2(f.x, f.z)), expected, 0.05f);
    EXPECT_NEAR(f.y, 0.0f, 1e-5f);
    // About its own up (world forward): its forward stays across the z axis and turns away from straight down.
    const Vec3 pf = pitched->transform()->forward();
    EXPECT_NEAR(pf.z, 0.0f, 1e-5f);
    EXPECT_NEAR(glm::degrees(std::acos(glm::dot(pf, Vec3(0, -1, 0)))), expected, 0.05f);

    s.world.time().SetTimeScale(0);
    const Quat held = flat->transform()->rotation();
    s.Frames(30);
    // Exact equality is meant: at time scale zero not even a rounding change may reach the
    // rotation.
    EXPECT_EQ(flat->transform()->rotation(), held);
}

TEST(Scenery, PuffSwellsFadesAndRemovesItself) {
    LevelScene s;
    auto prefab = s.assets->Load<Prefab>("Prefabs/Fx/FxPuff");
    ASSERT_TRUE(prefab);
    Ref<GameObject> puff = Instantiate(s.world, *prefab);
    ASSERT_TRUE(puff && puff->transform()->childCount() > 0);
    // The swelling and fading are read from the first child, not from the root. Fifteen frames
    // catch the puff midway; after 45 it must be gone.
    Transform* ball = puff->transform()->GetChild(0);
    const float startScale = ball->localScale().x;
    s.Frames(15);
    EXPECT_GT(ball->localScale().x, startScale);
    auto* r = ball->gameObject()->GetComponent<MeshRenderer>();
    EXPECT_LT(r->GetMaterialInstance(0)->color.a, 0.9f);
    s.Frames(30);
    EXPECT_FALSE(puff);
}
