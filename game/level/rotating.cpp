/*
 * Turns its object a little further each frame, in proportion to the frame time.
 */
#include "game/level/rotating.h"

#include "engine/core/world.h"

namespace Pellara {

void Rotating::Update() {
    const float length = glm::length(axis);
    if (length <= 0) return;
    const float angle = glm::radians(speed * world().time().deltaTime);
    // Multiplying on the right makes the axis local; angleAxis needs a unit axis, hence the
    // division.
    transform()->SetLocalRotation(transform()->localRotation() * glm::angleAxis(angle, axis / length));
}

} // namespace Pellara
