#include "game/ui/menu_services.h"

#include "engine/core/world.h"
#include "game/core/game.h"
#include "kit/ads/ads_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/sound_manager.h"

// The kit's settings manager joins the build later; until then the screens run without it.
#if __has_include("kit/services/setting_manager.h")
#include "kit/services/setting_manager.h"
#define PELLARA_WITH_SETTINGS 1
#endif

namespace Pellara {

// The ads manager runs each continuation exactly once: after the ad, at once without one, or on a failed display.
void InterstitialOpportunity(std::function<void()> action) {
    if (Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get(); hub && hub->adsManager()) {
        hub->adsManager()->ShowInterstitial(std::move(action), -1, false);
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
    const float pitch = world.random().Range(pitchMin, pitchMax);
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    if (hub && hub->soundManager()) hub->soundManager()->PlayEffect(name, 1.0f, pitch, "", 0.03f);
}

void ShowSettings() {
#if PELLARA_WITH_SETTINGS
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    if (hub && hub->settingManager()) hub->settingManager()->Show();
#endif
}

void SetShown(const engine::Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace Pellara
