/*
 * Copies textures and sprites on the CPU and swaps one colour for another in a texture's pixels.
 * Copying a sprite goes through the plain texture copy, so it depends on the source's CPU pixels,
 * while DuplicateReadable gets its pixels through the render system instead.
 */
#include "util/texture_extensions.h"

#include "engine/render/render_system.h"

namespace Pellara {

std::shared_ptr<engine::Texture> PlTextureExtensions::Duplicate(const engine::Texture& that) {
    auto copy = std::make_shared<engine::Texture>(that.width, that.height);
    if (that.pixels.size() == copy->pixels.size()) copy->pixels = that.pixels;
    return copy;
}

std::shared_ptr<engine::Texture> PlTextureExtensions::DuplicateReadable(const engine::Texture& that,
                                                                        engine::RenderSystem& render) {
    std::shared_ptr<engine::Texture> copy = render.RenderTextureToTexture(that);
    if (copy) copy->Apply();
    return copy;
}

void PlTextureExtensions::ReplaceColor(engine::Texture& that, const engine::Color& color,
                                       const engine::Color& colorReplace) {
    for (int y = 0; y < that.height; ++y) {
        for (int x = 0; x < that.width; ++x) {
            const engine::Color p = that.GetPixel(x, y);
            const float dr = p.r - color.r, dg = p.g - color.g, db = p.b - color.b, da = p.a - color.a;
            // Alpha counts in the match as much as red, green and blue. The limit is a distance of
            // 1e-5, far below one 8-bit step (1/255, about 0.0039), so neighbouring 8-bit shades
            // are left alone.
            if (dr * dr + dg * dg + db * db + da * da < 1e-10f) that.SetPixel(x, y, colorReplace);
        }
    }
}

std::shared_ptr<engine::Sprite> PlSpriteExtensions::Duplicate(const engine::Sprite& that) {
    auto sprite = std::make_shared<engine::Sprite>();
    if (that.texture) {
        sprite->texture = PlTextureExtensions::Duplicate(*that.texture);
        // The source's own rect is not carried over: a sprite showing a 16 by 16 part of a 64 by
        // 32 texture gives one showing all 64 by 32.
        sprite->rect = {0, 0, static_cast<float>(sprite->texture->width), static_cast<float>(sprite->texture->height)};
    }
    sprite->pivot = {0.5f, 0.5f};
    return sprite;
}

} // namespace Pellara
