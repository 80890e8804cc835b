/*
 * Tests how Character and its two Arms answer the choices made in the lab. A choice sets the arm's
 * ready flag at once, moves the body and the other arm, and shows the new hand a second later;
 * SetHand and SetArms take a quarter of a second. The arm stores the hand to show and a delayed
 * mutation puts it on, so most tests look just before and just after such a moment. The last test
 * drives the arm's animator controller directly by its parameters.
 */
#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "player_fixture.h"

using namespace engine;
using namespace Pellara;
using player_test::LevelWorld;

namespace {

// A power on a hand: records what the arm hands over.
class RecordingPower : public PLBehaviour, public ArmPower {
public:
    // Kept to check that the animator handed over is the arm's own.
    Animator* initAnimator = nullptr;
    int inits = 0;
    std::vector<bool> actions;
    void Init(Animator* a) override {
        initAnimator = a;
        ++inits;
    }
    // Keeps each call in order, so a test can tell both how often the power fired and with which
    // mode.
    void Action(bool mode) override { actions.push_back(mode); }
    void Reset() override {}
};

struct LabTest : LevelWorld {
    void SetUp() override {
        BuildLevel();
        game->SetState(States::Lab);
        player->Reset();
        world.Frame(); // the reset's "Idle" triggers are taken before any choice
    }
    // World position, which the tests need because the swung arm goes to a fixed world point
    // whatever its parent does.
    Vec3 Pos(const Component* c) const { return c->transform()->position(); }
};

void ExpectNear(const Vec3& a, const Vec3& b, const char* what) {
    EXPECT_NEAR(glm::distance(a, b), 0, 1e-3) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

} // namespace

// The two flags are independent: choosing the right arm leaves the left one unready until its own
// choice.
TEST_F(LabTest, RightArmIsChosenFirstThenTheLeftOneEachHandShownOneSecondLater) {
    EXPECT_EQ(ShownHand(*armR), 0);
    EXPECT_EQ(ShownHand(*armL), 0);
    ASSERT_FALSE(character->armRReady());
    character->ActionChoiceArmR(4);
    EXPECT_TRUE(character->armRReady());
    EXPECT_FALSE(character->armLReady());
    world.Frame();
    EXPECT_TRUE(armR->animator->IsInState("Choice"));
    EXPECT_TRUE(armL->animator->IsInState("Idle"));
    // With the frame above, about 0.97 s have passed since the choice; the next 0.1 s crosses the
    // one-second mark.
    Seconds(0.95);
    EXPECT_EQ(ShownHand(*armR), 0) << "still the bare hand";
    Seconds(0.1);
    EXPECT_EQ(ShownHand(*armR), 4);
    EXPECT_EQ(ShownHand(*armL), 0);

    // Brings the clock to more than 2.5 s after the first choice, by when body and arms are back
    // and the left choice starts from rest.
    Seconds(1.5);
    character->ActionChoiceArmL(7);
    EXPECT_TRUE(character->armLReady());
    Seconds(1.05);
    EXPECT_EQ(ShownHand(*armL), 7);
    EXPECT_EQ(ShownHand(*armR), 4) << "the right arm keeps its hand";
}

TEST_F(LabTest, ChoiceStepsForwardSwingsTheOtherArmToAnAbsolutePointAndComesBack) {
    character->ChoiceMoveRight();
    Seconds(0.3);
    character->ChoiceMoveRight();
    Seconds(0.3);
    ExpectNear(Pos(character), {24, 0, 0}, "two capsules along");
    // Taken before the choice, as the right arm's rest position is compared with itself and not
    // with a fixed value.
    const Vec3 rightArmRest = armR->transform()->localPosition();

    character->ActionChoiceArmR(2);
    Seconds(0.55);
    ExpectNear(Pos(character), {24, 0, 5}, "body");
    ExpectNear(Pos(armL), {-1, 0, -5}, "left arm, x = -1 whatever the capsule");
    // 0.55 + 1.75 = 2.3 s after the choice, just past the 2 s wait and the 0.25 s way back.
    Seconds(1.75);
    ExpectNear(Pos(character), {24, 0, 0}, "body back 2 s after the choice, in 0.25 s");
    ExpectNear(armL->transform()->localPosition(), Vec3(0), "left arm back at its local origin");
    ExpectNear(armR->transform()->localPosition(), rightArmRest, "right arm");

    character->ChoiceMoveLeft();
    Seconds(0.3);
    character->ActionChoiceArmL(3);
    Seconds(0.55);
    ExpectNear(Pos(armR), {1, 0, -5}, "right arm swings out for the left choice");
}

TEST_F(LabTest, LeavingTheLabWithinTwoSecondsLeavesBodyAndArmsWhereTheyAre) {
    character->ActionChoiceArmR(1);
    Seconds(1);
    // The state changes 1 s after the choice, before the return is due at 2 s. The 1.5 s that
    // follow run past that moment, so a return that ignored the state would show.
    game->SetState(States::Playing);
    Seconds(1.5);
    ExpectNear(Pos(character), {0, 0, 5}, "body");
    ExpectNear(Pos(armL), {-1, 0, -5}, "left arm");
}

TEST_F(LabTest, SetArmsReloadsBothArmsAfterAQuarterSecond) {
    character->SetArms(2, 5);
    EXPECT_TRUE(character->armRReady());
    EXPECT_TRUE(character->armLReady());
    EXPECT_FLOAT_EQ(character->animator->speed, 3);
    world.Frame();
    EXPECT_TRUE(armR->animator->IsInState("Reload"));
    EXPECT_TRUE(armL->animator->IsInState("Reload"));
    // One frame and 0.2 s make about 0.22 s, still short of the quarter second; 0.1 s more passes
    // it.
    Seconds(0.2);
    EXPECT_EQ(ShownHand(*armR), 0);
    EXPECT_EQ(ShownHand(*armL), 0);
    Seconds(0.1);
    EXPECT_EQ(ShownHand(*armR), 2);
    EXPECT_EQ(ShownHand(*armL), 5);
    Seconds(0.5);
    EXPECT_TRUE(armR->animator->IsInState("Idle")) << "the reload clip ends in idle";
}

TEST_F(LabTest, ResetShowsOnlyTheBareHandsAndClearsTheFlags) {
    character->SetArms(9, 12);
    Seconds(0.3);
    // A rotation for Reset to undo; without it the check for the identity rotation could not fail.
    character->transform()->SetEulerAngles({10, 30, 0});
    player->Reset();
    EXPECT_FALSE(character->armRReady());
    EXPECT_FALSE(character->armLReady());
    EXPECT_EQ(ShownHand(*armR), 0);
    EXPECT_EQ(ShownHand(*armL), 0);
    EXPECT_EQ(character->transform()->localRotation(), Quat(1, 0, 0, 0));
    EXPECT_EQ(Pos(character), Vec3(0));
    // The hands and flags are reset at once, but the animator takes its trigger on the next frame.
    world.Frame();
    EXPECT_TRUE(armR->animator->IsInState("Idle"));
}

TEST_F(LabTest, MutationHandsTheArmAnimatorToThePowerAndAttackFiresIt) {
    GameObject& hand = Hand(*armR, 6);
    // The recorder stands in for the hand's own power.
    world.DestroyImmediate(hand.FindComponent([](Component* c) { return dynamic_cast<ArmPower*>(c) != nullptr; }));
    auto* power = hand.AddComponent<RecordingPower>();
    // Hand 0 is still shown, so the power on hand 6 must not hear of this attack.
    armR->Attack(true);
    EXPECT_TRUE(power->actions.empty()) << "the bare hand has no power";
    armR->SetHand(6);
    Seconds(0.3);
    EXPECT_EQ(power->inits, 1);
    EXPECT_EQ(power->initAnimator, armR->animator.Get());
    EXPECT_EQ(armR->power(), power);
    armR->Attack(true);
    EXPECT_EQ(power->actions, std::vector<bool>{true});
    // Brings back the bare hand, so the next attack leaves the record at its one entry.
    armR->Reset();
    armR->Attack(true);
    EXPECT_EQ(power->actions.size(), 1u) << "a reset arm shows no power";
}

TEST_F(LabTest, LaterCallsDoNotCancelEarlierMutationsAndEachShowsTheLastStoredHand) {
    // The choice's mutation is due at 1 s, that of SetHand at 0.5 + 0.25 = 0.75 s. The checks at
    // 0.8 s and 1.1 s fall after one and after both: the late mutation reads the stored hand, now
    // 2, and not the 6 it was started with.
    armR->Choice(6);
    Seconds(0.5);
    armR->SetHand(2);
    Seconds(0.3);
    EXPECT_EQ(ShownHand(*armR), 2);
    Seconds(0.3);
    EXPECT_EQ(ShownHand(*armR), 2) << "the choice's mutation shows the hand stored last";
}

TEST_F(LabTest, MutationToAMissingHandLogsAndChangesNothing) {
    armR->SetHand(40);
    Seconds(0.3);
    EXPECT_EQ(ShownHand(*armR), 0);
    EXPECT_TRUE(sink.Contains("no hand 40", LogLevel::Error));
}

TEST_F(LabTest, ArmControllerHoldsTheAttackUntilInstantReset) {
    Animator* a = armR->animator.Get();
    // The order matters: the second turn, without InstantReset, leaves the arm in its hold state,
    // and the checks after the loop start from there.
    for (bool instant : {true, false}) {
        a->SetFloat("MutationIndex", instant ? 4.0f : 3.0f);
        a->SetBool("InstantReset", instant);
        a->SetTrigger("Attack");
        world.Frame();
        EXPECT_TRUE(a->IsInState(instant ? "AttackWerewolf" : "AttackCrab"));
        Seconds(0.6);
        EXPECT_TRUE(a->IsInState(instant ? "Idle" : "AttackCrabHold")) << "InstantReset " << instant;
    }
    Seconds(1);
    EXPECT_TRUE(a->IsInState("AttackCrabHold"));
    a->SetBool("InstantReset", true);
    Seconds(0.3);
    EXPECT_TRUE(a->IsInState("Idle")) << "the arm comes back";
}
