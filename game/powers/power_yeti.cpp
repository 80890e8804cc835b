/*
 * Plays the charge sound, schedules the wind sound and starts the attack; the camera shake waits
 * for the clip.
 */
#include "game/powers/power_yeti.h"

#include "game/player/cam.h"

namespace Pellara {

void PowerYeti::Action(bool mode) {
    Power::Action(mode);
    PlayEffectRandomPitch("ChargeIce");
    InvokeCallback(WIND_DELAY, [this] { PlayEffectRandomPitch("IceWind"); });
    PlayAttack(10, true);
}

void PowerYeti::Ice() {
    if (CAM) CAM->CamShakeLight();
}

} // namespace Pellara
