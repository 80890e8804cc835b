#pragma once
// SimulatedAdView: draws what the simulated ad mediation SDK has on screen, with the engine's UI, on top of
// every other canvas: a full-screen ad (marked as a simulated ad, the network's name, a countdown, the close
// button once the ad may close; a rewarded ad says when the reward is earned and that closing earlier forfeits
// it), the banner at the bottom centre, and the mediation debugger. It only exists where the World has a
// UiSystem, and draws only when the UI draws. Tapping the ad or the banner counts as a click.
#include <string>

#include "engine/core/object.h"

namespace engine {

class Button;
class GameObject;
class Image;
class Text;
class World;
class SimulatedAdMediationSdk;

class SimulatedAdView {
public:
    // Canvas order of the overlay: above the game's and the kit's canvases.
    static constexpr int kSortOrder = 30000;

    SimulatedAdView(World& world, SimulatedAdMediationSdk& sdk);
    ~SimulatedAdView();
    SimulatedAdView(const SimulatedAdView&) = delete;
    SimulatedAdView& operator=(const SimulatedAdView&) = delete;

    // Brings the overlay up to date with the SDK (once per frame, after its poll).
    void Refresh();

    // The close button of the full-screen ad (shown once the ad may close) and of the debugger.
    Button* closeButton() const;
    Button* debuggerCloseButton() const;

private:
    void Build();
    void RefreshFullScreen();
    void RefreshBanner();
    void RefreshDebugger();

    World& world_;
    SimulatedAdMediationSdk& sdk_;
    Ref<GameObject> root_;
    Ref<GameObject> fullScreen_;
    Ref<Text> network_;
    Ref<Text> format_;
    Ref<Text> countdown_;
    Ref<Button> close_;
    Ref<GameObject> banner_;
    Ref<Text> bannerText_;
    std::string bannerNetwork_; // the network bannerText_ shows
    Ref<GameObject> debugger_;
    Ref<Text> debuggerText_;
    Ref<Button> debuggerClose_;
};

} // namespace engine
