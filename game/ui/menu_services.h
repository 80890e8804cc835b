#pragma once
// What the screens need of the service kit, in one place: full-screen ads (through the hub's ads manager), the
// screens' sounds and the settings window. Each call copes with a missing hub or a missing manager, so a screen
// works in a scene without the kit.
#include <functional>
#include <string>

namespace engine {
class Component;
class GameObject;
class World;
} // namespace engine

namespace Pellara {

// Offers an interstitial (delay -1, ignoreDelay false), then runs `action` exactly once, however the ad side
// behaves; with no ads at all, at once.
void InterstitialOpportunity(std::function<void()> action);
// The way back to Home of every screen: an interstitial opportunity, then the state Home.
void GoHomeAfterInterstitial();
// Shows a rewarded ad; without ads `callback` receives false at once. It runs at most once.
void RewardedOpportunity(std::function<void(bool)> callback);
// True while an interstitial or a rewarded ad is on screen.
bool IsAdOnScreen();

// A screen sound effect: volume 1, a pitch drawn uniformly from [pitchMin, pitchMax], key "", delta 0.03.
void PlayMenuSound(engine::World& world, const std::string& name, float pitchMin = 0.8f, float pitchMax = 1.2f);

// Opens the kit's settings window; nothing when the kit has none.
void ShowSettings();

// Activates or deactivates the object of `component` / `object`; nothing for null.
void SetShown(const engine::Component* component, bool shown);
void SetShown(engine::GameObject* object, bool shown);

} // namespace Pellara
