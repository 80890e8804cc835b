#include "game/ui/menu_services.h"

#include <memory>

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

namespace {

// The screens rely on their continuation running once; this holds whatever the ad side does.
std::function<void()> Once(std::function<void()> action) {
    auto done = std::make_shared<bool>(false);
    return [done, action = std::move(action)] {
        if (*done) return;
        *done = true;
        action();
    };
}

std::function<void(bool)> Once(std::function<void(bool)> callback) {
    auto done = std::make_shared<bool>(false);
    return [done, callback = std::move(callback)](bool ok) {
        if (*done) return;
        *done = true;
        callback(ok);
    };
}

} // namespace

void InterstitialOpportunity(engine::World& world, std::function<void()> action) {
    std::function<void()> once = Once(std::move(action));
    if (MenuAds* ads = world.Service<MenuAds>()) {
        ads->ShowInterstitial(once);
        return;
    }
    if (Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get(); hub && hub->adsManager()) {
        hub->adsManager()->ShowInterstitial(once, -1, false);
        return;
    }
    once();
}

void GoHomeAfterInterstitial(engine::World& world) {
    InterstitialOpportunity(world, [] {
        if (PLBehaviour::GAME) PLBehaviour::GAME->SetState(States::Home);
    });
}

void RewardedOpportunity(engine::World& world, std::function<void(bool)> callback) {
    std::function<void(bool)> once = Once(std::move(callback));
    if (MenuAds* ads = world.Service<MenuAds>()) {
        ads->ShowRewarded(once);
        return;
    }
    if (Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get(); hub && hub->adsManager()) {
        hub->adsManager()->ShowRewarded(once);
        return;
    }
    once(false);
}

bool IsAdOnScreen(engine::World& world) {
    if (MenuAds* ads = world.Service<MenuAds>()) return ads->IsInterstitialOrRewardedVisible();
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
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    if (hub && hub->settingManager()) hub->settingManager()->Show();
}

void ShowPattern(engine::Text* label, std::vector<std::string> args) {
    if (!label) return;
    auto* element = label->GetComponent<Hubwork::I18nElement>();
    if (!element) element = label->gameObject()->AddComponent<Hubwork::I18nElement>();
    element->SetArguments(std::move(args));
}

std::string Translate(const std::string& key, const std::vector<std::string>& args) {
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    Hubwork::I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
    return Hubwork::I18nElement::Format(i18n ? i18n->GetString(key) : key, args);
}

void SetShown(const engine::Component* component, bool shown) {
    if (component) component->gameObject()->SetActive(shown);
}

void SetShown(engine::GameObject* object, bool shown) {
    if (object) object->SetActive(shown);
}

} // namespace Pellara
