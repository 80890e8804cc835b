/*
 * Runs the analytics SDK's dependency check and records its outcome. Subscribers that come before
 * the answer are queued and called when it arrives; later ones can be served at once from the
 * stored state.
 */
#include "kit/analytics/firebase_manager.h"

#include "engine/core/world.h"

namespace Pellara::Hubwork {

void FirebaseManager::Start() {
    engine::AnalyticsSdk* sdk = world().Service<engine::AnalyticsSdk>();
    if (!sdk) {
        world().log().Warning("[Hubwork-Firebase] no analytics SDK; its events are not sent");
        return;
    }
    sdk->CheckAndFixDependencies([self = engine::Ref<FirebaseManager>(this)](engine::AnalyticsDependencyStatus s) {
        if (self) self->OnDependencyStatus(s);
    });
}

void FirebaseManager::OnDependencyStatus(engine::AnalyticsDependencyStatus s) {
    engine::AnalyticsSdk* sdk = world().Service<engine::AnalyticsSdk>();
    // An Available answer still counts as failed when the service has gone in the meantime.
    if (s == engine::AnalyticsDependencyStatus::Available && sdk) {
        sdk->SetAnalyticsCollectionEnabled(true);
        _initState = InitState::InitSuccessful;
    } else {
        world().log().Error(std::string("[Hubwork-Firebase] Could not resolve all Firebase dependencies: ") +
                            engine::AnalyticsDependencyStatusName(s));
        _initState = InitState::InitFailed;
    }
    // The state is final and the list emptied before any handler runs, so a handler may subscribe
    // again without disturbing this loop.
    const std::vector<std::function<void(InitState)>> handlers = std::move(_onInitTried);
    _onInitTried.clear();
    for (const auto& handler : handlers)
        if (handler) handler(_initState);
}

void FirebaseManager::OnInitHandling(std::function<void(InitState)> action, bool executeIfAlreadyInit) {
    // The empty state is 0, below the first enumerator NotInit = 1, so comparing with NotInit
    // would not detect a pending check.
    if (_initState == InitState{}) {
        _onInitTried.push_back(std::move(action));
        return;
    }
    if (executeIfAlreadyInit && action) action(_initState);
}

void FirebaseManager::SubscribeOnInitTried(std::function<void(InitState)> handler) {
    _onInitTried.push_back(std::move(handler));
}

} // namespace Pellara::Hubwork
