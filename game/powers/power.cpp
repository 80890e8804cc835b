#include "game/powers/power.h"

#include <nlohmann/json.hpp>

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "game/core/game.h"
#include "game/powers/power_kraken.h"
#include "game/powers/power_werewolf.h"
#include "game/powers/power_yeti.h"
#include "game/ui/menu_game.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/sound_manager.h"

namespace Pellara {

void ReadValue(const nlohmann::json& j, Skin& out, engine::LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.FieldError(j, "a skin {\"materials\": [{\"asset\": ...}, ...]}");
        return;
    }
    if (auto it = j.find("materials"); it != j.end()) engine::ReadValue(*it, out.materials, ctx);
}

void ReadValue(const nlohmann::json& j, SkinElement& out, engine::LoadContext& ctx) {
    if (!j.is_object()) {
        ctx.FieldError(j, "a skin element {\"elements\": [{\"ref\": ...}, ...], \"index\": [0, ...]}");
        return;
    }
    if (auto it = j.find("elements"); it != j.end()) engine::ReadValue(*it, out.elements, ctx);
    if (auto it = j.find("index"); it != j.end()) engine::ReadValue(*it, out.index, ctx);
}

void Power::SetSkin(int) {}

void Power::Action(bool mode) {
    if (GAME && GAME->menuGame) GAME->menuGame->LockAction(mode);
    InvokeCallback(_timeAction, [this, mode] { UnlockActionButtons(mode); });
}

void Power::Init(engine::Animator* animator) {
    _animator = animator;
    // The clips raise their events on the arm's animated object; the relay there reaches the shown power.
    if (animator && !animator->gameObject()->GetComponent<AnimationEvent>())
        animator->gameObject()->AddComponent<AnimationEvent>();
}

void Power::ChangeSkin() {
    _isSkinActive = !_isSkinActive;
    SetSkin(_isSkinActive ? 1 : 0);
}

void Power::UnlockActionButtons(bool mode) {
    if (GAME && GAME->menuGame) GAME->menuGame->UnlockAction(mode);
}

void Power::PlayAttack(float mutationIndex, bool instantReset) {
    if (!_animator) return;
    _animator->SetFloat("MutationIndex", mutationIndex);
    _animator->SetBool("InstantReset", instantReset);
    _animator->SetTrigger("Attack");
}

void Power::PlaySound(const std::string& name, float minPitch, float maxPitch) {
    // Drawn even without a sound manager, so runs with and without sound draw alike.
    const float pitch = world().random().Range(minPitch, maxPitch);
    if (PLMANAGER && PLMANAGER->soundManager()) PLMANAGER->soundManager()->PlayEffect(name, 1.0f, pitch, "", 0.03f);
}

namespace {
ArmPower* ShownPower(const engine::GameObject* armObject) {
    const Arm* arm = armObject->GetComponent<Arm>();
    return arm ? arm->power() : nullptr;
}
} // namespace

void AnimationEvent::Scratch() {
    ArmPower* power = ShownPower(gameObject());
    if (auto* kraken = dynamic_cast<PowerKraken*>(power)) kraken->Scratch();
    else if (auto* werewolf = dynamic_cast<PowerWerewolf*>(power)) werewolf->Scratch();
}

void AnimationEvent::Ice() {
    if (auto* yeti = dynamic_cast<PowerYeti*>(ShownPower(gameObject()))) yeti->Ice();
}

} // namespace Pellara
