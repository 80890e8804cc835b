/*
 * Reads and changes material colours, taking the shared material for reads and the renderer's own
 * instances for writes, and swaps materials by replacing the whole slot list at once.
 */
#include "util/renderer_extensions.h"

#include "engine/assets/asset.h"
#include "engine/render/renderer.h"

namespace Pellara {

float PlRendererExtensions::GetOpacity(const engine::Renderer& that) {
    // Read from the slot as assigned: reading must not turn a shared material into an instance.
    const std::shared_ptr<engine::Material> first = that.sharedMaterial();
    // A result of 0 can mean a missing material or a fully transparent one.
    return first ? first->color.a : 0.0f;
}

void PlRendererExtensions::SetOpacity(engine::Renderer& that, float a) {
    for (const std::shared_ptr<engine::Material>& m : that.materials())
        if (m) m->color.a = a;
}

void PlRendererExtensions::SetColor(engine::Renderer& that, const engine::Color& color) {
    for (const std::shared_ptr<engine::Material>& m : that.materials())
        if (m) m->color = color;
}

void PlRendererExtensions::ChangeAllMaterial(engine::Renderer& that, const std::shared_ptr<engine::Material>& m) {
    if (that.sharedMaterials.empty()) return;
    // The list is filled with one pointer, so all slots refer to the same material object.
    that.SetMaterials(std::vector<std::shared_ptr<engine::Material>>(that.sharedMaterials.size(), m));
}

} // namespace Pellara
