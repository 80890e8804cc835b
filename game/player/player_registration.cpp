/*
 * Makes five player components reachable by string name, so their data and actions can be used
 * without the C++ type at hand. One function looks up the shared base type, then builds a chained
 * entry per class, binding each name to a member pointer. Nothing is kept here; the result lives
 * in the registry passed in.
 */
#include "game/player/player_registration.h"

#include "engine/anim/animator.h"
#include "engine/core/game_object.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/ui/graphic.h"
#include "game/player/arm.h"
#include "game/player/cam.h"
#include "game/player/character.h"
#include "game/player/player.h"
#include "game/player/ui_joystick.h"

namespace Pellara {

void RegisterPlayerTypes(engine::TypeRegistry& registry) {
    // Looked up once and handed to all five entries, so PLBehaviour has to be in the registry
    // before this runs.
    const engine::TypeInfo* base = registry.Find(typeid(PLBehaviour));
    // The string is the lookup key, separate from the C++ identifier: renaming a member does not
    // rename its entry.
    registry.Register<Player>("Player")
        .Base(base)
        .Field("isInvincible", &Player::isInvincible)
        .Method("Run", &Player::Run)
        .Method("Slow", &Player::Slow)
        .Method("Lose", &Player::Lose)
        .Method("Reset", &Player::Reset);
    registry.Register<Cam>("Cam")
        .Base(base)
        .Field("plCamera", &Cam::plCamera)
        .Method("CamShakeMini", &Cam::CamShakeMini)
        .Method("CamShakeLight", &Cam::CamShakeLight)
        .Method("CamShakeHeavy", &Cam::CamShakeHeavy)
        .Method("Reset", &Cam::Reset);
    // Only the settings are listed; the pan recognizer is left out because Awake creates it.
    registry.Register<UiJoystick>("UiJoystick")
        .Base(base)
        .Field("isStatic", &UiJoystick::isStatic)
        .Field("iBg", &UiJoystick::iBg)
        .Field("iPoint", &UiJoystick::iPoint);
    registry.Register<Character>("Character")
        .Base(base)
        .Field("armR", &Character::armR)
        .Field("armL", &Character::armL)
        .Field("animator", &Character::animator)
        .Method("ChoiceMoveRight", &Character::ChoiceMoveRight)
        .Method("ChoiceMoveLeft", &Character::ChoiceMoveLeft)
        .Method("ActionChoiceArmR", &Character::ActionChoiceArmR)
        .Method("ActionChoiceArmL", &Character::ActionChoiceArmL)
        .Method("ActionChoiceEnd", &Character::ActionChoiceEnd)
        .Method("Reset", &Character::Reset);
    registry.Register<Arm>("Arm")
        .Base(base)
        .Field("hands", &Arm::hands)
        .Field("animator", &Arm::animator)
        .Method("SetHand", &Arm::SetHand)
        .Method("Choice", &Arm::Choice)
        .Method("Mutation", &Arm::Mutation)
        .Method("Reset", &Arm::Reset);
}

} // namespace Pellara
