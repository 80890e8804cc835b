#pragma once
// MmpManager: the attribution layer. Its providers start when the ads manager reports the ad mediation SDK
// ready (Init), then OnMmpsInit is raised; events are passed to every active provider. Rank -15.
// MmpBaseManager: base of the attribution providers (TenjinManager is the one of this kit).
#include <functional>
#include <string>
#include <vector>

#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class TenjinManager;

class MmpBaseManager : public BaseManager {
public:
    // Starts the provider's SDK.
    virtual void Init() {}
    // One attribution event; dropped while the provider's SDK is not started.
    virtual void SendEvent(const std::string& /*eventName*/) {}
    // Tracking consent given (true) or withdrawn.
    virtual void SetConsent(bool /*consent*/) {}
};

class MmpManager : public BaseManager {
public:
    // The attribution provider; a reference set on the template ({"ref": ...}). Its object may start inactive:
    // Init activates it first.
    engine::Ref<TenjinManager> tenjinManager;

    // Creation step: registers as the hub's mmpManager, then, when the configuration's MmpTenjin is on (the
    // default without a configuration), makes tenjinManager the active provider.
    void Awake() override;

    // Starts every provider, raises OnMmpsInit, then reads as initialised. Called once per run by the ads
    // manager when the ad mediation SDK is initialised; a second call starts and raises again.
    void Init();
    // Passes the attribution event to every active provider (none: the event goes nowhere).
    virtual void SendEvent(const std::string& eventName);
    void SetConsent(bool consent);
    bool IsInit() const { return _isInit; }

    // OnMmpsInit: `handler` runs when Init raises the event (a handler subscribed after Init never runs).
    void SubscribeOnMmpsInit(std::function<void()> handler);

    // The active providers, in initialisation order (destroyed ones read as null and are skipped).
    const std::vector<engine::Ref<MmpBaseManager>>& mmps() const { return _mmps; }

protected:
    std::vector<engine::Ref<MmpBaseManager>> _mmps;
    std::vector<std::function<void()>> _onMmpsInit;
    bool _isInit = false;
};

} // namespace Pellara::Hubwork
