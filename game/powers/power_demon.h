#pragma once
// PowerDemon: the fireball. A press conjures `fireball` at `fireballPos` at once; the ball rides with the hand
// until its Projectile throws it straight ahead, and its tag decides what it does to the enemy it meets.
#include <vector>

#include "engine/core/object.h"
#include "game/powers/power.h"

namespace engine {
class Prefab;
class Renderer;
class Transform;
} // namespace engine

namespace Pellara {

class MaterialStream;
class Projectile;

class PowerDemon : public Power {
public:
    std::shared_ptr<engine::Prefab> fireball; // a template with a Projectile
    engine::Ref<engine::Transform> fireballPos;
    std::vector<Skin> skin;                   // indexed by skin index: the hand's whole material set
    engine::Ref<engine::Renderer> hand;
    engine::Ref<MaterialStream> materialStream;

    Projectile* actualProjectile() const { return _actualProjectile.Get(); }

    // "MutationIndex" 1, "InstantReset" true; conjures the ball.
    void Action(bool mode) override;
    // "Fireball"; a new ball held at `fireballPos`.
    void InvokeFire();
    // The hand takes skin[index]'s materials; the stream scrolls the new material.
    void SetSkin(int index) override;

private:
    engine::Ref<Projectile> _actualProjectile;
};

} // namespace Pellara
