/*
 * Runs the level scene as a state machine: SetState records the new state, tells the subscribers,
 * then performs that state's entry actions. Entering Home builds a hidden map copy through Reset,
 * entering Playing gives that copy its navmesh, and entering Unlock or Win advances the stored
 * level, so the next Reset asks for a map with the new level in place.
 */
#include "game/core/game.h"

#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/nav/navigation_system.h"
#include "game/core/data_manager.h"
#include "game/core/resources_manager.h"
#include "game/level/map.h"
#include "game/player/cam.h"
#include "game/player/player.h"
#include "game/ui/menu_game.h"
#include "game/ui/menu_home.h"
#include "game/ui/menu_lab.h"
#include "game/ui/menu_lose.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"
#include "util/scene_object_extensions.h"

namespace Pellara {

const char* StateName(States state) {
    switch (state) {
    case States::None: return "None";
    case States::Home: return "Home";
    case States::Lab: return "Lab";
    case States::Playing: return "Playing";
    case States::Lose: return "Lose";
    case States::Unlock: return "Unlock";
    case States::Win: return "Win";
    }
    // Reached by a value outside the enum, such as a cast from 9.
    return "None";
}

void Game::Start() {
    // The level's music loop plays for the whole run (the ads pause and resume it).
    PlayMusic("Music");
    // Init comes first because entering Home already calls ShowCapsuleRoom on the lab menu.
    if (menuLab) menuLab->Init();
    SetState(States::Home);
}

void Game::SetState(States v) {
    if (v == _state) return;
    // Stored before the handlers run, so one that reads state() sees the new value, while the
    // menus and the map are still those of the old state.
    _state = v;
    for (auto& handler : onStateChange) handler(v);
    switch (v) {
    case States::Home:
        HideAllMenus();
        if (menuHome) menuHome->Display();
        Reset();
        if (menuLab) menuLab->ShowCapsuleRoom();
        break;
    case States::Lab:
        HideAllMenus();
        if (menuLab) {
            menuLab->Display();
            menuLab->Reset();
        }
        break;
    case States::Playing:
        BuildMapNavMesh();
        ReportGameStarted(DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL);
        HideAllMenus();
        if (menuGame) menuGame->Display();
        break;
    case States::Lose:
        ReportGameFinished(false);
        HideAllMenus();
        if (menuLose) menuLose->Display();
        break;
    case States::Unlock:
    case States::Win:
        if (RESOURCESMANAGER) RESOURCESMANAGER->SetMapLast(nullptr);
        PlayEffect("Win");
        ReportGameFinished(true);
        // The level moves on after the finish is reported and before the menu opens: winning level
        // 5 stores 6, and a menu that reads GetLevel on display gets 6.
        if (DATAMANAGER) DATAMANAGER->NextLevel();
        HideAllMenus();
        if (v == States::Unlock) {
            if (menuUnlock) menuUnlock->Display();
        } else if (menuWin) {
            menuWin->Display();
        }
        break;
    case States::None: break;
    }
}

void Game::HideAllMenus() {
    AMenu* menus[] = {menuHome.Get(), menuGame.Get(), menuLose.Get(), menuWin.Get(), menuLab.Get(), menuUnlock.Get()};
    for (AMenu* m : menus)
        if (m) m->Hide();
}

void Game::Lose() {
    if (_state != States::Win) SetState(States::Lose);
}

void Game::ResetTrash() {
    // Destruction is immediate, so the old map and the spawned objects are gone before Reset
    // instantiates the next copy.
    if (_trash) world().DestroyImmediate(_trash->gameObject());
    if (_map) world().DestroyImmediate(_map->gameObject());
    _trash = PlSceneObjectExtensions::AddSceneObject(gameObject(), "Trash")->transform();
}

void Game::Reset() {
    ResetTrash();
    std::shared_ptr<engine::Prefab> tmpl = RESOURCESMANAGER ? RESOURCESMANAGER->GetMap() : nullptr;
    if (tmpl) {
        engine::InstantiateOptions opt;
        opt.parent = transform();
        if (engine::GameObject* copy = engine::Instantiate(world(), *tmpl, opt)) {
            _map = copy->GetComponent<Map>();
            // The flag describes the copy in _map, so a fresh copy must clear it or
            // BuildMapNavMesh would skip it.
            _mapNavMeshBuilt = false;
            copy->SetActive(false);
        }
    } else {
        world().log().Error("Game: no map template for level " +
                            std::to_string(DATAMANAGER ? DATAMANAGER->GetLevel() : DataManager::DEFAULT_LEVEL));
    }
    if (PLAYER) PLAYER->Reset();
    if (CAM) CAM->Reset();
}

// Enemies chase on a navmesh of the copy's floors, built before the copy shows so that its agents bind on it.
void Game::BuildMapNavMesh() {
    // Entering Playing again with the same copy returns here, so the navmesh is built at most once
    // per copy.
    if (_mapNavMeshBuilt || !_map) return;
    _mapNavMeshBuilt = true;
    if (auto* nav = world().Service<engine::NavigationSystem>()) nav->BuildNavMesh(_map->gameObject());
}

} // namespace Pellara
