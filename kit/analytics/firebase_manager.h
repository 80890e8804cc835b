#pragma once
// FirebaseManager: checks at start that the analytics SDK (the World's engine::AnalyticsSdk service) can run and
// then switches its data collection on. Not referenced by the hub. Rank -15.
#include <functional>
#include <vector>

#include "engine/sdk/analytics_sdk.h"
#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class FirebaseManager : public BaseManager {
public:
    // 0 (no enumerator) until the dependency check has answered.
    enum class InitState { NotInit = 1, InitSuccessful = 2, InitFailed = 3 };

    // Start step: asks the SDK to check its dependencies; the answer (main thread) sets the state and raises
    // OnInitTried once. Without an analytics SDK service, logs once and the state stays 0.
    void Start() override;

    bool IsInitialized() const { return _initState == InitState::InitSuccessful; }
    InitState GetCurrentState() const { return _initState; }

    // Before the answer: `action` is subscribed to OnInitTried. After it: runs `action` at once with the state
    // when `executeIfAlreadyInit` is true (and `action` is given), otherwise does nothing.
    void OnInitHandling(std::function<void(InitState)> action, bool executeIfAlreadyInit = true);
    // OnInitTried: `handler` runs once, when the check answers.
    void SubscribeOnInitTried(std::function<void(InitState)> handler);

private:
    void OnDependencyStatus(engine::AnalyticsDependencyStatus status);

    InitState _initState{};
    std::vector<std::function<void(InitState)>> _onInitTried;
};

} // namespace Pellara::Hubwork
