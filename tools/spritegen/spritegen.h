#pragma once
// The UI sprite painter: flat shapes (rounded rectangles, discs) and small icons (coin, back arrow, padlock, ad
// badge, play triangle, a hand) drawn from signed distances with a dark outline, antialiased, as RGBA images.
// A sheet (JSON) lists the sprites: {"sprites": [{"file": "UI/ButtonGreen", "shape": "roundrect", "size": [640,
// 200], "radius": 90, "color": "#3CC85A", "outline": "#1E5A2A", "outlineWidth": 10, "accent": "#FFFFFF"}]}.
#include <cstdint>
#include <string>
#include <vector>

namespace Pellara::Spritegen {

struct Rgba {
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

// One sprite of a sheet: the file it is written to, what is drawn and in which colours.
struct SpriteSheetEntry {
    std::string file;  // output path under the sprites folder, without ".png"
    std::string shape; // roundrect, circle, coin, back, lock, ad, play, star, cross, switchon, switchoff, hand
    int width = 64, height = 64;
    float radius = 0;       // roundrect corner radius, pixels
    Rgba color;             // fill
    Rgba outline{0, 0, 0, 255};
    float outlineWidth = 0; // pixels
    Rgba accent;            // second colour of icons (nails, coin ring, badge symbol)
};

// Parses a sheet; false with `error` naming the entry at fault.
bool ParseSheet(const std::string& json, std::vector<SpriteSheetEntry>& out, std::string& error);
// Paints one sprite: width * height RGBA pixels, top row first.
std::vector<uint8_t> Paint(const SpriteSheetEntry& sprite);

} // namespace Pellara::Spritegen
