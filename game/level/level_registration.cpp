/*
 * Describes the level's behaviour types to the engine's type registry, binding string names to
 * their fields and methods. Each type is chained to the same PLBehaviour entry, looked up once at
 * the top.
 */
#include "game/level/level_registration.h"

#include "engine/assets/prefab.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"
#include "engine/render/renderer.h"
#include "game/level/box.h"
#include "game/level/fx_puff.h"
#include "game/level/map.h"
#include "game/level/material_stream.h"
#include "game/level/rotating.h"
#include "game/level/step.h"

namespace Pellara {

void RegisterLevelTypes(engine::TypeRegistry& registry) {
    // PLBehaviour has to be registered before this function runs, or the lookup has no entry to
    // find.
    const engine::TypeInfo* base = registry.Find(typeid(PLBehaviour));
    // DetectCoins is overloaded, so the cast picks the version without parameters; a bare
    // &Map::DetectCoins would be ambiguous.
    registry.Register<Map>("Map")
        .Base(base)
        .Field("boxes", &Map::boxes)
        .Method("LaunchGame", &Map::LaunchGame)
        .Method("NextStep", &Map::NextStep)
        .Method("Win", &Map::Win)
        .Method("DetectCoins", static_cast<void (Map::*)()>(&Map::DetectCoins));
    registry.Register<Step>("Step")
        .Base(base)
        .Field("startPos", &Step::startPos)
        .Field("jumpDuration", &Step::jumpDuration)
        .Field("jumpPower", &Step::jumpPower)
        .Method("ActivateEnemies", &Step::ActivateEnemies)
        .Method("PlayStep", &Step::PlayStep);
    // Only the configurable members are listed. The hit points, the broken flag and the drawn coin
    // state stay out, so they start from their values in the class. `renderer` may stay unset, as
    // Awake() then searches the children.
    registry.Register<Box>("Box")
        .Base(base)
        .Field("boxCoin", &Box::boxCoin)
        .Field("elementToCreate", &Box::elementToCreate)
        .Field("normalBoxMat", &Box::normalBoxMat)
        .Field("coinBoxMat", &Box::coinBoxMat)
        .Field("renderer", &Box::renderer)
        .Method("Contact", &Box::Contact)
        .Method("Destroy", &Box::Destroy);
    // The strings are independent of the C++ names: renaming a member here leaves its registered
    // name as it was until the string is changed too.
    registry.Register<MaterialStream>("MaterialStream")
        .Base(base)
        .Field("materialIndex", &MaterialStream::materialIndex)
        .Field("scrollSpeed", &MaterialStream::scrollSpeed)
        .Method("Init", &MaterialStream::Init);
    registry.Register<Rotating>("Rotating")
        .Base(base)
        .Field("speed", &Rotating::speed)
        .Field("axis", &Rotating::axis);
    // A field left unset keeps its initializer from the class: 0.5 s, growth 2.5, fading on, and
    // no spread, so no jumps.
    registry.Register<FxPuff>("FxPuff")
        .Base(base)
        .Field("duration", &FxPuff::duration)
        .Field("grow", &FxPuff::grow)
        .Field("fade", &FxPuff::fade)
        .Field("spread", &FxPuff::spread)
        .Field("jumpPower", &FxPuff::jumpPower);
}

} // namespace Pellara
