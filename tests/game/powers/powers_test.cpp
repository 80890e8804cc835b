// The arm-borne powers on the real arm and hand templates, in a level with physics: the button cooldown, the
// arm animator's parameters, and what each power's volumes do to the enemies through their own reactions.
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/anim/animation_clip.h"
#include "engine/render/renderer.h"
#include "game/powers/power.h"
#include "game/powers/power_crab.h"
#include "game/powers/power_ghost.h"
#include "game/powers/power_kraken.h"
#include "game/powers/power_werewolf.h"
#include "game/level/material_stream.h"
#include "game/powers/power_yeti.h"
#include "tests/game/powers/power_scene.h"

namespace {

using namespace engine;
using namespace Pellara;
using namespace power_test;

// The bool given to Action picks the button: true hides the right one, false the left. The ghost
// sits on the right arm throughout, yet Action(false) hides the left button.
TEST(Powers, ActionHidesOnlyItsButtonForThreeSecondsOfGameTime) {
    PowerScene s;
    ASSERT_TRUE(s.arm);
    PowerGhost* ghost = s.Show<PowerGhost>(GHOST);
    ASSERT_TRUE(ghost);
    // The checks count from the press, so 2.9 s and 3.05 s bracket a cooldown of three seconds
    // with a little room for the frame length.
    const double pressed = s.now();
    ghost->Action(true);
    EXPECT_FALSE(s.RightShown());
    EXPECT_TRUE(s.LeftShown());
    s.RunUntil(pressed + 2.9);
    EXPECT_FALSE(s.RightShown());
    EXPECT_TRUE(s.LeftShown()) << "the left button stays usable throughout";
    s.RunUntil(pressed + 3.05);
    EXPECT_TRUE(s.RightShown());

    ghost->Action(false);
    EXPECT_FALSE(s.LeftShown());
    EXPECT_TRUE(s.RightShown());
}

TEST(Powers, HidingTheHandLeavesTheButtonHidden) {
    PowerScene s;
    PowerGhost* ghost = s.Show<PowerGhost>(GHOST);
    ASSERT_TRUE(ghost);
    ghost->Action(true);
    s.arm->Reset();
    // 3.5 s goes past the moment when the cooldown would have shown the button again.
    s.Seconds(3.5);
    EXPECT_FALSE(s.RightShown()) << "the cooldown died with its hand";
}

TEST(Powers, EveryHandSetsItsAttackParametersAndPlaysAClipOfItsOwn) {
    struct Case {
        int hand;
        float mutationIndex;
        bool instantReset;
        const char* state;
    };
    // The robot's first attack since its hand was shown is a punch.
    const Case cases[] = {{KRAKEN, 0, false, "AttackKraken"},  {CRAB, 3, false, "AttackCrab"},
                          {WEREWOLF, 4, true, "AttackWerewolf"}, {GHOST, 5, true, "AttackGhost"},
                          {YETI, 10, true, "AttackYeti"},      {DEMON, 1, true, "AttackDemon"},
                          {WITCH, 2, true, "AttackWitch"},     {WIZARD, 12, true, "AttackWizard"},
                          {GOLD, 7, true, "AttackGold"},       {ROBOT, 9, true, "AttackRobotPunch"},
                          {SATAN, 11, true, "AttackSatan"},    {ZOMBIE, 6, true, "AttackZombie"}};
    std::set<const AnimationClip*> clips;
    for (const Case& c : cases) {
        // A new scene for each case keeps a running attack or the robot's used-up first punch from
        // reaching the next case.
        PowerScene s;
        Power* power = s.Show<Power>(c.hand);
        ASSERT_TRUE(power) << "hand " << c.hand << " carries a power";
        Animator* animator = s.arm->animator.Get();
        EXPECT_EQ(power->_animator.Get(), animator);
        // Both parameters start at values the attack must change: -1 is no case's index and the
        // flag is the opposite of the expected one. Without this, a power that never set them
        // could pass by luck, as with the kraken's expected 0.
        animator->SetFloat("MutationIndex", -1);
        animator->SetBool("InstantReset", !c.instantReset);
        power->Action(true);
        EXPECT_EQ(animator->GetFloat("MutationIndex"), c.mutationIndex) << "hand " << c.hand;
        EXPECT_EQ(animator->GetBool("InstantReset"), c.instantReset) << "hand " << c.hand;
        // The parameters can be read right after the press, but the animator changes state only
        // when it updates, so one frame has to run first.
        s.world.Frame();
        EXPECT_TRUE(animator->IsInState(c.state)) << "hand " << c.hand << " plays " << c.state;
        for (const AnimState& state : animator->runtimeAnimatorController()->states)
            if (state.name == c.state) clips.insert(state.clip.get());
    }
    EXPECT_EQ(clips.size(), std::size(cases)) << "no two hands share an attack clip";
}

TEST(Powers, ChangeSkinTwiceReturnsToTheNormalSkin) {
    PowerScene s;
    PowerKraken* kraken = s.Show<PowerKraken>(KRAKEN);
    ASSERT_TRUE(kraken);
    ASSERT_FALSE(kraken->skinElements.empty());
    GameObject* suckers = kraken->skinElements[0].Get();
    // ChangeSkin is a toggle, so the same call puts the skin on and takes it off; the flag and the
    // skin's objects have to change together.
    kraken->ChangeSkin();
    EXPECT_TRUE(kraken->_isSkinActive);
    EXPECT_TRUE(suckers->activeSelf());
    kraken->ChangeSkin();
    EXPECT_FALSE(kraken->_isSkinActive);
    EXPECT_FALSE(suckers->activeSelf());

    PowerCancer* crab = s.Show<PowerCancer>(CRAB);
    ASSERT_TRUE(crab);
    ASSERT_FALSE(crab->hands.empty());
    // The crab swaps renderers instead of objects: its own and the skin's are switched against
    // each other, so a missed half would draw both or neither. SetSkin is told which look to use,
    // 1 or 0, and does not toggle.
    crab->SetSkin(1);
    EXPECT_FALSE(crab->hands[0]->enabled());
    EXPECT_TRUE(crab->skins[0]->enabled());
    crab->SetSkin(0);
    EXPECT_TRUE(crab->hands[0]->enabled());
    EXPECT_FALSE(crab->skins[0]->enabled());
}

// What a hand shows: every part's activity, every renderer's switch and material slots, every scrolling material.
std::vector<std::string> Look(GameObject* hand) {
    // The entries follow the order of the hierarchy, so two calls on an unchanged hand give equal
    // vectors. That lets a test compare looks without knowing whether a power swaps objects,
    // renderers, materials or scrolling.
    std::vector<std::string> look;
    for (Transform* t : hand->GetComponentsInChildren<Transform>(true)) {
        GameObject* go = t->gameObject();
        look.push_back(go->name() + (go->activeInHierarchy() ? " shown" : " hidden"));
        if (auto* r = go->GetComponent<Renderer>()) {
            std::string slots = r->enabled() ? " drawn" : " not drawn";
            // The address stands for the material's identity: another material in the slot changes
            // the entry, while a new colour inside the same material does not.
            for (const auto& m : r->sharedMaterials) slots += " " + std::to_string(reinterpret_cast<uintptr_t>(m.get()));
            look.push_back(go->name() + slots);
        }
        if (auto* stream = go->GetComponent<MaterialStream>())
            look.push_back(go->name() + (stream->enabled() ? " streaming" : " still"));
    }
    return look;
}

// Every capsule the shipped lab sells a skin for switches its hand to a look of its own, and back.
TEST(Powers, EverySkinTheLabSellsChangesHowTheHandLooks) {
    std::ifstream in(PELLARA_SOURCE_DIR "/assets/Prefabs/UI/LabRoom.prefab");
    const nlohmann::json room = nlohmann::json::parse(in);
    std::vector<int> skinned;
    // Capsules are looked for at one fixed depth, as children of the room's rows. Missing lists
    // read as empty and a missing price as -1, which means that no skin is sold, so other objects
    // drop out without an error.
    for (const nlohmann::json& row : room["children"])
        for (const nlohmann::json& capsule : row.value("children", nlohmann::json::array()))
            for (const nlohmann::json& c : capsule.value("components", nlohmann::json::array()))
            if (c.value("type", "") == "Capsule" && c.value("skinPrice", -1) != -1) skinned.push_back(c["ID"]);
    // This keeps the loop below from passing with nothing to check, should the capsules move to
    // another depth in the prefab.
    ASSERT_GE(skinned.size(), 7u);

    PowerScene s;
    for (int id : skinned) {
        SCOPED_TRACE("hand " + std::to_string(id));
        Power* power = s.Show<Power>(id);
        ASSERT_TRUE(power);
        const std::vector<std::string> normal = Look(power->gameObject());
        power->ChangeSkin();
        EXPECT_NE(Look(power->gameObject()), normal);
        power->ChangeSkin();
        EXPECT_FALSE(power->_isSkinActive);
    }
}

TEST(Kraken, StrikeCatchesOneEnemyThenClubsOthersAndTheNextStrikeKillsIt) {
    PowerScene s;
    PowerKraken* kraken = s.Show<PowerKraken>(KRAKEN);
    ASSERT_TRUE(kraken);
    // A Ref tests false once its object is destroyed, so the checks below can ask whether an enemy
    // still lives after its death.
    Ref<Enemy> held = s.Spawn("Shielded", Vec3(0, 0, 8));
    // The enemy stands ahead of the arm for half a second first, so that the later catch can be
    // put down to the strike and not to mere nearness.
    s.Seconds(0.5);
    EXPECT_FALSE(kraken->isHolding()) << "between strikes the tentacle touches nothing";

    // With nothing held, the strike catches: the enemy becomes a child of the catch point and the
    // hand gets the "Destroyer" tag, which turns the prisoner into a club for the next strike.
    kraken->Action(true);
    s.Seconds(0.2);
    ASSERT_TRUE(held);
    EXPECT_EQ(kraken->prisoner(), held.Get());
    EXPECT_TRUE(held->isHeldByKraken());
    EXPECT_EQ(kraken->gameObject()->tag(), "Destroyer");
    EXPECT_EQ(held->transform()->parent(), kraken->catchPos.Get());
    // The parent changes before the position has to match; this gives the prisoner time to reach
    // the catch point.
    s.Seconds(0.3);
    EXPECT_LT(glm::distance(held->transform()->position(), kraken->catchPos->position()), 0.01f);

    // A second enemy met by the next strike is not caught: the "Destroyer" tag kills it.
    Ref<Enemy> other = s.Spawn("Runner", Vec3(0.5f, 0, 9));
    // The launch is timed from this second press. At 0.3 s the other enemy must be dead and the
    // prisoner alive, so the test needs a LAUNCH_DELAY longer than 0.3 s; 0.05 s after the delay
    // the prisoner must be gone.
    const double strike = s.now();
    kraken->Action(true);
    s.Seconds(0.3);
    EXPECT_FALSE(other) << "the clubbed enemy died";
    ASSERT_TRUE(held) << "the prisoner lives until the launch";
    EXPECT_EQ(kraken->prisoner(), held.Get());
    s.RunUntil(strike + PowerKraken::LAUNCH_DELAY + 0.05);
    EXPECT_FALSE(held) << "the prisoner dies, shield or not";
    EXPECT_FALSE(kraken->isHolding());
    // If the tag stayed on, the empty tentacle would go on killing what it touched.
    EXPECT_EQ(kraken->gameObject()->tag(), "Untagged");
}

TEST(Kraken, OpeningTheLabDestroysThePrisonerAndTheNextRunCatchesAgain) {
    PowerScene s;
    PowerKraken* kraken = s.Show<PowerKraken>(KRAKEN);
    ASSERT_TRUE(kraken);
    Ref<Enemy> first = s.Spawn("Runner", Vec3(0, 0, 8));
    kraken->Action(true);
    s.Seconds(0.4);
    ASSERT_EQ(kraken->prisoner(), first.Get());
    EXPECT_FALSE(s.Listed(first.Get())) << "a held enemy is no target any more";

    kraken->Reset();
    // The frame lets the destruction take effect before the Ref is read.
    s.world.Frame();
    EXPECT_FALSE(first);
    EXPECT_FALSE(kraken->isHolding());
    EXPECT_EQ(kraken->gameObject()->tag(), "Untagged");

    // A kraken that still believed it held someone would club this enemy to death instead of
    // catching it, so the catch proves that Reset cleared the holding state.
    Ref<Enemy> second = s.Spawn("Runner", Vec3(0, 0, 8));
    kraken->Action(true);
    s.Seconds(0.4);
    EXPECT_EQ(kraken->prisoner(), second.Get());
}

TEST(Crab, TheClawStopsAtTheFirstEnemyAndComesBackInAQuarterSecond) {
    PowerScene s;
    PowerCancer* crab = s.Show<PowerCancer>(CRAB);
    ASSERT_TRUE(crab);
    s.world.Frame();
    // The attack stretches this very transform, so its resting scale has to be read before the
    // press.
    const Vec3 base = crab->scalerArm->localScale();
    Ref<Enemy> enemy = s.Spawn("Runner", Vec3(0, 0, 6));
    const double pressed = s.now();
    crab->Action(true);
    float reached = 0;
    double touched = 0;
    // The loop ends with the frame in which the enemy dies, so `touched` keeps the time of contact
    // and `reached` the greatest length up to it. The limit of 3 s turns a miss into a failure
    // instead of an endless loop.
    while (enemy && s.now() < pressed + 3) {
        s.world.Frame();
        reached = std::max(reached, crab->scalerArm->localScale().y);
        touched = s.now();
    }
    EXPECT_FALSE(enemy) << "the claw's \"Destroyer\" tag killed the enemy";
    // A kill later than 0.1 s shows that the claw had to grow to the enemy and did not strike at
    // the press.
    EXPECT_GT(touched - pressed, 0.1);
    EXPECT_LT(reached, 9.0f) << "the growth stopped at the contact";
    EXPECT_TRUE(s.arm->animator->GetBool("InstantReset"));
    // The way back takes a quarter of a second, so 0.3 s leaves 0.05 s to spare.
    s.Seconds(0.3);
    EXPECT_LT(glm::distance(crab->scalerArm->localScale(), base), 0.001f);
}

TEST(Crab, WithNothingInReachTheClawGrowsToNineAndReturns) {
    PowerScene s;
    PowerCancer* crab = s.Show<PowerCancer>(CRAB);
    ASSERT_TRUE(crab);
    s.world.Frame();
    const Vec3 base = crab->baseScale();
    const double pressed = s.now();
    crab->Action(true);
    // The two samples bracket the return: at 2.74 s the claw is still close to its full 9, and by
    // 3.05 s it is back. InstantReset is false while the claw is out and true again once it is
    // home.
    s.RunUntil(pressed + 2.74);
    EXPECT_GT(crab->scalerArm->localScale().y, 8.5f);
    EXPECT_FALSE(s.arm->animator->GetBool("InstantReset"));
    s.RunUntil(pressed + 3.05);
    EXPECT_LT(glm::distance(crab->scalerArm->localScale(), base), 0.001f);
    EXPECT_TRUE(s.arm->animator->GetBool("InstantReset"));
}

TEST(Werewolf, TheLungeCarriesTheCharacterOutAndBackAndItsHandKills) {
    PowerScene s;
    PowerWerewolf* wolf = s.Show<PowerWerewolf>(WEREWOLF);
    ASSERT_TRUE(wolf);
    Ref<Enemy> enemy = s.Spawn("Runner", Vec3(0, 0, 9));
    const double pressed = s.now();
    wolf->Action(true);
    s.RunUntil(pressed + 0.4);
    // The enemy stands at z = 9, so the lunge has carried the hand past it by now. At 0.85 s the
    // character must be back at its start, which is the local origin here.
    EXPECT_GT(s.character->transform()->localPosition().z, 9.0f);
    s.RunUntil(pressed + 0.85);
    EXPECT_LT(glm::length(s.character->transform()->localPosition()), 0.01f);
    EXPECT_FALSE(enemy) << "the hand's \"Destroyer\" volume met the enemy";
}

TEST(Werewolf, FiringCompletesTheTweenStillMovingTheCharacter) {
    PowerScene s;
    PowerWerewolf* wolf = s.Show<PowerWerewolf>(WEREWOLF);
    ASSERT_TRUE(wolf);
    bool completed = false;
    // After one frame of this five-second tween the character is still near x = 0. Completing it,
    // as opposed to dropping it, puts the character at x = 3 and runs the callback; the lunge then
    // takes that place as its base and is over within 0.9 s.
    s.tweens->LocalMove(s.character->transform(), Vec3(3, 0, 0), 5).OnComplete([&] { completed = true; });
    s.world.Frame();
    wolf->Action(true);
    EXPECT_TRUE(completed);
    s.Seconds(0.9);
    EXPECT_LT(glm::distance(s.character->transform()->localPosition(), Vec3(3, 0, 0)), 0.01f)
        << "the lunge starts and ends where the completed tween left the character";
}

TEST(Yeti, TheWindFreezesAnEnemyInFrontOfTheArm) {
    PowerScene s;
    PowerYeti* yeti = s.Show<PowerYeti>(YETI);
    ASSERT_TRUE(yeti);
    Ref<Enemy> enemy = s.Spawn("Runner", Vec3(0, 0, 6));
    // Being listed on the step is how the test sees the freezing: a frozen enemy leaves the list
    // but stays in the world, so its Ref alone would show no change.
    s.game->map()->runningStep()->enemies.emplace_back(enemy.Get());
    const double pressed = s.now();
    yeti->Action(true);
    s.RunUntil(pressed + 1.4);
    EXPECT_TRUE(s.Listed(enemy.Get())) << "no wind before the charge ends";
    s.RunUntil(pressed + 3.2);
    ASSERT_TRUE(enemy) << "a frozen enemy stays as debris";
    EXPECT_FALSE(s.Listed(enemy.Get())) << "frozen, the enemy left its step";
}

} // namespace
