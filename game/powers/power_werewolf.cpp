/*
 * Turns a press into a there-and-back tween of the character's body, and swaps single material
 * slots for skins. Action needs both the tween service and a character for the lunge, yet the
 * sound and the attack animation play without them. SetSkin works purely from the parallel lists
 * set on the component.
 */
#include "game/powers/power_werewolf.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace Pellara {

void PowerWerewolf::Action(bool mode) {
    Power::Action(mode);
    PlayEffectRandomPitch("Firehand");
    auto* tweens = world().Service<engine::TweenSystem>();
    Character* character = PLAYER ? PLAYER->character() : nullptr;
    if (tweens && character) {
        engine::Transform* body = character->transform();
        // Finishing the old tween first matters because the yoyo returns to wherever it began: a
        // lunge started halfway through another would leave the character off its spot.
        tweens->Kill(engine::Ref<engine::Object>(body), true);
        // The lunge follows the character's facing in the world, expressed in its parent's space so that a
        // turned player root still lunges straight ahead.
        engine::Vec3 end = body->forward() * _dashValue;
        // Adding the parent's position and converting the point back cancels its translation. With
        // an unscaled parent whose local z points along world x, a world offset of (10, 0, 0)
        // becomes (0, 0, 10).
        if (engine::Transform* parent = body->parent())
            end = parent->InverseTransformPoint(parent->position() + end);
        tweens->LocalMove(body, end, DASH_DURATION).SetLoops(2, engine::LoopType::Yoyo).SetEase(engine::Ease::OutQuint);
    }
    PlayAttack(4, true);
}

void PowerWerewolf::SetSkin(int index) {
    if (index < 0 || static_cast<size_t>(index) >= skins.size()) return;
    const Skin& skin = skins[static_cast<size_t>(index)];
    for (size_t i = 0; i < skinElements.size() && i < skin.materials.size(); ++i) {
        const SkinElement& element = skinElements[i];
        for (size_t j = 0; j < element.elements.size() && j < element.index.size(); ++j) {
            engine::Renderer* renderer = element.elements[j].Get();
            const int slot = element.index[j];
            if (!renderer || slot < 0) continue;
            // Edits a copy of the whole list so that the renderer's other slots keep their
            // materials.
            std::vector<std::shared_ptr<engine::Material>> list = renderer->sharedMaterials;
            if (static_cast<size_t>(slot) >= list.size()) continue;
            list[static_cast<size_t>(slot)] = skin.materials[i];
            renderer->SetMaterials(list);
        }
    }
}

void PowerWerewolf::Scratch() {
    if (CAM) CAM->CamShakeHeavy();
}

} // namespace Pellara
