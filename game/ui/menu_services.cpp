/*
 * Gives the screens one way into the service kit for ads, sound, settings and translated text,
 * plus the helpers that show and hide objects. The functions look the hub up through PLBehaviour
 * at each call and have an answer for its absence: an interstitial continues at once, a rewarded
 * ad reports no reward, and sound and settings do nothing. Callers can therefore put their next
 * step in the callback without asking whether ads exist.
 */
#include "game/ui/menu_services.h"

#include "engine/core/world.h"
#include "engine/ui/text.h"
#include "game/core/game.h"
#include "kit/ads/ads_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_element.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/setting_manager.h"
#include "kit/services/sound_manager.h"

namespace Pellara {

// The ads manager runs each continuation exactly once: after the ad, at once without one, or on a failed display.
void InterstitialOpportunity(std::function<void()> action) {
    if (Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get(); hub && hub->adsManager()) {
        hub->adsManager()->ShowInterstitial(std::move(action), -1, false);
        // The return matters: the action has been moved away and must not also run below.
        return;
    }
    if (action) action();
}

void GoHomeAfterInterstitial() {
    InterstitialOpportunity([] {
        if (PLBehaviour::GAME) PLBehaviour::GAME->SetState(States::Home);
    });
}

void RewardedOpportunity(std::function<void(bool)> callback) {
    if (Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get(); hub && hub->adsManager()) {
        hub->adsManager()->ShowRewarded(std::move(callback));
        return;
    }
    if (callback) callback(false);
}

bool IsAdOnScreen() {
    if (Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get(); hub && hub->adsManager())
        return hub->adsManager()->IsInterstitialOrRewardedVisible();
    return false;
}

void PlayMenuSound(engine::World& world, const std::string& name, float pitchMin, float pitchMax) {
    // Drawn before the manager is checked, so the world's random sequence advances equally with
    // and without sound.
    const float pitch = world.random().Range(pitchMin, pitchMax);
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    if (hub && hub->soundManager()) hub->soundManager()->PlayEffect(name, 1.0f, pitch, "", 0.03f);
}

void ShowSettings() {
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    if (hub && hub->settingManager()) hub->settingManager()->Show();
}

void ShowPattern(engine::Text* label, std::vector<std::string> args) {
    if (!label) return;
    auto* element = label->GetComponent<Hubwork::I18nElement>();
    // The element is added on first use and found again later, so repeated calls only replace its
    // arguments.
    if (!element) element = label->gameObject()->AddComponent<Hubwork::I18nElement>();
    element->SetArguments(std::move(args));
}

std::string Translate(const std::string& key, const std::vector<std::string>& args) {
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    Hubwork::I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
    // Without a translation manager the key itself serves as the pattern.
    return Hubwork::I18nElement::Format(i18n ? i18n->GetString(key) : key, args);
}

void SetShown(const engine::Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace Pellara
