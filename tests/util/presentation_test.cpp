/*
 * Builds small object trees in a fresh world and checks the helpers that change how things look:
 * fading, material swaps, and creating and sizing UI rectangles. Tree-wide calls are checked on
 * active and inactive descendants, because the inactive ones must keep their values. Fades need a
 * TweenSystem on the world and frames to run; material and layout changes are checked straight
 * after the call.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "util/rect_layout_extensions.h"
#include "util/scene_object_extensions.h"

using namespace Pellara;
using engine::Color;
using engine::GameObject;

namespace {

std::shared_ptr<engine::Material> MakeMaterial(const Color& c) {
    auto m = std::make_shared<engine::Material>();
    m->color = c;
    return m;
}

struct PresentationTest : ::testing::Test {
    engine::World world;
    GameObject* Child(GameObject* parent, const std::string& name) {
        return world.CreateGameObject(name, parent->transform());
    }
    // Counts 60 frames to a second. Adding 0.5 before the cast rounds to the nearest frame, so a
    // product landing just under a whole number does not lose one; 1 second gives 60 calls.
    void RunSeconds(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) world.Frame();
    }
};

} // namespace

TEST_F(PresentationTest, FadeAllKillsEachElementsTweensAndFadesEveryActiveImageAndText) {
    // Must exist before the tweens start; the next test shows that a fade without it has no
    // effect. As a local it is also destroyed before the fixture's world, which it refers to.
    engine::TweenSystem tweens(world);
    GameObject* panel = world.CreateGameObject("Panel");
    auto* panelImage = panel->AddComponent<engine::Image>();
    auto* panelText = panel->AddComponent<engine::Text>();
    GameObject* row = Child(panel, "Row");
    auto* rowImage = row->AddComponent<engine::Image>();
    // Red is the opposite of the blue target below, so any progress of that tween would show in
    // both the r and b channels.
    rowImage->SetColor({1, 0, 0, 1});
    auto* label = Child(row, "Label")->AddComponent<engine::Text>();
    GameObject* hidden = Child(panel, "Hidden");
    auto* hiddenImage = hidden->AddComponent<engine::Image>();
    hidden->SetActive(false);
    // A colour change already running on the row: FadeAll must stop it.
    engine::ColorImage(rowImage, {0, 0, 1, 1}, 10);

    PlSceneObjectExtensions::FadeAll(panel, 0.2f, 0.5f);
    // One second outlasts the 0.5 second fade but not the 10 second colour change, which would
    // still be counted as active below had it not been killed.
    RunSeconds(1);
    // The element type is spelled out because a braced list mixing Image and Text pointers has no
    // single type to deduce.
    for (engine::Graphic* g : std::initializer_list<engine::Graphic*>{panelImage, panelText, rowImage, label})
        EXPECT_FLOAT_EQ(g->color().a, 0.2f) << g->gameObject()->name();
    EXPECT_EQ(rowImage->color().r, 1.0f) << "the colour tween was killed before it moved";
    EXPECT_EQ(rowImage->color().b, 0.0f);
    EXPECT_EQ(hiddenImage->color().a, 1.0f) << "inactive descendants are left alone";
    EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(PresentationTest, FadeAllWithoutTweenSystemChangesNothing) {
    GameObject* panel = world.CreateGameObject("Panel");
    auto* image = panel->AddComponent<engine::Image>();
    // The target alpha is 0, so the unchanged 1 below shows that the helper does not jump to the
    // end value when nothing can animate it.
    PlSceneObjectExtensions::FadeAll(panel, 0, 0.5f);
    RunSeconds(1);
    EXPECT_EQ(image->color().a, 1.0f);
}

TEST_F(PresentationTest, ChangeAllMaterialReachesRenderersOnActiveDescendants) {
    GameObject* car = world.CreateGameObject("Car");
    auto* body = car->AddComponent<engine::MeshRenderer>();
    body->SetMaterials({MakeMaterial({1, 0, 0, 1}), MakeMaterial({0, 1, 0, 1})});
    // Two levels down, so a walk over direct children alone would miss it.
    auto* wheel = Child(Child(car, "Axle"), "Wheel")->AddComponent<engine::MeshRenderer>();
    wheel->SetMaterials({MakeMaterial({0, 0, 0, 1})});
    GameObject* spare = Child(car, "Spare");
    auto* spareRenderer = spare->AddComponent<engine::MeshRenderer>();
    auto spareMaterial = MakeMaterial({0, 0, 0, 1});
    spareRenderer->SetMaterials({spareMaterial});
    spare->SetActive(false);

    auto ghost = MakeMaterial({1, 1, 1, 0.3f});
    PlSceneObjectExtensions::ChangeAllMaterial(car, ghost);
    // Comparing shared_ptr values compares addresses: both slots must hold the ghost asset itself,
    // not clones of it.
    EXPECT_EQ(body->sharedMaterials, (std::vector<std::shared_ptr<engine::Material>>{ghost, ghost}));
    EXPECT_EQ(wheel->sharedMaterials, (std::vector<std::shared_ptr<engine::Material>>{ghost}));
    EXPECT_EQ(spareRenderer->sharedMaterials[0], spareMaterial);
}

TEST_F(PresentationTest, AddSceneObjectRTMakesASizedRectAtTheParentsOrigin) {
    GameObject* canvas = world.CreateGameObject("Canvas");
    // The offset and scale make a wrong parenting mode visible. Had the new child kept world
    // position 0, its local position would be (0 - 200) / 2 = -100 and (0 - 300) / 2 = -150
    // instead of the zero expected below.
    canvas->transform()->SetPosition({200, 300, 0});
    canvas->transform()->SetLocalScale({2, 2, 1});
    canvas->AddComponent<engine::RectTransform>();

    GameObject* box = PlSceneObjectExtensions::AddSceneObjectRT(canvas, "Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->name(), "Box");
    EXPECT_EQ(box->transform()->parent(), canvas->transform());
    EXPECT_EQ(box->transform()->localPosition(), engine::Vec3(0));
    EXPECT_EQ(box->transform()->localScale(), engine::Vec3(1));
    auto* rect = box->GetComponent<engine::RectTransform>();
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta(), engine::Vec2(100, 100));

    // An empty name falls back to the component's type name. The sizes 30 and 40 replace the
    // default of 100 by 100.
    auto* image = PlSceneObjectExtensions::AddSceneObjectRT<engine::Image>(canvas, "", 30, 40);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->gameObject()->name(), "Image");
    // Image works on a RectTransform, so creating both must not leave two on the object.
    EXPECT_EQ(image->gameObject()->GetComponents<engine::RectTransform>().size(), 1u);
    EXPECT_EQ(image->rectTransform()->sizeDelta(), engine::Vec2(30, 40));
}

TEST_F(PresentationTest, EdgeSettersMoveOneOffsetCoordinateEach) {
    auto* rect = world.CreateGameObject("Margin")->AddComponent<engine::RectTransform>();
    // With stretched anchors the size is relative to the parent. The centred pivot splits -10
    // evenly: offsetMin is 0 + 10 * 0.5 = 5 and offsetMax is 0 - 10 * 0.5 = -5 on both axes.
    rect->Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-10, -10}); // 5 units in on every side
    PlRectLayoutExtensions::SetLeft(*rect, 12);
    EXPECT_EQ(rect->offsetMin(), engine::Vec2(12, 5));
    EXPECT_EQ(rect->offsetMax(), engine::Vec2(-5, -5));
    // Right and top margins are stored negated, because offsetMax is measured from the parent's
    // upper right corner and inward is negative there. A margin of 20 becomes x = -20, while y
    // keeps its -5.
    PlRectLayoutExtensions::SetRight(*rect, 20);
    EXPECT_EQ(rect->offsetMax(), engine::Vec2(-20, -5));
    PlRectLayoutExtensions::SetTop(*rect, 30);
    EXPECT_EQ(rect->offsetMax(), engine::Vec2(-20, -30));
    PlRectLayoutExtensions::SetBottom(*rect, 7);
    EXPECT_EQ(rect->offsetMin(), engine::Vec2(12, 7));
    EXPECT_EQ(rect->offsetMax(), engine::Vec2(-20, -30));
}
