#pragma once
// Resources: every loaded file is an Asset, cached by the AssetDatabase under its path without extension.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {

class Asset {
public:
    virtual ~Asset() = default;
    // The file name without folder or extension ("Win" for "Sounds/Effects/Win.wav").
    const std::string& name() const { return name_; }
    // The path under the assets folder, without extension.
    const std::string& path() const { return path_; }
    void SetIdentity(std::string path);

private:
    std::string name_;
    std::string path_;
};

// A text file (.json, .txt).
class TextAsset final : public Asset {
public:
    std::string text;
};

// RGBA8 pixels, row 0 at the bottom. `version` grows whenever the pixels change, so the renderer re-uploads.
class Texture final : public Asset {
public:
    Texture() = default;
    Texture(int width, int height);
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels; // width * height * 4; empty for a texture loaded without pixels
                                 // (GetPixel reads transparent black, SetPixel does nothing)
    uint64_t version = 1;
    bool readable = true;

    Color GetPixel(int x, int y) const;
    void SetPixel(int x, int y, const Color& c);
    // Marks the pixels changed (the caller "applies" them).
    void Apply() { ++version; }
};

// A rectangle of a texture with a pivot, for UI images.
class Sprite final : public Asset {
public:
    std::shared_ptr<Texture> texture;
    Vec4 rect{0, 0, 0, 0}; // x, y, width, height in pixels
    Vec2 pivot{0.5f, 0.5f};
    Vec4 border{0, 0, 0, 0}; // left, bottom, right, top in pixels, for sliced drawing
};

// A surface description for renderers: colour, main texture with offset and scale, transparency.
class Material final : public Asset {
public:
    Color color;
    std::shared_ptr<Texture> mainTexture;
    Vec2 mainTextureOffset{0, 0}; // the "_MainTex" offset
    Vec2 mainTextureScale{1, 1};
    bool transparent = false;
    bool unlit = false;
    Color emission{0, 0, 0, 1};

    // A copy sharing the texture, so one renderer can change its colour alone.
    std::shared_ptr<Material> Clone() const;
};

} // namespace engine
