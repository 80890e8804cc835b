#pragma once
// PowerWitch: the magic ball. A press conjures `magicBall` at `magicBallPos` at once; it rides with the hand
// until its Projectile throws it, and its tag ("Slower" on the shipped ball) slows the enemy it meets.
#include <vector>

#include "engine/core/object.h"
#include "game/powers/power.h"

namespace engine {
class GameObject;
class Prefab;
class Transform;
} // namespace engine

namespace Pellara {

class Projectile;

class PowerWitch : public Power {
public:
    std::shared_ptr<engine::Prefab> magicBall; // a template with a Projectile
    engine::Ref<engine::Transform> magicBallPos;
    std::vector<engine::Ref<engine::GameObject>> skinElements; // shown only with the alternative skin

    Projectile* actualProjectile() const { return _actualProjectile.Get(); }

    // "MagicWitch"; "MutationIndex" 2, "InstantReset" true; conjures the ball.
    void Action(bool mode) override;
    // A new ball held at `magicBallPos`.
    void InvokeFire();
    void SetSkin(int index) override;

private:
    engine::Ref<Projectile> _actualProjectile;
};

} // namespace Pellara
