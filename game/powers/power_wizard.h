#pragma once
// PowerWizard: the slashes. The wizard's sleeve replaces the arm's own meshes while the hand is shown. Each
// slash event of the attack clip throws `fireball` (the slash) from `fireballPos`, tilted by the clip's angle;
// a mirrored arm (negative world x scale) mirrors the tilt.
#include <vector>

#include "engine/core/object.h"
#include "game/powers/power.h"

namespace engine {
class Prefab;
class Renderer;
class Transform;
} // namespace engine

namespace Pellara {

class PowerWizard : public Power {
public:
    std::vector<engine::Ref<engine::Renderer>> arm; // the arm's regular meshes (at least two), hidden meanwhile
    std::shared_ptr<engine::Prefab> fireball;       // the slash
    engine::Ref<engine::Transform> fireballPos;

    void OnEnable() override;
    void OnDisable() override;
    // "MutationIndex" 12, "InstantReset" true.
    void Action(bool mode) override;
    // "Woosh"; a slash at `fireballPos` with the world rotation (a, 90, 0), a = `angle` (degrees), negated on a
    // mirrored arm, under the "Trash" holder.
    void AnimSlash(float angle);

private:
    void ShowArm(bool shown);
};

} // namespace Pellara
