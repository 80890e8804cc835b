/*
 * Combines progress from DATAMANAGER with per-ID flags in the store to show a capsule as locked,
 * paid or free. The level lock is recomputed on each enable, while the paid flag is read once in
 * Start and cleared by Chosen.
 */
#include "game/ui/capsule.h"

#include <string>

#include "engine/anim/animator.h"
#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/text.h"
#include "game/core/data_manager.h"
#include "game/core/resources_manager.h"
#include "game/ui/set_shown.h"
#include "shared/store/a_data_manager.h"

namespace Pellara {

void Capsule::Awake() {
    if (ADataManager::GetBool(SKIN_KEY + std::to_string(ID))) SetSkinColor();
}

void Capsule::OnEnable() {
    const int level = DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL;
    // Level 1 means no completed levels, so an unlockLevel of 3 opens at level 4: 4 - 1 < 3 is
    // false.
    _isLocked = level - 1 < unlockLevel;
    SetShown(tLock.Get(), _isLocked);
    if (iSymbol)
        if (auto material = iSymbol->material()) material->color = _isLocked ? COLOR_ALPHA : COLOR_NORMAL;
}

void Capsule::Start() {
    _animator = GetComponentInChildren<engine::Animator>(true);
    ShowPattern(tLock.Get(), {std::to_string(unlockLevel)});
    const std::string key = LOCKED_KEY + std::to_string(ID);
    // Seeds the store only once; after that the stored value wins over the scene's, which keeps a
    // bought capsule free.
    if (!ADataManager::HasKey(key)) ADataManager::SetBool(key, isReward);
    isReward = ADataManager::GetBool(key);
    SetShown(iAd.Get(), isReward);
}

void Capsule::Chosen() {
    ADataManager::SetBool(LOCKED_KEY + std::to_string(ID), false);
    isReward = false;
    if (_animator) _animator->SetTrigger("Chosen");
}

void Capsule::SetSkinColor() {
    if (hole && RESOURCESMANAGER && RESOURCESMANAGER->capsuleSkinMaterial)
        hole->SetSharedMaterial(RESOURCESMANAGER->capsuleSkinMaterial);
}

} // namespace Pellara
