/*
 * Starts all the motion of a short effect at once, as tweens on its direct children, and schedules
 * the object's removal for the moment they end.
 */
#include "game/level/fx_puff.h"

#include <cmath>

#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"

namespace Pellara {

void FxPuff::Start() {
    if (auto* tweens = world().Service<engine::TweenSystem>()) {
        const std::vector<engine::Transform*> children = transform()->children();
        for (engine::Transform* child : children) {
            tweens->Scale(child, child->localScale() * grow, duration);
            if (fade)
                for (engine::Renderer* r : child->gameObject()->GetComponentsInChildren<engine::Renderer>())
                    for (const std::shared_ptr<engine::Material>& m : r->materials()) tweens->Fade(m, 0.0f, duration);
            if (spread > 0) {
                const float angle = glm::radians(world().random().Range(0.0f, 360.0f));
                const float reach = world().random().Range(spread * 0.3f, spread);
                // The reach is at least 30% of `spread`: with spread 2 a child lands 0.6 to 2
                // units away. The offset has no y part, so it lands at its starting height.
                const engine::Vec3 end = child->position() + engine::Vec3(std::cos(angle), 0, std::sin(angle)) * reach;
                tweens->Jump(child, end, jumpPower, 1, duration);
            }
        }
    }
    // Outside the tween check, so the object also goes when there is no tween service.
    world().Destroy(gameObject(), duration);
}

} // namespace Pellara
