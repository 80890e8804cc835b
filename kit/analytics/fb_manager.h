#pragma once
// FBManager: starts the social SDK (the World's engine::SocialSdk service) when the configuration names an
// application id, and reports the application's activation once it is initialised. Rank -15.
#include "kit/hub/base_manager.h"

namespace Pellara::Hubwork {

class FBManager : public BaseManager {
public:
    // Creation step: registers as the hub's fbManager; with a non-empty FbAppId starts the SDK (or runs
    // InitCallback at once when it is already initialised); with none logs the configuration warning.
    void Awake() override;

    // The SDK's start-up ended: report an activation when it is initialised, else log the failure.
    void InitCallback();
    // The SDK's screens hid the game (false) or gave it back (true): game time stops or runs again.
    void OnHideGame(bool isGameShown);

    bool isEnable() const { return _isEnable; }

private:
    bool _isEnable = false;
};

} // namespace Pellara::Hubwork
