#include "game/player/cam.h"

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/tween/tween_system.h"

namespace Pellara {

void Cam::CamShakeMini() { CamShake(0.1f, 0.05f); }
void Cam::CamShakeLight() { CamShake(0.2f, 0.1f); }
void Cam::CamShakeHeavy() { CamShake(0.4f, 0.4f); }

void Cam::CamShake(float duration, float strength) {
    auto* tweens = world().Service<engine::TweenSystem>();
    engine::Camera* camera = plCamera.Get();
    if (!tweens || !camera) return;
    // A shake reads its start when it first updates: one started mid-shake would end off the rest position.
    _shake.Kill(true);
    _shake = tweens->ShakePosition(camera->transform(), duration, strength, 10, 90, false, true);
}

void Cam::Reset() {
    _shake.Kill(false);
    if (engine::Camera* camera = plCamera.Get()) camera->transform()->SetLocalPosition(engine::Vec3(0));
}

} // namespace Pellara
