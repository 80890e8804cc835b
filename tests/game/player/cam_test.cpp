/*
 * Tests the camera shakes of Cam against the camera's local position. Each shake runs as a tween
 * on the camera's transform, so the tests start one, run frames, and look at how far the camera
 * strays, how long it moves and where it comes to rest.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/render/camera.h"
#include "player_fixture.h"

using namespace engine;
using namespace Pellara;
using player_test::LevelWorld;

namespace {

struct CamTest : LevelWorld {
    void SetUp() override { BuildLevel(); }
    Transform* camera() const { return cam->plCamera->transform(); }
};

} // namespace

TEST_F(CamTest, ShakePresetsMoveWithinTheirStrengthForTheirDurationAndEndAtTheStart) {
    struct Case {
        const char* name;
        std::function<void(Cam&)> shake;
        float duration, strength;
    };
    const Case cases[] = {
        {"mini", [](Cam& c) { c.CamShakeMini(); }, 0.1f, 0.05f},
        {"light", [](Cam& c) { c.CamShakeLight(); }, 0.2f, 0.1f},
        {"heavy", [](Cam& c) { c.CamShakeHeavy(); }, 0.4f, 0.4f},
        {"custom", [](Cam& c) { c.CamShake(0.3f, 0.2f); }, 0.3f, 0.2f},
    };
    for (const Case& c : cases) {
        // Off the origin, so that ending at the start differs from ending at zero.
        const Vec3 start{0.02f, -0.01f, 0.03f};
        camera()->SetLocalPosition(start);
        c.shake(*cam);
        const double t0 = world.time().time;
        float farthest = 0;
        // The 2 s cap keeps a shake that never ends from hanging the test; the duration check then
        // fails.
        while (tweens->IsTweening(camera()) && world.time().time - t0 < 2) {
            world.Frame();
            farthest = std::max(farthest, glm::distance(camera()->localPosition(), start));
        }
        // The end is seen on a frame, so it may be off by one frame at 60 per second.
        EXPECT_NEAR(world.time().time - t0, c.duration, 1.0 / 60 + 1e-4) << c.name;
        // The strength is a radius: the mini shake has to pass 0.025 and stay within 0.05.
        EXPECT_GT(farthest, c.strength * 0.5f) << c.name;
        EXPECT_LE(farthest, c.strength + 1e-5f) << c.name;
        EXPECT_EQ(camera()->localPosition(), start) << c.name;
    }
}

TEST_F(CamTest, OverlappingShakesStillEndAtTheRestPosition) {
    cam->CamShakeHeavy();
    Frames(5);
    cam->CamShakeMini();
    Frames(3);
    cam->CamShakeLight();
    Seconds(1);
    EXPECT_EQ(camera()->localPosition(), Vec3(0));
}

TEST_F(CamTest, ResetPutsTheCameraBackAtItsLocalOrigin) {
    cam->CamShakeHeavy();
    Frames(6);
    // Makes sure the shake has displaced the camera; otherwise the check after Reset would prove
    // nothing.
    ASSERT_NE(camera()->localPosition(), Vec3(0));
    cam->Reset();
    EXPECT_EQ(camera()->localPosition(), Vec3(0));
    // Longer than the 0.4 s of a heavy shake, so a tween left alive would have shown itself.
    Seconds(0.5);
    EXPECT_EQ(camera()->localPosition(), Vec3(0)) << "the shake does not resume";
}
