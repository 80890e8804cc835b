#pragma once
// Registers the player module's components with their data fields and named methods:
//   Player       "isInvincible"; Run, Slow, Lose, Reset
//   Cam          "plCamera"; CamShakeMini, CamShakeLight, CamShakeHeavy, Reset
//   UiJoystick   "isStatic", "iBg", "iPoint"
//   Character    "armR", "armL", "animator"; ChoiceMoveRight, ChoiceMoveLeft, ActionChoiceArmR(int),
//                ActionChoiceArmL(int), ActionChoiceEnd, Reset
//   Arm          "hands", "animator"; SetHand(int), Choice(int), Mutation, Reset
// Call after RegisterGameCoreTypes (every class here derives from PLBehaviour).
namespace engine {
class TypeRegistry;
}

namespace Pellara {

void RegisterPlayerTypes(engine::TypeRegistry& registry);

} // namespace Pellara
