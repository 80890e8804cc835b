#pragma once
// Port of the social SDK: start-up and application activation reports. Main thread only; callbacks run on the
// main thread from the back end's per-frame poll, never inside the call that registered them.
#include <functional>
#include <string_view>

namespace engine {

class SocialSdk {
public:
    virtual ~SocialSdk() = default;
    // True once a start-up has succeeded.
    virtual bool IsInitialized() const = 0;
    // Starts the SDK for the application `appId`. `onInitComplete` runs once when the start-up has ended, whether
    // it succeeded or not (ask IsInitialized). `onVisibilityChanged(isGameShown)` runs each time the SDK's own
    // screens hide the game (false) or give it back (true). Either callback may be empty.
    virtual void Init(std::string_view appId, std::function<void()> onInitComplete,
                      std::function<void(bool isGameShown)> onVisibilityChanged) = 0;
    // Reports that the application was activated (started or brought to the front).
    virtual void ActivateApp() = 0;
};

} // namespace engine
