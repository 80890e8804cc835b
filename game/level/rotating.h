#pragma once
// Rotating: spins its object about `axis` (in its own space) at `speed` degrees per second of game time.
#include "engine/core/math.h"
#include "game/core/pl_behaviour.h"

namespace Pellara {

class Rotating : public PLBehaviour {
public:
    float speed = 20;             // degrees per second
    engine::Vec3 axis{0, 1, 0};   // local axis; a zero axis turns nothing

    void Update() override;
};

} // namespace Pellara
