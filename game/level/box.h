#pragma once
// Box: a breakable crate. About half the crates (and every `boxCoin` one) are coin crates: they look different,
// are pointed at by the coin indicators, and pay 15 to 49 coins when they break. What breaks a crate is the tag
// of the collider entering its trigger volume.
#include <memory>
#include <string>

#include "game/core/pl_behaviour.h"

namespace engine {
class Material;
class Prefab;
class Renderer;
} // namespace engine

namespace Pellara {

class Box : public PLBehaviour {
public:
    static constexpr int MIN_COINS = 15; // coins paid by a coin crate, inclusive
    static constexpr int MAX_COINS = 49;

    bool boxCoin = false;                             // always a coin crate
    std::shared_ptr<engine::Prefab> elementToCreate;  // spawned when a coin crate breaks (the coin burst)
    std::shared_ptr<engine::Material> normalBoxMat;
    std::shared_ptr<engine::Material> coinBoxMat;
    engine::Ref<engine::Renderer> renderer;

    bool isCoinBox() const { return _isCoinBox; }

    // Draws plain or coin (one draw per crate, `boxCoin` or not) and sets the look. No wiring.
    void Awake() override;
    void OnTriggerEnter(engine::Collider* other) override;

    // "Destroyer", "Bump", "Block", "Ice", "Fire" break the crate; "Slower" and "SpecialEffect" cost one of its
    // two hit points; any other tag does nothing.
    void Contact(const std::string& tag);
    // Sound, puff, the coin payout of a coin crate, then the crate's object goes at the end of the frame. A crate
    // breaks once: later calls in the same frame do nothing.
    void Destroy();

private:
    void Spawn(const std::shared_ptr<engine::Prefab>& prefab);

    bool _isCoinBox = false;
    int _hp = 2;
    bool _broken = false;
};

} // namespace Pellara
