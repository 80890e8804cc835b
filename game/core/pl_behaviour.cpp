#include "game/core/pl_behaviour.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/platform/platform.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/core/resources_manager.h"
#include "game/player/cam.h"
#include "game/player/player.h"
#include "kit/hub/pl_manager.h"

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

bool PLBehaviour::IsInit() { return GAME && DATAMANAGER && RESOURCESMANAGER && PLAYER && CAM; }

void PLBehaviour::Awake() { Wire(); }

void PLBehaviour::Wire() {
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

void PLBehaviour::OnDestroy() {
    if (!isQuitting) OnDestroyNotQuitting();
}

void PLBehaviour::InvokeCallback(float delay, std::function<void()> lambda, bool unscaleTIme) {
    if (!lambda) {
        world().log().Error("InvokeCallback on " + gameObject()->name() + " without a callback");
        return;
    }
    StartRoutine(_InvokeCallback(delay, std::move(lambda), unscaleTIme));
}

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
    if (const engine::Platform* platform = world.Service<engine::Platform>(); platform && platform->ScreenWidth() > 0) {
        w = platform->ScreenWidth();
        h = platform->ScreenHeight();
    }
}
} // namespace

float PLBehaviour::ScreenScaleW() const {
    int w, h;
    ScreenSize(world(), w, h);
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
    if (_keyboard && _keyboard->status() == engine::KeyboardStatus::Done && _keyboardAction)
        _keyboardAction(_keyboard->text());
}

void AMenu::Display() { gameObject()->SetActive(true); }
void AMenu::Hide() { gameObject()->SetActive(false); }

} // namespace Pellara
