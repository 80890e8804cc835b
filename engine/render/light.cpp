/*
 * Registers enabled lights with the render system, and removes them through `system_` when
 * disabled.
 */
#include "engine/render/light.h"

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

void Light::OnEnable() {
    if (auto* rs = world().Service<RenderSystem>()) rs->Add(this);
}

void Light::OnDisable() {
    if (system_) system_->Remove(this);
}

} // namespace engine
