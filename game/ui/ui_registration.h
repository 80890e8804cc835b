#pragma once
// Registers the screens and the lab capsule with their data fields and named methods:
//   MenuHome    "bPlay", "bSetting", "tLevel", "ratePopup"
//   MenuGame    "bBack", "BPowerLeft", "BPowerRight", "lockButtons", "tuto", "CTA", "moveFaster",
//               "coinIndicatorTransforms", "tLevel"; CloseTuto
//   MenuLose    "bRetry"            MenuWin  "bNext"
//   MenuLab     "bPlay", "bChoice", "bUnlock", "bUnlockMoney", "bNext", "bPrevious", "bReset", "bPreviousHands",
//               "tPrice", "tPriceAd", "tMoney", "capsulesParent", "bSkin", "tSkinPrice", "iLock", "tCapsuleName",
//               "tCapsuleLock", "tLockReason"; UsableButtons, LabEnd, NextCapsule, PreviousCapsule, Reset,
//               ShowCapsuleRoom, PreviousHands, SkinPressed, UnlockSkin, Play
//   MenuUnlock  "iFill", "tFill", "bNext", "icon", "percent"; HideNextBt
//   Capsule     "ID", "price", "skinPrice", "unlockLevel", "isReward", "isFake", "handName", "iAd", "tLock", "iSymbol",
//               "hole"; Chosen, SetSkinColor
// Call after RegisterGameCoreTypes (the screens derive from AMenu).
namespace engine {
class TypeRegistry;
}

namespace Pellara {

void RegisterGameUiTypes(engine::TypeRegistry& registry);

} // namespace Pellara
