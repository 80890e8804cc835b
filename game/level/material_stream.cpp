/*
 * Fetches one material instance when enabled and sets its texture offset from the clock each
 * frame, so no rounding error builds up from adding small shifts.
 */
#include "game/level/material_stream.h"

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/renderer.h"

namespace Pellara {

void MaterialStream::OnEnable() { Init(); }

void MaterialStream::Init() {
    engine::Renderer* r = GetComponent<engine::Renderer>();
    // A missing renderer or a negative index leaves this null, and Update then does nothing.
    _render = r && materialIndex >= 0 ? r->GetMaterialInstance(static_cast<size_t>(materialIndex)) : nullptr;
}

void MaterialStream::Update() {
    if (!_render) return;
    const float t = static_cast<float>(world().time().time);
    _render->mainTextureOffset = engine::Vec2(t * scrollSpeed.x, t * scrollSpeed.y);
}

} // namespace Pellara
