/*
 * Carries a conjured ball through two phases, held and thrown, and ends it by an impact or a timed
 * shrink. Start() queues both timers; the throw timer sets _throw, which decides how Update()
 * computes each move. An impact can still come during the shrink, so both endings have to tolerate
 * each other.
 */
#include "game/enemies/projectile.h"

#include "engine/assets/prefab.h"
#include "engine/core/world.h"
#include "engine/physics/collider.h"
#include "engine/tween/tween_system.h"
#include "game/core/game.h"
#include "game/level/map.h"
#include "game/player/character.h"
#include "game/player/player.h"

namespace Pellara {

namespace {
engine::Transform* MapTransform() {
    return PLBehaviour::GAME && PLBehaviour::GAME->map() ? PLBehaviour::GAME->map()->transform() : nullptr;
}
} // namespace

void Projectile::Start() {
    Invoke("Fail", FAIL_TIME);
    Invoke("Throw", throwTime);
    // Taken at the start, not at the throw: a character that turns while the ball is in the hand
    // does not change its flight unless `controlable` is set.
    _direction = Facing();
}

engine::Vec3 Projectile::Facing() const {
    if (PLAYER && PLAYER->character()) return PLAYER->character()->transform()->forward();
    return transform()->forward();
}

void Projectile::Update() {
    const float step = world().time().fixedDeltaTime;
    engine::Vec3 move;
    // With a fixed step of 0.02 s, speed 20 gives 0.4 units per call; held at a player speed of 5
    // it is 5 x 1.5 x 0.02 = 0.15.
    if (_throw) move = (controlable ? Facing() : _direction) * speed * step;
    else move = Facing() * ((PLAYER ? PLAYER->playerSpeed() : 0.0f) * HELD_SPEED_RATIO) * step;
    // The Transform is moved, not the body: a body's move waits for the next fixed step and frames outnumber
    // steps, so two frames' moves would collapse into one. The kinematic body follows its Transform.
    transform()->SetPosition(transform()->position() + move);
}

void Projectile::Throw() {
    transform()->SetParent(MapTransform(), true);
    _throw = true;
}

void Projectile::OnTriggerEnter(engine::Collider* other) {
    if (passThrough || _exploded || !other) return;
    if (!other->CompareTag("Enemy") && !other->CompareTag("Block")) return;
    _exploded = true;
    PlayEffectRandomPitch("FireExplode");
    if (fxImpact) {
        engine::InstantiateOptions opt;
        opt.parent = MapTransform();
        opt.hasPose = true;
        opt.position = transform()->position();
        opt.rotation = transform()->rotation();
        engine::Instantiate(world(), *fxImpact, opt);
    }
    world().Destroy(gameObject());
}

void Projectile::Fail() {
    auto* tweens = world().Service<engine::TweenSystem>();
    if (!tweens) {
        world().Destroy(gameObject());
        return;
    }
    // Held as a Ref because an impact during the shrink may have destroyed the object before the
    // callback runs.
    engine::Ref<engine::GameObject> self = gameObject();
    tweens->Scale(transform(), FAIL_SCALE, FAIL_DURATION).OnComplete([self] {
        if (self) self->world().Destroy(self.Get());
    });
}

} // namespace Pellara
