/*
 * Gives loaded resources their identity and reads and writes RGBA8 texels as float colours.
 */
#include "engine/assets/asset.h"

#include <algorithm>

namespace engine {

// "Sounds/Effects/Win" gives the name "Win"; a path without a slash is its own name.
void Asset::SetIdentity(std::string path) {
    path_ = std::move(path);
    const size_t slash = path_.find_last_of('/');
    name_ = slash == std::string::npos ? path_ : path_.substr(slash + 1);
}

Texture::Texture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * static_cast<size_t>(h) * 4, 0) {}

// Coordinates outside clamp to the edge texel, whereas SetPixel ignores them.
Color Texture::GetPixel(int x, int y) const {
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4 || width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    x = std::clamp(x, 0, width - 1);
    y = std::clamp(y, 0, height - 1);
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

// Leaves `version` alone, so call Apply once after a group of writes.
void Texture::SetPixel(int x, int y, const Color& c) {
    if (x < 0 || y < 0 || x >= width || y >= height) return;
    if (pixels.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
    uint8_t* p = &pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4];
    // Adding 0.5 rounds to nearest: 0.5 becomes 128.0 and is stored as 128.
    auto to8 = [](float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    p[0] = to8(c.r);
    p[1] = to8(c.g);
    p[2] = to8(c.b);
    p[3] = to8(c.a);
}

std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>(*this);
    // The suffix keeps the copy's path apart from the cached original's.
    m->SetIdentity(path() + " (Instance)");
    return m;
}

} // namespace engine
