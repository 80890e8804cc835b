#pragma once
// Texture and sprite copies made in code (recoloured UI pieces), and colour replacement on the CPU pixels.
// Nothing here uploads: the caller calls Apply() on a texture once it has finished changing its pixels.
#include <memory>

#include "engine/assets/asset.h"

namespace engine {
class RenderSystem;
}

namespace Pellara {

struct PlTextureExtensions {
    // A new texture of the same size with the pixels copied, not applied. A texture whose pixel store does not
    // match its size (not readable on the CPU) gives a transparent copy: use DuplicateReadable.
    static std::shared_ptr<engine::Texture> Duplicate(const engine::Texture& that);
    // Copies a texture that need not be readable by drawing it into a temporary render target of its size and
    // reading that back (the render target bound before is bound again); the copy is applied. Null when the
    // renderer has no graphics context.
    static std::shared_ptr<engine::Texture> DuplicateReadable(const engine::Texture& that, engine::RenderSystem& render);
    // Every pixel equal to `color` (squared RGBA distance below 1e-10) becomes `colorReplace`; not applied.
    static void ReplaceColor(engine::Texture& that, const engine::Color& color, const engine::Color& colorReplace);
};

struct PlSpriteExtensions {
    // A new sprite over a duplicate of the sprite's texture, covering the whole texture, pivot at the centre.
    // A sprite without a texture gives a sprite without one.
    static std::shared_ptr<engine::Sprite> Duplicate(const engine::Sprite& that);
};

} // namespace Pellara
