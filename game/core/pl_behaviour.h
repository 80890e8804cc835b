#pragma once
// PLBehaviour: base of every game component. It gives them the scene's six shared references (state machine,
// progress, map resources, service hub, player, camera), found once by scanning the scene's root objects, and a
// few small services: a delayed callback, screen-scale factors and the on-screen keyboard.
//
// It is also the game's one door to the service kit: sound, music, haptics, ads, the settings window and the
// translations are reached through the protected calls below and no other way. Each call copes with a missing
// hub or a missing manager (a scene without the kit plays silently and without ads), so no caller checks.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/input/screen_keyboard.h"

namespace engine {
class Text;
class TypeRegistry;
} // namespace engine
namespace Pellara::Hubwork {
class PLManager;
class PLRatePopup;
}

namespace Pellara {

class Game;
class DataManager;
class ResourcesManager;
class Player;
class Cam;

class PLBehaviour : public engine::Behaviour {
public:
    // Class-wide references, written only by the wiring scan. A destroyed target reads as absent.
    static engine::Ref<Game> GAME;
    static engine::Ref<DataManager> DATAMANAGER;
    static engine::Ref<ResourcesManager> RESOURCESMANAGER;
    static engine::Ref<Hubwork::PLManager> PLMANAGER;
    static engine::Ref<Player> PLAYER;
    static engine::Ref<Cam> CAM;

    Game* game() const;
    DataManager* dataManager() const;
    ResourcesManager* resourcesManager() const;
    Hubwork::PLManager* plManager() const;
    Player* player() const;
    Cam* cam() const;

    bool isQuitting = false;

    // Creation hook: the wiring scan. Subclasses that override it call PLBehaviour::Awake() first.
    void Awake() override;
    void OnApplicationQuit() override;
    void OnDestroy() override;
    virtual void OnDestroyNotQuitting() {}

    // True when GAME, DATAMANAGER, RESOURCESMANAGER, PLAYER and CAM are all present.
    static bool IsInit();

    // Calls `lambda` once after `delay` seconds of game time (real time when `unscaleTIme`), at the earliest on
    // the next frame; never when this component's object is deactivated or destroyed first. `lambda` must not
    // be empty.
    void InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme = false);
    engine::Routine _InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme);

    // Screen width / 1248 and height / 2688 (the portrait reference resolution).
    float ScreenScaleW() const;
    float ScreenScaleH() const;
    // Pixels of the screen's shorter side: the width of a phone held upright.
    float ScreenShortSide() const;

    // Opens the system keyboard and calls `action` with its text when the player confirms it.
    void OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                      engine::KeyboardType keyboardType = engine::KeyboardType::Default, bool autocorrection = true,
                      bool multiline = false, bool secure = false, bool alert = false,
                      const std::string& textPlaceholder = "", int characterLimit = 0);

protected:
    // Sound effects, as the kit's sound manager plays them: volume, pitch, pool key and re-trigger delta (seconds).
    void PlayEffect(const std::string& soundName, float volume = 1, const std::string& key = "",
                    float delta = 0.03f) const;
    void PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key = "",
                    float delta = 0.03f) const;
    // A sound effect at volume 1 with a pitch drawn uniformly from [minPitch, maxPitch]. The pitch is drawn even
    // without a sound manager, so runs with and without sound draw the same random numbers.
    void PlayEffectRandomPitch(const std::string& soundName, float minPitch = 0.8f, float maxPitch = 1.2f) const;
    // The music loop; volume before the player's stored music volume.
    void PlayMusic(const std::string& musicName, float volume = 0.5f) const;
    // A haptic impact whose preset follows `impact` in [0, 1] (light, medium, heavy), throttled per `key` for
    // `delta` seconds of game time.
    void SmartImpact(float impact, float delta = 0.03f, const std::string& key = "") const;

    // Offers an interstitial and runs `action` exactly once: after the ad, or at once when none is shown (no kit
    // either). True when an ad is on its way.
    bool ShowInterstitial(std::function<void()> action, float delay = -1, bool ignoreDelay = false) const;
    // Shows a rewarded ad; `action` runs at most once and receives true when the reward was earned, false at once
    // without ads.
    bool ShowRewarded(std::function<void(bool)> action) const;
    // True while an interstitial or a rewarded ad is on screen.
    bool IsInterstitialOrRewardedVisible() const;

    // Tells the kit a level started (its number) / ended (won or lost), for its analytics and attribution.
    void ReportGameStarted(int level) const;
    void ReportGameFinished(bool levelComplete) const;

    // Opens the kit's settings window.
    void ShowSettings() const;
    // Asks the kit's rating popup (a screen's own, placed by the screens template) to show; the popup decides
    // whether it may. `action` then gets each answer: true for a submitted rating, false for a close without one.
    // Nothing for a null popup.
    void ShowRatePopup(Hubwork::PLRatePopup* popup) const;
    void OnRatePopupAnswer(Hubwork::PLRatePopup* popup, std::function<void(bool)> action) const;
    // The translation of `key` with {0}, {1}... replaced by `args`, in the kit's current language (the key itself
    // without the kit).
    std::string Translate(const std::string& key, const std::vector<std::string>& args = {}) const;
    // Shows `key` translated on `label` and follows later language changes when the label carries a translation
    // element; otherwise writes the current translation once. Nothing for a null label.
    void ShowTranslation(engine::Text* label, const std::string& key) const;
    // Shows the translated pattern of `label` (its authored text, "Level {0}") with {0}, {1}... replaced by
    // `args`; the label follows every later language change. The pattern is the key of the label's translation
    // element (one is added to a label that has none). Nothing for a null label.
    void ShowPattern(engine::Text* label, std::vector<std::string> args) const;

    std::shared_ptr<engine::ScreenKeyboard> _keyboard;
    std::function<void(const std::string&)> _keyboardAction;

private:
    engine::Routine WaitKeyboardDone();
    void Wire();
};

// AMenu: a screen, shown and hidden per game state.
class AMenu : public PLBehaviour {
public:
    // Activates / deactivates the screen's own object.
    virtual void Display();
    virtual void Hide();

protected:
    // The way back to Home of every screen: an interstitial opportunity, then the state Home.
    void GoHomeAfterInterstitial() const;
};

// A marker component with no behaviour of its own.
class Shortcut : public PLBehaviour {};

void RegisterGameCoreTypes(engine::TypeRegistry& registry);

} // namespace Pellara
