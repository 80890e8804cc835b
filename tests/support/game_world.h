#pragma once
// Every component type of the shipped game: the engine's, the kit's and the game's, in the program's order, so a
// test world can load the shipped scene and templates.
#include <vector>

#include "game/core/pl_behaviour.h"
#include "game/enemies/enemy.h"
#include "game/level/level_registration.h"
#include "game/player/player_registration.h"
#include "game/powers/powers_registration.h"
#include "game/ui/ui_registration.h"
#include "tests/support/test_world.h"

namespace test_support {

inline std::vector<TypeRegistration> GameTypes() {
    std::vector<TypeRegistration> types = KitTypes();
    types.insert(types.end(), {Pellara::RegisterGameCoreTypes, Pellara::RegisterPlayerTypes,
                               Pellara::RegisterLevelTypes, Pellara::RegisterPowerTypes, Pellara::RegisterEnemyTypes,
                               Pellara::RegisterGameUiTypes});
    return types;
}

// A world with every type of the game and the given engine systems; Systems::All runs the shipped game.
inline TestWorldSettings GameSettings(Systems systems = Systems::None) {
    TestWorldSettings settings;
    settings.types = GameTypes();
    settings.systems = systems;
    return settings;
}

} // namespace test_support
