#pragma once
// PLBehaviour: base of every game component. It gives them the scene's six shared references (state machine,
// progress, map resources, service hub, player, camera), found once by scanning the scene's root objects, and a
// few small services: a delayed callback, screen-scale factors and the on-screen keyboard.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/input/screen_keyboard.h"

namespace engine {
class TypeRegistry;
}
namespace Pellara::Hubwork {
class PLManager;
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
};

// A marker component with no behaviour of its own.
class Shortcut : public PLBehaviour {};

void RegisterGameCoreTypes(engine::TypeRegistry& registry);

} // namespace Pellara
