#pragma once
// Cam: the game camera's shakes (position shakes of `plCamera`'s local position on the world's TweenSystem:
// 10 vibrations, randomness 90, fading out) and its reset between runs. A new shake first completes the one
// still running, so overlapping shakes never leave the camera off its rest position.
#include "engine/tween/tween.h"
#include "game/core/pl_behaviour.h"

namespace engine {
class Camera;
}

namespace Pellara {

class Cam : public PLBehaviour {
public:
    engine::Ref<engine::Camera> plCamera;

    void CamShakeMini();  // 0.1 s, strength 0.05
    void CamShakeLight(); // 0.2 s, strength 0.1
    void CamShakeHeavy(); // 0.4 s, strength 0.4
    // `duration` in seconds of game time, `strength` in metres.
    void CamShake(float duration, float strength);
    // Local position of the camera back to zero.
    void Reset();

private:
    engine::Tween _shake;
};

} // namespace Pellara
