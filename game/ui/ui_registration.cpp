/*
 * Describes the UI types to the engine's type registry, pairing text names with C++ member
 * pointers so that fields and methods can be reached by name. RegisterGameUiTypes looks up the two
 * base types once and hands them to the helpers, one for the state screens and one for the lab.
 * The six screens derive from AMenu and the capsule from PLBehaviour, so both bases must be in the
 * registry before this runs.
 */
#include "engine/core/type_registry.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/capsule.h"
#include "game/ui/ui_registration.h"
#include "game/ui/menu_game.h"
#include "game/ui/menu_home.h"
#include "game/ui/menu_lab.h"
#include "game/ui/menu_lose.h"
#include "game/ui/menu_unlock.h"
#include "game/ui/menu_win.h"
#include "kit/services/pl_rate_popup.h"

namespace Pellara {

namespace {
// The screens of the game states other than the lab.
void RegisterStateScreens(engine::TypeRegistry& registry, const engine::TypeInfo* menu) {
    // The strings are separate from the C++ identifiers: renaming a member here compiles without
    // touching its string, while changing a string breaks whatever looks the field up by that
    // name.
    registry.Register<MenuHome>("MenuHome")
        .Base(menu)
        .Field("bPlay", &MenuHome::bPlay)
        .Field("bSetting", &MenuHome::bSetting)
        .Field("tLevel", &MenuHome::tLevel)
        .Field("ratePopup", &MenuHome::ratePopup);

    // CloseTuto is the one method of this screen that gets a name here; its other methods need a
    // direct C++ call.
    registry.Register<MenuGame>("MenuGame")
        .Base(menu)
        .Field("bBack", &MenuGame::bBack)
        .Field("BPowerLeft", &MenuGame::BPowerLeft)
        .Field("BPowerRight", &MenuGame::BPowerRight)
        .Field("lockButtons", &MenuGame::lockButtons)
        .Field("tuto", &MenuGame::tuto)
        .Field("CTA", &MenuGame::CTA)
        .Field("moveFaster", &MenuGame::moveFaster)
        .Field("coinIndicatorTransforms", &MenuGame::coinIndicatorTransforms)
        .Field("tLevel", &MenuGame::tLevel)
        .Method("CloseTuto", &MenuGame::CloseTuto);

    registry.Register<MenuLose>("MenuLose").Base(menu).Field("bRetry", &MenuLose::bRetry);
    registry.Register<MenuWin>("MenuWin").Base(menu).Field("bNext", &MenuWin::bNext);

    // HideNextBt is registered because it can then be called by name, while UnlockHand and
    // ScaleUp, which take arguments, have no entry.
    registry.Register<MenuUnlock>("MenuUnlock")
        .Base(menu)
        .Field("iFill", &MenuUnlock::iFill)
        .Field("tFill", &MenuUnlock::tFill)
        .Field("bNext", &MenuUnlock::bNext)
        .Field("icon", &MenuUnlock::icon)
        .Field("percent", &MenuUnlock::percent)
        .Method("HideNextBt", &MenuUnlock::HideNextBt);
}

// The lab screen and the capsules of its room.
void RegisterLab(engine::TypeRegistry& registry, const engine::TypeInfo* menu, const engine::TypeInfo* behaviour) {
    // A new button or label of the lab needs an entry here as well as a member in the class, or
    // the registry does not know it.
    registry.Register<MenuLab>("MenuLab")
        .Base(menu)
        .Field("bPlay", &MenuLab::bPlay)
        .Field("bChoice", &MenuLab::bChoice)
        .Field("bUnlock", &MenuLab::bUnlock)
        .Field("bUnlockMoney", &MenuLab::bUnlockMoney)
        .Field("bNext", &MenuLab::bNext)
        .Field("bPrevious", &MenuLab::bPrevious)
        .Field("bReset", &MenuLab::bReset)
        .Field("bPreviousHands", &MenuLab::bPreviousHands)
        .Field("tPrice", &MenuLab::tPrice)
        .Field("tPriceAd", &MenuLab::tPriceAd)
        .Field("tMoney", &MenuLab::tMoney)
        .Field("capsulesParent", &MenuLab::capsulesParent)
        .Field("bSkin", &MenuLab::bSkin)
        .Field("tSkinPrice", &MenuLab::tSkinPrice)
        .Field("iLock", &MenuLab::iLock)
        .Field("tCapsuleName", &MenuLab::tCapsuleName)
        .Field("tCapsuleLock", &MenuLab::tCapsuleLock)
        .Field("tLockReason", &MenuLab::tLockReason)
        .Method("UsableButtons", &MenuLab::UsableButtons)
        .Method("LabEnd", &MenuLab::LabEnd)
        .Method("NextCapsule", &MenuLab::NextCapsule)
        .Method("PreviousCapsule", &MenuLab::PreviousCapsule)
        .Method("Reset", &MenuLab::Reset)
        .Method("ShowCapsuleRoom", &MenuLab::ShowCapsuleRoom)
        .Method("PreviousHands", &MenuLab::PreviousHands)
        .Method("SkinPressed", &MenuLab::SkinPressed)
        .Method("UnlockSkin", &MenuLab::UnlockSkin)
        .Method("Play", &MenuLab::Play);

    // The capsule is not a screen, so its base is the plain behaviour type; passing the menu type
    // here would describe a wrong inheritance.
    registry.Register<Capsule>("Capsule")
        .Base(behaviour)
        .Field("ID", &Capsule::ID)
        .Field("price", &Capsule::price)
        .Field("skinPrice", &Capsule::skinPrice)
        .Field("unlockLevel", &Capsule::unlockLevel)
        .Field("isReward", &Capsule::isReward)
        .Field("isFake", &Capsule::isFake)
        .Field("handName", &Capsule::handName)
        .Field("iAd", &Capsule::iAd)
        .Field("tLock", &Capsule::tLock)
        .Field("iSymbol", &Capsule::iSymbol)
        .Field("hole", &Capsule::hole)
        .Method("Chosen", &Capsule::Chosen)
        .Method("SetSkinColor", &Capsule::SetSkinColor);
}
} // namespace

void RegisterGameUiTypes(engine::TypeRegistry& registry) {
    // Both lookups go by C++ type, not by name, and their results are passed on unchecked. Run
    // this after the core types are registered, so that the bases are found.
    const engine::TypeInfo* menu = registry.Find(typeid(AMenu));
    RegisterStateScreens(registry, menu);
    RegisterLab(registry, menu, registry.Find(typeid(PLBehaviour)));
}

} // namespace Pellara
