/*
 * Shows progress towards the next hand as a gauge and moves on to the following hand when it is
 * full. Display works out the fill from the unlock levels of two lab capsules and gives it to
 * UnlockHand, which animates from the stored value to the new one. Next is scaled to zero
 * meanwhile and grows back when the fill ends. The hand index and fill live in the data manager,
 * so they carry over between displays.
 */
#include "game/ui/menu_unlock.h"

#include <string>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/ui/capsule.h"
#include "game/ui/menu_lab.h"
#include "game/ui/set_shown.h"

namespace Pellara {

void MenuUnlock::Display() {
    AMenu::Display();
    if (!DATAMANAGER) return;
    // Handles a full gauge left in the data, so that the new one does not start from it.
    if (DATAMANAGER->GetHandUnlock() >= 1) DATAMANAGER->ResetHandUnlock();
    const int h = DATAMANAGER->GetHandIndex();
    MenuLab* lab = GAME ? GAME->menuLab.Get() : nullptr;
    const Capsule* prevCapsule = lab ? lab->GetCapsule(h + PREV_CAPSULE_OFFSET) : nullptr;
    const Capsule* curCapsule = lab ? lab->GetCapsule(h + CUR_CAPSULE_OFFSET) : nullptr;
    // The strict increase also keeps the division by cur - prev below away from zero.
    if (!prevCapsule || !curCapsule || curCapsule->unlockLevel <= prevCapsule->unlockLevel) {
        world().log().Error("MenuUnlock: no pair of lab capsules with increasing unlock levels at positions " +
                            std::to_string(h + PREV_CAPSULE_OFFSET) + " and " + std::to_string(h + CUR_CAPSULE_OFFSET));
        // UnlockHand is skipped on this path, so Next is brought to full size here; otherwise the
        // player could be left without a way on.
        if (bNext) bNext->transform()->SetLocalScale(engine::Vec3(1));
        return;
    }
    const int prev = prevCapsule->unlockLevel;
    const int cur = curCapsule->unlockLevel;
    const int level = DATAMANAGER->GetLevel();
    world().log().Info("Level " + std::to_string(level - 1) + " prevHandLevel: " + std::to_string(prev) +
                       " currentHandLevel: " + std::to_string(cur));
    // The stored level is one past the level just won, hence the extra - 1. With prev 2 and cur 6
    // each win adds a quarter: level 5 gives 0.5 and level 7 gives 1.
    const float value = ((100.0f / static_cast<float>(cur - prev)) * static_cast<float>(level - prev - 1)) / 100.0f;
    UnlockHand(value);
}

void MenuUnlock::UnlockHand(float value) {
    HideNextBt();
    const int h = DATAMANAGER ? DATAMANAGER->GetHandIndex() : 0;
    if (iFill && RESOURCESMANAGER && h >= 0 && h < static_cast<int>(RESOURCESMANAGER->icones.size()))
        iFill->sprite = RESOURCESMANAGER->icones[static_cast<size_t>(h)];
    // The gauge takes the old stored fill before the new one is written, otherwise there would be
    // no distance to animate.
    if (iFill && DATAMANAGER) iFill->SetFillAmount(DATAMANAGER->GetHandUnlock());
    if (DATAMANAGER) DATAMANAGER->SetHandUnlock(value);
    engine::Ref<MenuUnlock> self(this);
    auto filled = [self] {
        if (!self) return;
        if (self->bNext) self->ScaleUp(self->bNext->transform(), 1);
        // The index advances only after the animation, and only for a full gauge, so the icon of
        // the hand being earned stays until then.
        if (self->iFill && self->iFill->fillAmount() == 1.0f && DATAMANAGER) {
            DATAMANAGER->ResetHandUnlock();
            DATAMANAGER->SetHandIndex(DATAMANAGER->GetHandIndex() + 1);
        }
    };
    engine::Tween fill = engine::FillAmount(iFill.Get(), DATAMANAGER ? DATAMANAGER->GetHandUnlock() : value, FILL_SECONDS);
    // Without a gauge (or a tween engine) the screen still offers Next.
    if (fill.IsActive()) fill.OnComplete(filled);
    else filled();
}

void MenuUnlock::ScaleUp(engine::Transform* target, float scale) {
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!target) return;
    // HideNextBt left the button at scale 0, so without tweens the final size is set directly.
    if (!tweens) {
        target->SetLocalScale(engine::Vec3(scale));
        return;
    }
    engine::Sequence seq = tweens->CreateSequence();
    seq.SetTarget(target->gameObject());
    seq.Append(tweens->Scale(target, scale, 0.15f).SetEase(engine::Ease::Linear))
        .Append(tweens->PunchScale(target, engine::Vec3(0.25f), 0.15f, 1, 1));
}

void MenuUnlock::HideNextBt() {
    if (bNext) bNext->transform()->SetLocalScale(engine::Vec3(0));
}

void MenuUnlock::Start() {
    engine::Ref<MenuUnlock> self(this);
    if (bNext) bNext->onClick.AddListener([self] {
        if (self) self->GoHomeAfterInterstitial();
    });
}

void MenuUnlock::Update() {
    if (!tFill || !iFill || IsInterstitialOrRewardedVisible()) return;
    // The cast cuts off decimals, so 0.999 still reads 99% and 100% appears only at a full gauge.
    tFill->SetText(std::to_string(static_cast<int>(iFill->fillAmount() * 100.0f)) + "%");
}

} // namespace Pellara
