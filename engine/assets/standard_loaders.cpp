/*
 * Turns file bytes into text, texture, sprite and material assets, and ties each decoder to an
 * asset type and extension in the database. The decoders hold no state of their own: each takes
 * one file and returns a finished asset or null. Sprites and materials don't decode images but ask
 * the database for a Texture, so they depend on the ".png" Texture loader chosen at registration.
 * That choice also decides whether textures carry pixels or just a size.
 */
#include <nlohmann/json.hpp>
#include <stb/stb_image.h>

#include "engine/assets/asset_database.h"
#include "engine/assets/prefab.h"
#include "engine/core/json_text.h"

namespace engine {

using nlohmann::json;

namespace {

// The bytes are kept verbatim. A ".json" file isn't parsed here, so malformed JSON still loads as
// text.
std::shared_ptr<Asset> LoadText(const AssetFile& file, AssetDatabase&) {
    auto t = std::make_shared<TextAsset>();
    t->text = file.bytes;
    return t;
}

// The final argument 4 makes stb_image expand every image to four channels, whatever the file
// holds; `channels` receives the file's own count and is ignored. That is why a row is always w *
// 4 bytes.
std::shared_ptr<Texture> DecodePng(const AssetFile& file, AssetDatabase& db) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(file.bytes.data()),
                                          static_cast<int>(file.bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        db.ReportError(file.fullPath, "", std::string("not a readable PNG image (") + stbi_failure_reason() + ")");
        return nullptr;
    }
    auto tex = std::make_shared<Texture>(w, h);
    // Files store the top row first; textures keep row 0 at the bottom.
    const size_t row = static_cast<size_t>(w) * 4;
    // With h = 3, destination rows 0, 1, 2 take source rows 2, 1, 0. The stb buffer can be freed
    // afterwards because the texture has its own copy.
    for (int y = 0; y < h; ++y)
        std::copy_n(data + static_cast<size_t>(h - 1 - y) * row, row, tex->pixels.data() + static_cast<size_t>(y) * row);
    stbi_image_free(data);
    return tex;
}

// Parses the image header without decoding pixels, so damage further into the file goes unnoticed
// here while DecodePng would report it. Code that needs pixel data has to check `readable` first.
std::shared_ptr<Texture> ReadPngSize(const AssetFile& file, AssetDatabase& db) {
    int w = 0, h = 0, channels = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(file.bytes.data()), static_cast<int>(file.bytes.size()),
                               &w, &h, &channels)) {
        db.ReportError(file.fullPath, "", std::string("not a readable PNG image (") + stbi_failure_reason() + ")");
        return nullptr;
    }
    auto tex = std::make_shared<Texture>();
    tex->width = w;
    tex->height = h;
    tex->readable = false;
    return tex;
}

// Needs just the texture's size, so it works with either PNG decoder. The rect is in pixels and
// spans the whole image: 64 by 32 gives {0, 0, 64, 32}. A failed texture makes the sprite null
// with no second report.
std::shared_ptr<Asset> LoadSprite(const AssetFile& file, AssetDatabase& db) {
    // The sprite shares the texture loaded under the same path.
    auto tex = std::static_pointer_cast<Texture>(db.Load(file.path, typeid(Texture)));
    if (!tex) return nullptr;
    auto sprite = std::make_shared<Sprite>();
    sprite->texture = tex;
    sprite->rect = {0, 0, static_cast<float>(tex->width), static_cast<float>(tex->height)};
    return sprite;
}

// Accepts an HTML colour string or an array of three or four numbers. Alpha defaults to 1, so [1,
// 0.5, 0] becomes (1, 0.5, 0, 1). For arrays, `out` is written after all elements have parsed, so
// a bad one leaves it unchanged.
bool ReadColor(const json& j, Color& out) {
    if (j.is_string()) return ParseHtmlColor(j.get_ref<const std::string&>().c_str(), out);
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float c[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i)
        if (!JsonToFloat(j[i], c[i])) return false;
    out = {c[0], c[1], c[2], c[3]};
    return true;
}

bool ReadVec2(const json& j, Vec2& out) {
    Vec2 v;
    if (!j.is_array() || j.size() != 2 || !JsonToFloat(j[0], v.x) || !JsonToFloat(j[1], v.y)) return false;
    out = v;
    return true;
}

// Strict by design of the loop: the first unknown key or badly typed value rejects the whole
// material, while absent keys keep Material's defaults.
std::shared_ptr<Asset> LoadMaterial(const AssetFile& file, AssetDatabase& db) {
    json j;
    JsonTextError error;
    if (!ReadJsonText(file.bytes, j, error)) {
        db.ReportError(file.fullPath, error.pointer.empty() ? "/" : error.pointer, error.message);
        return nullptr;
    }
    if (!j.is_object()) {
        db.ReportError(file.fullPath, "/", "a material must be a JSON object");
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& key = it.key();
        const json& v = it.value();
        bool ok = true;
        // The type tests sit inside the conditions, so "unlit": 1 matches no branch and ends in
        // the last else, reported just like a misspelled key.
        if (key == "color") ok = ReadColor(v, m->color);
        else if (key == "emission") ok = ReadColor(v, m->emission);
        else if (key == "offset") ok = ReadVec2(v, m->mainTextureOffset);
        else if (key == "scale") ok = ReadVec2(v, m->mainTextureScale);
        else if (key == "transparent" && v.is_boolean()) m->transparent = v.get<bool>();
        else if (key == "unlit" && v.is_boolean()) m->unlit = v.get<bool>();
        else if (key == "texture" && v.is_string()) {
            m->mainTexture = std::static_pointer_cast<Texture>(db.Load(v.get<std::string>(), typeid(Texture)));
            if (!m->mainTexture) {
                db.ReportError(file.fullPath, "/texture", "no texture '" + v.get<std::string>() + "'");
                return nullptr;
            }
        } else ok = false;
        if (!ok) {
            // Appended rather than "/" + token: GCC 12 reports that sum as an overlapping copy at -O2.
            std::string pointer = "/";
            pointer += JsonPointerToken(key);
            db.ReportError(file.fullPath, pointer, "unknown field or wrong value");
            return nullptr;
        }
    }
    return m;
}

} // namespace

// Texture and Sprite share ".png", so the requested type selects the loader; LoadSprite relies on
// this when it loads its own path again as a Texture.
void RegisterStandardLoaders(AssetDatabase& db, ImageDecoding images) {
    db.RegisterLoader(typeid(TextAsset), ".json", LoadText);
    db.RegisterLoader(typeid(TextAsset), ".txt", LoadText);
    if (images == ImageDecoding::Pixels)
        db.RegisterLoader(typeid(Texture), ".png", [](const AssetFile& f, AssetDatabase& d) -> std::shared_ptr<Asset> {
            return DecodePng(f, d);
        });
    else
        db.RegisterLoader(typeid(Texture), ".png", [](const AssetFile& f, AssetDatabase& d) -> std::shared_ptr<Asset> {
            return ReadPngSize(f, d);
        });
    db.RegisterLoader(typeid(Sprite), ".png", LoadSprite);
    db.RegisterLoader(typeid(Material), ".mat", LoadMaterial);
    RegisterPrefabLoaders(db);
}

} // namespace engine
