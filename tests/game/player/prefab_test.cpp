/*
 * Builds a level through the shared fixture and checks that the player in it has the structure the
 * gameplay code leans on: the body's components, the animator parameters, thirteen hands on each
 * arm, the camera's framing and the power on each mutation hand. SetUp builds the level anew
 * before each test, so a test may run frames without affecting the next. Hands are found by index,
 * the same on both arms: 0 is the bare hand and 1 to 12 are the mutations, so a change of their
 * order breaks these checks.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/anim/animator_controller.h"
#include "engine/audio/audio_listener.h"
#include "engine/physics/collider.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/camera.h"
#include "engine/render/renderer.h"
#include "game/powers/power.h"
#include "game/powers/power_wizard.h"
#include "game/powers/power_zombie.h"
#include "player_fixture.h"

using namespace engine;
using namespace Pellara;
using player_test::LevelWorld;

namespace {

struct PlayerTemplateTest : LevelWorld {
    void SetUp() override { BuildLevel(); }
};

// Every renderer under a hand, inactive ones included.
std::vector<MeshRenderer*> Renderers(GameObject* hand) { return hand->GetComponentsInChildren<MeshRenderer>(true); }

// A failed ASSERT returns from this helper only, so the calling test goes on to check its other
// parameters. It also keeps a negative index from being cast to a huge size_t and read.
void ExpectParameter(const AnimatorController& c, const char* name, AnimParamType type) {
    const int i = c.FindParameter(name);
    ASSERT_GE(i, 0) << name;
    EXPECT_EQ(c.parameters[static_cast<size_t>(i)].type, type) << name;
}

} // namespace

TEST_F(PlayerTemplateTest, AvatarHasAKinematicBodyACapsuleAndTheBodyAnimatorParameters) {
    auto* rb = player->GetComponent<Rigidbody>();
    ASSERT_TRUE(rb);
    EXPECT_TRUE(rb->isKinematic);
    EXPECT_TRUE(player->GetComponent<CapsuleCollider>());
    EXPECT_EQ(PLBehaviour::PLAYER.Get(), player);
    EXPECT_EQ(PLBehaviour::CAM.Get(), cam);

    Animator* bodyAnimator = character->animator.Get();
    Animator* armAnimator = armR->animator.Get();
    ASSERT_TRUE(bodyAnimator && armAnimator);
    const auto& body = bodyAnimator->runtimeAnimatorController();
    ASSERT_TRUE(body);
    ExpectParameter(*body, "Lose", AnimParamType::Trigger);
    ExpectParameter(*body, "Walk", AnimParamType::Bool);
    ExpectParameter(*body, "Idle", AnimParamType::Trigger);
    const auto& arm = armAnimator->runtimeAnimatorController();
    ASSERT_TRUE(arm);
    ExpectParameter(*arm, "MutationIndex", AnimParamType::Float);
    ExpectParameter(*arm, "InstantReset", AnimParamType::Bool);
    for (const char* t : {"Attack", "Choice", "Reload", "Idle"}) ExpectParameter(*arm, t, AnimParamType::Trigger);
    // The type check above proves only that the parameter exists; this reads the value it starts
    // with, before an attack has set it.
    EXPECT_TRUE(armAnimator->GetBool("InstantReset")) << "true for most powers";
}

TEST_F(PlayerTemplateTest, EachArmHasTheBareHandAndTwelveDistinctMutationHands) {
    for (Arm* arm : {armR, armL}) {
        ASSERT_EQ(arm->hands.size(), 13u);
        EXPECT_EQ(arm->transform()->localPosition(), Vec3(0)) << "the lab moves arms back to their local origin";
        EXPECT_EQ(ShownHand(*arm), 0);
        // Sets drop duplicates, so 13 entries after 13 inserts mean that no two hands share a name
        // or a colour. Alpha is not part of the key: hands that differ only in transparency count
        // as one colour.
        std::set<std::string> names;
        std::set<std::tuple<float, float, float>> colours;
        for (size_t i = 0; i < arm->hands.size(); ++i) {
            GameObject& hand = Hand(*arm, i);
            EXPECT_TRUE(hand.transform()->IsChildOf(arm->transform()));
            names.insert(hand.name());
            const auto renderers = Renderers(&hand);
            ASSERT_FALSE(renderers.empty()) << hand.name();
            const Color c = renderers.front()->sharedMaterial()->color;
            colours.insert({c.r, c.g, c.b});
        }
        EXPECT_EQ(names.size(), 13u);
        EXPECT_EQ(colours.size(), 13u) << "each hand has its own colour";
    }
    EXPECT_NE(armR->hands[1].Get(), armL->hands[1].Get());
    GameObject& ghostHand = Hand(*armR, 4);
    EXPECT_EQ(ghostHand.name(), "Ghost");
    const auto ghost = Renderers(&ghostHand).front()->sharedMaterial();
    EXPECT_TRUE(ghost->transparent);
    EXPECT_LT(ghost->color.a, 1);
}

TEST_F(PlayerTemplateTest, CameraSitsAtHeadHeightBehindLookingAheadAndDownWithTheHandsInTheLowerCorners) {
    Camera* camera = cam->plCamera.Get();
    ASSERT_TRUE(camera);
    EXPECT_NEAR(camera->fieldOfView, 60, 5);
    EXPECT_TRUE(camera->GetComponent<AudioListener>());
    EXPECT_EQ(camera->transform()->localPosition(), Vec3(0)) << "Cam::Reset returns it there";
    Frames(2);
    const Vec3 eye = camera->transform()->position() - character->transform()->position();
    EXPECT_GT(eye.y, 1.4f);
    EXPECT_LT(eye.y, 1.8f);
    EXPECT_LT(eye.z, 0) << "slightly behind";
    // For a unit vector, z above 0.95 allows about 18 degrees away from straight ahead, and y
    // below -0.05 asks for about 3 degrees of downward pitch.
    const Vec3 f = camera->transform()->forward();
    EXPECT_GT(f.z, 0.95f);
    EXPECT_LT(f.y, -0.05f) << "a little down";

    // On a screen of 1000 by 500, the right hand must lie at x 550 to 1000, the left at 0 to 450,
    // and both at y 0 to 200, counted from the bottom edge.
    const float w = static_cast<float>(camera->pixelWidth()), h = static_cast<float>(camera->pixelHeight());
    for (Arm* arm : {armR, armL}) {
        // Hands 4 and 9 are hidden here, but their transforms still give a position to project.
        for (size_t i : {0u, 4u, 9u}) {
            const Vec3 s = camera->WorldToScreenPoint(Hand(*arm, static_cast<size_t>(i)).transform()->position());
            EXPECT_GT(s.z, camera->nearClipPlane);
            EXPECT_GT(s.y, 0) << i;
            EXPECT_LT(s.y, h * 0.4f) << "low on the screen";
            if (arm == armR) EXPECT_GT(s.x, w * 0.55f) << "right hand on the right";
            else EXPECT_LT(s.x, w * 0.45f) << "left hand on the left";
            EXPECT_GT(s.x, 0);
            EXPECT_LT(s.x, w);
        }
        // The arm comes in from outside the view, past its lower corner.
        const Vec3 elbow = camera->WorldToScreenPoint(arm->transform()->GetChild(0)->position());
        EXPECT_LT(elbow.y, 0);
        EXPECT_TRUE(elbow.x < 0 || elbow.x > w);
    }
}

TEST_F(PlayerTemplateTest, EveryMutationHandCarriesAPowerAndTheLeftArmMirrorsTheWizardAndTheZombieThrow) {
    for (Arm* arm : {armR, armL})
        for (size_t i = 1; i < arm->hands.size(); ++i)
            EXPECT_TRUE(Hand(*arm, i).GetComponent<Power>()) << arm->gameObject()->name() << " hand " << i;
    auto* wizardR = Hand(*armR, 8).GetComponent<PowerWizard>();
    auto* wizardL = Hand(*armL, 8).GetComponent<PowerWizard>();
    ASSERT_TRUE(wizardR && wizardL);
    // The lossy scale includes the parents' scales, so its sign shows the mirroring wherever in
    // the chain it is set; two negative scales would cancel out.
    EXPECT_GT(wizardR->transform()->lossyScale().x, 0);
    EXPECT_LT(wizardL->transform()->lossyScale().x, 0) << "the left wizard turns its slashes' angles";
    auto* zombieR = Hand(*armR, 12).GetComponent<PowerZombie>();
    auto* zombieL = Hand(*armL, 12).GetComponent<PowerZombie>();
    ASSERT_TRUE(zombieR && zombieL);
    EXPECT_EQ(zombieR->scale, 1);
    EXPECT_EQ(zombieL->scale, -1) << "the left arm throws a mirrored hand";
    for (Arm* arm : {armR, armL}) {
        auto* relay = arm->GetComponent<AnimationEvent>();
        ASSERT_TRUE(relay) << "each arm relays its own clips' events";
        EXPECT_EQ(relay->zombie.Get(), Hand(*arm, 12).GetComponent<PowerZombie>());
        EXPECT_EQ(relay->wizard.Get(), Hand(*arm, 8).GetComponent<PowerWizard>());
    }
}
