#include "ui_fixture.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/assets/prefab.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/level/box.h"
#include "game/level/map.h"

namespace ui_test {
namespace {

class ShippedScreens : public UiWorld {};

// The shipped screens and lab room load without a fault, every screen field is wired, and the capsule row
// carries IDs 1.. in row order, as the lab and the unlock screen read it.
TEST_F(ShippedScreens, LoadWiredWithoutFaults) {
    auto screens = db->Load<engine::Prefab>("Prefabs/UI/Screens");
    auto roomTmpl = db->Load<engine::Prefab>("Prefabs/UI/LabRoom");
    ASSERT_TRUE(screens && roomTmpl) << db->LastError();
    engine::GameObject* canvas = engine::Instantiate(world, *screens);
    engine::GameObject* labRoom = engine::Instantiate(world, *roomTmpl);
    ASSERT_TRUE(canvas && labRoom) << db->LastError();
    for (const auto& e : sink.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.line;

    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    ASSERT_TRUE(scaler);
    EXPECT_EQ(scaler->referenceResolution, engine::Vec2(1248, 2688));

    auto* h = canvas->GetComponentInChildren<Pellara::MenuHome>(true);
    auto* g = canvas->GetComponentInChildren<Pellara::MenuGame>(true);
    auto* l = canvas->GetComponentInChildren<Pellara::MenuLab>(true);
    auto* lo = canvas->GetComponentInChildren<Pellara::MenuLose>(true);
    auto* w = canvas->GetComponentInChildren<Pellara::MenuWin>(true);
    auto* u = canvas->GetComponentInChildren<Pellara::MenuUnlock>(true);
    ASSERT_TRUE(h && g && l && lo && w && u);
    EXPECT_TRUE(h->bPlay && h->bSetting && h->tLevel);
    EXPECT_TRUE(g->bBack && g->BPowerLeft && g->BPowerRight && g->tuto && g->moveFaster && g->tLevel);
    EXPECT_EQ(g->coinIndicatorTransforms.size(), 2u);
    EXPECT_TRUE(l->bPlay && l->bChoice && l->bUnlock && l->bUnlockMoney && l->bNext && l->bPrevious && l->bReset &&
                l->bPreviousHands && l->tPrice && l->tPriceAd && l->tMoney);
    EXPECT_TRUE(lo->bRetry && w->bNext && u->iFill && u->tFill && u->bNext);
    EXPECT_EQ(u->iFill->type, engine::Image::Type::Filled);

    engine::Transform* row = labRoom->transform()->Find("Capsules");
    ASSERT_TRUE(row);
    ASSERT_EQ(row->childCount(), 12);
    for (int p = 0; p < row->childCount(); ++p) {
        auto* c = row->GetChild(p)->gameObject()->GetComponent<Pellara::Capsule>();
        ASSERT_TRUE(c);
        EXPECT_EQ(c->ID, p + 1);
        EXPECT_TRUE(c->iAd && c->iSymbol && c->hole);
        EXPECT_FALSE(c->handName.empty());
        auto* animator = c->GetComponent<engine::Animator>();
        ASSERT_TRUE(animator && animator->runtimeAnimatorController());
        const auto& parameters = animator->runtimeAnimatorController()->parameters;
        EXPECT_TRUE(std::any_of(parameters.begin(), parameters.end(), [](const auto& param) { return param.name == "Chosen"; }));
    }
    // The lab screen's skin button, lock label and lock reason; the home screen's rating popup.
    EXPECT_TRUE(l->bSkin && l->tSkinPrice && l->iLock && l->tCapsuleName && l->tCapsuleLock && l->tLockReason);
    EXPECT_TRUE(h->ratePopup);
}

// The hand-unlock gauge runs between the unlock levels of the capsules at positions 4 and 5: with the shipped
// row the very first win already fills part of it.
TEST_F(ShippedScreens, TheFirstWinMovesTheUnlockGauge) {
    auto roomTmpl = db->Load<engine::Prefab>("Prefabs/UI/LabRoom");
    ASSERT_TRUE(roomTmpl);
    engine::Transform* row = engine::Instantiate(world, *roomTmpl)->transform()->Find("Capsules");
    const int prev = row->GetChild(4)->gameObject()->GetComponent<Pellara::Capsule>()->unlockLevel;
    const int cur = row->GetChild(5)->gameObject()->GetComponent<Pellara::Capsule>()->unlockLevel;
    ASSERT_GT(cur, prev);
    const int levelAfterFirstWin = 2;
    EXPECT_GT(static_cast<float>(levelAfterFirstWin - prev - 1) / static_cast<float>(cur - prev), 0.0f);
}

// The game screen's coin indicators are UI rectangles: a coin crate to the right of the player runs the right
// indicator in to 150 pixels from the screen's right edge, back out to 50, and shrinks it away; the left one
// stays where it is.
TEST_F(ShippedScreens, ACoinCrateOnTheRightMovesTheRightIndicatorOfTheGameScreen) {
    BuildLevel({});
    auto screens = db->Load<engine::Prefab>("Prefabs/UI/Screens");
    ASSERT_TRUE(screens) << db->LastError();
    engine::GameObject* canvas = engine::Instantiate(world, *screens);
    ASSERT_TRUE(canvas) << db->LastError();
    auto* shipped = canvas->GetComponentInChildren<Pellara::MenuGame>(true);
    ASSERT_TRUE(shipped && shipped->coinIndicatorTransforms.size() == 2u);
    game->menuGame = engine::Ref<Pellara::MenuGame>(shipped);
    engine::Transform* left = shipped->coinIndicatorTransforms[0].Get();
    engine::Transform* right = shipped->coinIndicatorTransforms[1].Get();
    auto* leftRect = left->GetComponent<engine::RectTransform>();
    auto* rightRect = right->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(leftRect && rightRect) << "the shipped indicators are UI rectangles";
    auto centreX = [](engine::RectTransform* r) {
        const engine::UiBox box = r->ScreenRect();
        return box.x + box.width / 2;
    };
    const float leftStart = centreX(leftRect);
    EXPECT_NEAR(centreX(rightRect), 1198.0f, 0.5f);

    Pellara::Map* map = game->map();
    ASSERT_TRUE(map);
    map->gameObject()->SetActive(true); // as when play starts
    const engine::Vec3 leftScale = left->localScale();
    world.BeginCreateBatch();
    engine::GameObject* crate = world.CreateGameObject("Crate", map->transform());
    crate->transform()->SetPosition(player->transform()->position() + engine::Vec3(5, 0, 5));
    crate->AddComponent<Pellara::Box>()->boxCoin = true;
    world.EndCreateBatch();
    map->DetectCoins();

    Seconds(2.0);
    EXPECT_NEAR(centreX(rightRect), 1248.0f - 150.0f, 2.0f) << "moved in from the edge";
    EXPECT_NEAR(right->localScale().x, 1.5f, 0.01f);
    Seconds(1.05);
    EXPECT_NEAR(centreX(rightRect), 1248.0f - 50.0f, 0.5f);
    EXPECT_EQ(right->localScale(), engine::Vec3(0));
    EXPECT_EQ(centreX(leftRect), leftStart);
    EXPECT_EQ(left->localScale(), leftScale);
}

} // namespace
} // namespace ui_test
