#pragma once
// Colour, opacity and material swaps over every material slot of a renderer. Colour changes go through the
// renderer's own material instances, so the shared material assets stay as they are.
#include <memory>

#include "engine/core/math.h"

namespace engine {
class Material;
class Renderer;
} // namespace engine

namespace Pellara {

struct PlRendererExtensions {
    // Alpha of slot 0's colour; 0 when the renderer has no material there.
    static float GetOpacity(const engine::Renderer& that);
    // Sets the alpha of every slot's colour to `a`, keeping red, green and blue.
    static void SetOpacity(engine::Renderer& that, float a);
    // Sets the colour of every slot.
    static void SetColor(engine::Renderer& that, const engine::Color& color);
    // When the renderer has slots, puts `m` (shared) in every one of them; the slot count stays.
    static void ChangeAllMaterial(engine::Renderer& that, const std::shared_ptr<engine::Material>& m);
};

} // namespace Pellara
