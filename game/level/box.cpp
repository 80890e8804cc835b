/*
 * Decides at wake-up whether a crate holds coins, then turns contacts into damage until it breaks.
 * Contact() works from the tag alone, and both its instant and its gradual path end in Destroy(),
 * where the _broken flag guards the payout.
 */
#include "game/level/box.h"

#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/render/renderer.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/player/player.h"

namespace Pellara {

void Box::Awake() {
    // One draw per crate, coin crate or not, so the sequence of draws does not depend on the data.
    const bool drawnCoin = world().random().Range(0, 2) == 1;
    _isCoinBox = drawnCoin || boxCoin;
    if (!renderer) renderer = GetComponentInChildren<engine::Renderer>();
    const std::shared_ptr<engine::Material>& look = _isCoinBox ? coinBoxMat : normalBoxMat;
    if (renderer && look) renderer->SetSharedMaterial(look);
}

void Box::OnTriggerEnter(engine::Collider* other) {
    if (other) Contact(other->tag());
}

void Box::Contact(const std::string& tag) {
    if (tag == "Destroyer" || tag == "Bump" || tag == "Block" || tag == "Ice" || tag == "Fire") {
        Destroy();
    } else if (tag == "Slower" || tag == "SpecialEffect") {
        // _hp starts at 2: the first such contact leaves 1, the second reaches 0 and breaks the
        // crate.
        if (--_hp <= 0) Destroy();
    }
}

void Box::Destroy() {
    // Two attacks can enter in the same physics step; the crate pays once.
    if (_broken) return;
    _broken = true;
    PlayEffectRandomPitch("CrateBreak");
    Spawn(RESOURCESMANAGER ? RESOURCESMANAGER->GetTemplate("FxPuff") : nullptr);
    // Payout, sounds and burst all need `elementToCreate`; without it a coin crate breaks like a
    // plain one.
    if (_isCoinBox && elementToCreate) {
        PlayEffectRandomPitch("Coins");
        PlayEffectRandomPitch("Cash1");
        Spawn(elementToCreate);
        // The integer Range() leaves out its upper bound, hence the + 1: Range(15, 50) draws 15 to
        // 49.
        const int coins = world().random().Range(MIN_COINS, MAX_COINS + 1);
        if (PLAYER) PLAYER->SetMoney(PLAYER->money() + coins);
    }
    world().Destroy(gameObject());
}

void Box::Spawn(const std::shared_ptr<engine::Prefab>& prefab) {
    if (!prefab) return;
    engine::InstantiateOptions opt;
    // Parented to the trash holder rather than the crate, so the effect is not destroyed along
    // with it.
    opt.parent = GAME ? GAME->trash() : nullptr;
    opt.hasPose = true;
    opt.position = transform()->position();
    opt.rotation = transform()->rotation();
    engine::Instantiate(world(), *prefab, opt);
}

} // namespace Pellara
