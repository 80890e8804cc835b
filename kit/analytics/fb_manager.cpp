/*
 * Starts the social SDK from the hub's configuration and turns its callbacks into an activation
 * report and a pause of game time. Awake decides whether the manager is enabled, and both
 * callbacks do nothing until it is.
 */
#include "kit/analytics/fb_manager.h"

#include "engine/core/world.h"
#include "engine/sdk/social_sdk.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

void FBManager::Awake() {
    PLManager* hub = plManager();
    if (hub) hub->SetFBManager(engine::Ref<FBManager>(this));
    const PLConfig* config = hub ? hub->plConfig.get() : nullptr;
    if (!config || config->FbAppId.empty()) {
        world().log().Warning("[Hubwork][CONFIG][Facebook] not init");
        return;
    }
    // Set before the SDK is touched: InitCallback may run directly from this method and returns at
    // once while the flag is false.
    _isEnable = true;
    engine::SocialSdk* sdk = world().Service<engine::SocialSdk>();
    if (!sdk) {
        world().log().Warning("[Hubwork - Facebook] no social SDK; activations are not reported");
        return;
    }
    if (sdk->IsInitialized()) {
        InitCallback();
        return;
    }
    // The SDK may answer after this manager is destroyed, so the callbacks hold a reference and
    // test it first.
    const engine::Ref<FBManager> self(this);
    sdk->Init(
        config->FbAppId, [self] { if (self) self->InitCallback(); },
        [self](bool isGameShown) { if (self) self->OnHideGame(isGameShown); });
}

void FBManager::InitCallback() {
    if (!_isEnable) return;
    engine::SocialSdk* sdk = world().Service<engine::SocialSdk>();
    if (sdk && sdk->IsInitialized())
        sdk->ActivateApp();
    else
        world().log().Info("Failed to Initialize the Facebook SDK");
}

void FBManager::OnHideGame(bool isGameShown) {
    if (!_isEnable) return;
    world().time().SetTimeScale(isGameShown ? 1.0f : 0.0f);
}

} // namespace Pellara::Hubwork
