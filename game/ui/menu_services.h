#pragma once
// What the screens need of the service kit, in one place: full-screen ads (through the hub's ads manager), the
// screens' sounds, the settings window and translated texts. Each call copes with a missing hub or a missing
// manager, so a screen works in a scene without the kit.
#include <functional>
#include <string>
#include <vector>

namespace engine {
class Component;
class GameObject;
class Text;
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

// Shows the translated pattern of `label` (its authored text, "Level {0}") with {0}, {1}... replaced by `args`;
// the label follows every later language change. The pattern is the key of the label's translation element
// (one is added to a label that has none). Nothing for a null label.
void ShowPattern(engine::Text* label, std::vector<std::string> args);
// The translation of `key` with {0}, {1}... replaced by `args`, in the kit's current language (the key itself
// without the kit).
std::string Translate(const std::string& key, const std::vector<std::string>& args = {});

// Activates or deactivates the object of `component` / `object`; nothing for null.
void SetShown(const engine::Component* component, bool shown);
void SetShown(engine::GameObject* object, bool shown);

} // namespace Pellara
