/*
 * Finds the scene's shared objects, keeps them in class-wide references, and passes a component's
 * requests for sound, haptics, ads, settings and translations on to the service hub. Awake runs
 * the scan, so the references fill as components wake; once the five scene references are present,
 * a later Awake only reads the hub again. The forwarding calls look the hub up at the moment of
 * the call and, without it, do nothing, run the continuation at once or use the untranslated key.
 * Delayed callbacks and the wait for the keyboard run as routines started on the component that
 * asked.
 */
#include "game/core/pl_behaviour.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "engine/ui/text.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/player/cam.h"
#include "game/player/player.h"
#include "kit/ads/ads_manager.h"
#include "kit/hub/pl_manager.h"
#include "kit/services/i18n_element.h"
#include "kit/services/i18n_manager.h"
#include "kit/services/pl_rate_popup.h"
#include "kit/services/setting_manager.h"
#include "kit/services/sound_manager.h"
#include "kit/services/vibration_manager.h"

namespace Pellara {

engine::Ref<Game> PLBehaviour::GAME;
engine::Ref<DataManager> PLBehaviour::DATAMANAGER;
engine::Ref<ResourcesManager> PLBehaviour::RESOURCESMANAGER;
engine::Ref<Hubwork::PLManager> PLBehaviour::PLMANAGER;
engine::Ref<Player> PLBehaviour::PLAYER;
engine::Ref<Cam> PLBehaviour::CAM;

Game* PLBehaviour::game() const { return GAME.Get(); }
DataManager* PLBehaviour::dataManager() const { return DATAMANAGER.Get(); }
ResourcesManager* PLBehaviour::resourcesManager() const { return RESOURCESMANAGER.Get(); }
Hubwork::PLManager* PLBehaviour::plManager() const { return PLMANAGER.Get(); }
Player* PLBehaviour::player() const { return PLAYER.Get(); }
Cam* PLBehaviour::cam() const { return CAM.Get(); }

// PLMANAGER is not tested: in a scene without the kit the set would otherwise never be complete,
// and each Awake would walk the scene roots again.
bool PLBehaviour::IsInit() { return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM; }

void PLBehaviour::Awake() { Wire(); }

void PLBehaviour::Wire() {
    // Comes before the early return, so a hub that appears after the other references were found
    // is still picked up by the next component to wake.
    PLMANAGER = Hubwork::PLManager::instance;
    if (IsInit()) return;
    // The first root (in scene order) holding a type wins; inactive objects are searched too.
    for (engine::GameObject* root : world().SceneRoots()) {
        if (!GAME) GAME = root->GetComponentInChildren<Game>(true);
        if (!DATAMANAGER) DATAMANAGER = root->GetComponentInChildren<DataManager>(true);
        if (!RESOURCESMANAGER) RESOURCESMANAGER = root->GetComponentInChildren<ResourcesManager>(true);
        if (!PLAYER) PLAYER = root->GetComponentInChildren<Player>(true);
        if (!CAM) CAM = root->GetComponentInChildren<Cam>(true);
        if (IsInit()) return;
    }
}

void PLBehaviour::OnApplicationQuit() { isQuitting = true; }

// Subclasses put their cleanup in OnDestroyNotQuitting; one that overrides OnDestroy without
// calling this version loses that hook.
void PLBehaviour::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

void PLBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    // Calling an empty std::function throws, and here that would happen later, inside the routine;
    // logging now names the object that asked.
    if (!lambda) {
        world().log().Error("InvokeCallback on " + gameObject()->name() + " without a callback");
        return;
    }
    StartRoutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

// The parameters are taken by value because the coroutine outlives the caller: its frame keeps its
// own `lambda` across the wait, where a reference would dangle.
engine::Routine PLBehaviour::_InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    if (unscaleTIme) co_await engine::WaitRealSeconds(delay);
    else co_await engine::WaitSeconds(delay);
    lambda();
}

namespace {
// The screen size the platform reports; the reference resolution until a window or renderer sets it.
void ScreenSize(engine::World& world, int& w, int& h) {
    w = 1248;
    h = 2688;
    // Width and height are replaced together or not at all, so a platform value is not mixed with
    // a reference one; with the defaults both scale factors are 1.
    if (const engine::Platform* platform = world.Service<engine::Platform>(); platform && platform->ScreenWidth() > 0) {
        w = platform->ScreenWidth();
        h = platform->ScreenHeight();
    }
}
} // namespace

float PLBehaviour::ScreenScaleW() const {
    int w, h;
    ScreenSize(world(), w, h);
    // A screen 624 pixels wide gives 0.5, one of 2496 gives 2.
    return static_cast<float>(w) / 1248.0f;
}

float PLBehaviour::ScreenScaleH() const {
    int w, h;
    ScreenSize(world(), w, h);
    return static_cast<float>(h) / 2688.0f;
}

float PLBehaviour::ScreenShortSide() const {
    int w, h;
    ScreenSize(world(), w, h);
    return static_cast<float>(std::min(w, h));
}

void PLBehaviour::OpenKeyboard(std::function<void(const std::string&)> action, const std::string& text,
                               engine::KeyboardType keyboardType, bool autocorrection, bool multiline, bool secure,
                               bool alert, const std::string& textPlaceholder, int characterLimit) {
    _keyboardAction = std::move(action);
    _keyboard = engine::ScreenKeyboard::Open(world(), text, keyboardType, autocorrection, multiline, secure, alert,
                                             textPlaceholder, characterLimit);
    if (_keyboard) StartRoutine(WaitKeyboardDone());
}

engine::Routine PLBehaviour::WaitKeyboardDone() {
    while (_keyboard && _keyboard->active()) co_await engine::NextFrame();
    // Only a confirmed keyboard delivers its text; one closed with another status ends the routine
    // without a call.
    if (_keyboard && _keyboard->status() == engine::KeyboardStatus::Done && _keyboardAction)
        _keyboardAction(_keyboard->text());
}

// The door to the kit.

namespace {
// Folds a missing hub and a missing manager into one null, so callers need a single test.
Hubwork::SoundManager* Sound() {
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    return hub ? hub->soundManager() : nullptr;
}

Hubwork::AdsManager* Ads() {
    Hubwork::PLManager* hub = PLBehaviour::PLMANAGER.Get();
    return hub ? hub->adsManager() : nullptr;
}
} // namespace

void PLBehaviour::PlayEffect(const std::string& soundName, float volume, const std::string& key, float delta) const {
    if (Hubwork::SoundManager* sound = Sound()) sound->PlayEffect(soundName, volume, key, delta);
}

void PLBehaviour::PlayEffect(const std::string& soundName, float volume, float pitch, const std::string& key,
                             float delta) const {
    if (Hubwork::SoundManager* sound = Sound()) sound->PlayEffect(soundName, volume, pitch, key, delta);
}

void PLBehaviour::PlayEffectRandomPitch(const std::string& soundName, float minPitch, float maxPitch) const {
    // The float in third place selects the overload with a pitch; a string there would be taken as
    // the key.
    PlayEffect(soundName, 1.0f, world().random().Range(minPitch, maxPitch));
}

void PLBehaviour::PlayMusic(const std::string& musicName, float volume) const {
    if (Hubwork::SoundManager* sound = Sound()) sound->PlayMusic(musicName, volume);
}

void PLBehaviour::SmartImpact(float impact, float delta, const std::string& key) const {
    Hubwork::PLManager* hub = PLMANAGER.Get();
    if (hub && hub->vibrationManager()) hub->vibrationManager()->SmartImpact(impact, delta, key);
}

bool PLBehaviour::ShowInterstitial(std::function<void()> action, float delay, bool ignoreDelay) const {
    // The ads manager runs the continuation exactly once: after the ad, at once without one, or on a failed display.
    if (Hubwork::AdsManager* ads = Ads()) return ads->ShowInterstitial(std::move(action), delay, ignoreDelay);
    // Runs before this method returns, so callers must be ready for the continuation's effects
    // during the call itself.
    if (action) action();
    return false;
}

bool PLBehaviour::ShowRewarded(std::function<void(bool)> action) const {
    if (Hubwork::AdsManager* ads = Ads()) return ads->ShowRewarded(std::move(action));
    // Without ads the answer is "no reward", and it too arrives before this method returns.
    if (action) action(false);
    return false;
}

bool PLBehaviour::IsInterstitialOrRewardedVisible() const {
    const Hubwork::AdsManager* ads = Ads();
    return ads && ads->IsInterstitialOrRewardedVisible();
}

void PLBehaviour::ReportGameStarted(int level) const {
    if (Hubwork::PLManager* hub = PLMANAGER.Get()) hub->OnGameStarted(level);
}

void PLBehaviour::ReportGameFinished(bool levelComplete) const {
    if (Hubwork::PLManager* hub = PLMANAGER.Get()) hub->OnGameFinished(levelComplete);
}

void PLBehaviour::ShowSettings() const {
    Hubwork::PLManager* hub = PLMANAGER.Get();
    if (hub && hub->settingManager()) hub->settingManager()->Show();
}

void PLBehaviour::ShowRatePopup(Hubwork::PLRatePopup* popup) const {
    if (popup) popup->Show(-1);
}

void PLBehaviour::OnRatePopupAnswer(Hubwork::PLRatePopup* popup, std::function<void(bool)> action) const {
    if (popup) popup->onComplete.Add(std::move(action));
}

std::string PLBehaviour::Translate(const std::string& key, const std::vector<std::string>& args) const {
    Hubwork::PLManager* hub = PLMANAGER.Get();
    Hubwork::I18nManager* i18n = hub ? hub->i18nManager() : nullptr;
    // The key goes through Format even when there is no translation manager, so "Level {0}" with
    // the argument "7" still reads "Level 7".
    return Hubwork::I18nElement::Format(i18n ? i18n->GetString(key) : key, args);
}

void PLBehaviour::ShowTranslation(engine::Text* label, const std::string& key) const {
    if (!label) return;
    if (auto* element = label->GetComponent<Hubwork::I18nElement>()) element->SetKey(key);
    else label->SetText(Translate(key));
}

void PLBehaviour::ShowPattern(engine::Text* label, std::vector<std::string> args) const {
    if (!label) return;
    auto* element = label->GetComponent<Hubwork::I18nElement>();
    // Later calls find the element added here and only replace its arguments.
    if (!element) element = label->gameObject()->AddComponent<Hubwork::I18nElement>();
    element->SetArguments(std::move(args));
}

void AMenu::GoHomeAfterInterstitial() const {
    // The lambda captures nothing and reads GAME when it runs, which may be long after this call:
    // it does not depend on this screen still existing, and does nothing if the state machine is
    // gone.
    ShowInterstitial([] {
        if (GAME) GAME->SetState(States::Home);
    });
}

void AMenu::Display() { gameObject()->SetActive(true); }
// Deactivating the object also drops the delayed callbacks still pending on this screen.
void AMenu::Hide() { gameObject()->SetActive(false); }

} // namespace Pellara
