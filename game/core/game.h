#pragma once
// Game: the single state machine of the level scene. It owns the six screens, the current map copy and the
// "Trash" holder of objects spawned during a level, and carries out the entry actions of each state.
#include <cstdint>
#include <functional>
#include <vector>

#include "game/core/pl_behaviour.h"

namespace engine {
class Transform;
}

namespace Pellara {

class Map;
class MenuHome;
class MenuGame;
class MenuLose;
class MenuWin;
class MenuLab;
class MenuUnlock;

enum class States : int32_t { None = 0, Home = 1, Lab = 2, Playing = 3, Lose = 4, Unlock = 5, Win = 6 };
const char* StateName(States state);

class Game : public PLBehaviour {
public:
    engine::Ref<MenuHome> menuHome;
    engine::Ref<MenuGame> menuGame;
    engine::Ref<MenuLose> menuLose;
    engine::Ref<MenuWin> menuWin;
    engine::Ref<MenuLab> menuLab;
    engine::Ref<MenuUnlock> menuUnlock;
    // Raised with the new state after every change; nothing in the game subscribes.
    std::vector<std::function<void(States)>> onStateChange;

    States state() const { return _state; }
    // The transition: a request for the current state is ignored; otherwise the entry actions of `v` run.
    void SetState(States v);

    engine::Transform* trash() const { return _trash.Get(); }
    Map* map() const { return _map.Get(); }

    // Rebuilds the level: empties the trash, copies the level's map (hidden), resets the player and camera. The
    // copy's navmesh is built when it goes into play (Playing), so a run that never plays it never pays for it.
    void Reset();
    void HideAllMenus();
    // Enters Lose unless the level is already won.
    void Lose();
    void ResetTrash();
    bool ABNoStepMoney() const { return false; }
    bool ABBothHands() const { return true; }
    bool ABAllBuyables() const { return false; }

    // The lab is initialised, then the state becomes Home.
    void Start() override;

private:
    States _state = States::None;
    engine::Ref<engine::Transform> _trash;
    engine::Ref<Map> _map;
    bool _mapNavMeshBuilt = false; // for the copy in _map

    void BuildMapNavMesh();
};

} // namespace Pellara
