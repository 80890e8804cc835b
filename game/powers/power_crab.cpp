/*
 * Stretches the claw by tweening one transform's y scale and brings it back on contact or at full
 * length. Action starts the growth and a separate sound routine; OnTriggerEnter and the tween's
 * completion both end in ComeBack, which relies on the scale saved by Start.
 */
#include "game/powers/power_crab.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"

namespace Pellara {

void PowerCancer::Start() {
    if (scalerArm) _baseScale = scalerArm->localScale();
}

void PowerCancer::Action(bool mode) {
    Power::Action(mode);
    PlayAttack(3, false);
    StartRoutine(ClawSounds());
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!scalerArm || !tweens) return;
    const engine::Vec3 current = scalerArm->localScale();
    // With _timeAction 3, y grows to 9 in 2.75 s; the 0.25 s return then ends as the button comes
    // back.
    tweens->Scale(scalerArm.Get(), engine::Vec3(current.x, _timeAction * 3, current.z), _timeAction - COME_BACK_DURATION)
        .OnComplete([this] { ComeBack(); });
}

engine::Routine PowerCancer::ClawSounds() {
    for (int i = 0; i < CLAW_SOUNDS; ++i) {
        PlayEffectRandomPitch("CrabClaw");
        co_await engine::WaitSeconds(CLAW_SOUND_INTERVAL);
    }
}

void PowerCancer::OnTriggerEnter(engine::Collider* other) {
    if (other && other->gameObject()->tag() == "Enemy") ComeBack();
}

void PowerCancer::ComeBack() {
    auto* tweens = world().Service<engine::TweenSystem>();
    // The growth must stop first, since both tweens write the same scale.
    if (tweens && scalerArm) tweens->Kill(engine::Ref<engine::Object>(scalerArm.Get()), false);
    if (_animator) _animator->SetBool("InstantReset", true);
    if (tweens && scalerArm) tweens->Scale(scalerArm.Get(), _baseScale, COME_BACK_DURATION);
}

void PowerCancer::SetSkin(int index) {
    // The longer list sets the count, so unequal lengths are handled; an index other than 0 or 1
    // disables both sets.
    const size_t n = std::max(hands.size(), skins.size());
    for (size_t i = 0; i < n; ++i) {
        if (i < hands.size() && hands[i]) hands[i]->SetEnabled(index == 0);
        if (i < skins.size() && skins[i]) skins[i]->SetEnabled(index == 1);
    }
}

} // namespace Pellara
