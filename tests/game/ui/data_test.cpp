#include "ui_fixture.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "game/level/box.h"
#include "game/level/map.h"

namespace ui_test {
namespace {

class ShippedScreens : public UiWorld {};

// The shipped level loads without a fault, every screen field is wired, the canvas scales to the phone's screen,
// and the capsule row carries IDs 1.. in row order, as the lab and the unlock screen read it.
TEST_F(ShippedScreens, LoadWiredWithoutFaults) {
    LoadLevel();
    for (const auto& e : sink.Entries()) EXPECT_NE(e.level, engine::LogLevel::Error) << e.line;

    auto* scaler = canvas->GetComponent<engine::CanvasScaler>();
    ASSERT_TRUE(scaler);
    EXPECT_EQ(scaler->referenceResolution, engine::Vec2(1248, 2688));
    const engine::UiBox screen = canvas->GetComponent<engine::RectTransform>()->ScreenRect();
    EXPECT_EQ(screen.size(), engine::Vec2(kScreenWidth, kScreenHeight));

    const Pellara::MenuHome* h = home;
    const Pellara::MenuGame* g = gameScreen;
    const Pellara::MenuLab* l = lab;
    EXPECT_TRUE(h->bPlay && h->bSetting && h->tLevel);
    EXPECT_TRUE(g->bBack && g->BPowerLeft && g->BPowerRight && g->tuto && g->moveFaster && g->tLevel);
    EXPECT_EQ(g->coinIndicatorTransforms.size(), 2u);
    EXPECT_TRUE(l->bPlay && l->bChoice && l->bUnlock && l->bUnlockMoney && l->bNext && l->bPrevious && l->bReset &&
                l->bPreviousHands && l->tPrice && l->tPriceAd && l->tMoney);
    EXPECT_TRUE(lose->bRetry && win->bNext && unlock->iFill && unlock->tFill && unlock->bNext);
    EXPECT_EQ(unlock->iFill->type, engine::Image::Type::Filled);

    engine::Transform* row = lab->capsulesParent.Get();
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

// The game screen's coin indicators are UI rectangles resting at the screen's edges: a coin crate to the right
// of the player runs the right indicator in to 150 pixels from the screen's right edge, back out to 50, and
// shrinks it away; the left one stays where it is.
TEST_F(ShippedScreens, ACoinCrateOnTheRightMovesTheRightIndicatorOfTheGameScreen) {
    LoadLevel();
    ASSERT_EQ(gameScreen->coinIndicatorTransforms.size(), 2u);
    engine::Transform* left = gameScreen->coinIndicatorTransforms[0].Get();
    engine::Transform* right = gameScreen->coinIndicatorTransforms[1].Get();
    auto* leftRect = left->GetComponent<engine::RectTransform>();
    auto* rightRect = right->GetComponent<engine::RectTransform>();
    ASSERT_TRUE(leftRect && rightRect) << "the shipped indicators are UI rectangles";
    auto centreX = [](engine::RectTransform* r) {
        const engine::UiBox box = r->ScreenRect();
        return box.x + box.width / 2;
    };
    const float scale = canvas->GetComponent<engine::Canvas>()->scaleFactor();
    const float leftStart = centreX(leftRect);
    EXPECT_NEAR(leftStart, 50 * scale, 0.5f);
    EXPECT_NEAR(centreX(rightRect), kScreenWidth - 50 * scale, 0.5f);

    Pellara::Map* map = game->map();
    ASSERT_TRUE(map);
    map->gameObject()->SetActive(true); // as when play starts
    // The player stands away from the map's own coin crates; only the test's crate is near.
    player->transform()->SetPosition({0, 0, -40});
    for (const Pellara::Box* box : map->GetComponentsInChildren<Pellara::Box>())
        ASSERT_FALSE(box->isCoinBox() && glm::distance(box->transform()->position(), player->transform()->position()) <=
                                             Pellara::Map::COIN_DETECT_DISTANCE);
    const engine::Vec3 leftScale = left->localScale();
    world.BeginCreateBatch();
    engine::GameObject* crate = world.CreateGameObject("Crate", map->transform());
    crate->transform()->SetPosition(player->transform()->position() + engine::Vec3(5, 0, 5));
    crate->AddComponent<Pellara::Box>()->boxCoin = true;
    world.EndCreateBatch();
    map->DetectCoins();

    Seconds(2.0);
    EXPECT_NEAR(centreX(rightRect), kScreenWidth - 150.0f, 2.0f) << "moved in from the edge";
    EXPECT_NEAR(right->localScale().x, 1.5f, 0.01f);
    Seconds(1.05);
    EXPECT_NEAR(centreX(rightRect), kScreenWidth - 50.0f, 0.5f);
    EXPECT_EQ(right->localScale(), engine::Vec3(0));
    EXPECT_EQ(centreX(leftRect), leftStart);
    EXPECT_EQ(left->localScale(), leftScale);
}

} // namespace
} // namespace ui_test
