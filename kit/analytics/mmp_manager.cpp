/*
 * Collects the active attribution providers at creation and later starts them, then announces that
 * they are ready. Events and consent changes are fanned out to the same provider list, so with an
 * empty list they have no effect.
 */
#include "kit/analytics/mmp_manager.h"

#include "engine/core/world.h"
#include "kit/analytics/tenjin_manager.h"
#include "kit/hub/pl_config.h"
#include "kit/hub/pl_manager.h"

namespace Pellara::Hubwork {

void MmpManager::Awake() {
    PLManager* hub = plManager();
    if (hub) hub->SetMmpManager(engine::Ref<MmpManager>(this));
    // True without a hub or without a configuration; only a configuration with MmpTenjin off
    // disables the provider.
    const bool tenjinOn = !(hub && hub->plConfig) || hub->plConfig->MmpTenjin;
    if (!tenjinOn) return;
    if (tenjinManager)
        _mmps.emplace_back(tenjinManager.Get());
    else
        world().log().Warning("[Hubwork][CONFIG][Tenjin] MmpTenjin is on but the attribution manager has no "
                              "tenjinManager; attribution events go nowhere");
}

void MmpManager::Init() {
    for (const engine::Ref<MmpBaseManager>& mmp : _mmps) {
        if (!mmp) continue;
        mmp->gameObject()->SetActive(true);
        if (mmp) mmp->Init(); // activation runs the provider's creation step, which could destroy it
    }
    // Handlers may subscribe again while running; they wait for a later Init.
    const std::vector<std::function<void()>> handlers = _onMmpsInit;
    for (const auto& handler : handlers)
        if (handler) handler();
    // Set last, so handlers running above still read IsInit() as false. The handler list is kept,
    // which is why a second Init calls them again.
    _isInit = true;
}

void MmpManager::SendEvent(const std::string& eventName) {
    // References to destroyed providers stay in the list and are skipped here, not removed.
    for (const engine::Ref<MmpBaseManager>& mmp : _mmps)
        if (mmp) mmp->SendEvent(eventName);
}

void MmpManager::SetConsent(bool consent) {
    for (const engine::Ref<MmpBaseManager>& mmp : _mmps)
        if (mmp) mmp->SetConsent(consent);
}

void MmpManager::SubscribeOnMmpsInit(std::function<void()> handler) { _onMmpsInit.push_back(std::move(handler)); }

} // namespace Pellara::Hubwork
