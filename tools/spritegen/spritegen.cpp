/*
 * Reads a JSON list of sprites and paints them as RGBA pixels from signed distance functions.
 * ParseSheet checks the entries and fills them in; Paint asks Layers for the distance functions
 * and colours of a shape, samples them on a fine grid, blends the layers with Over and averages
 * the result. A shape name has to appear both in the list in ParseSheet and in the chain of tests
 * in Layers. One that is only in the list would pass parsing and come out fully transparent.
 */
#include "tools/spritegen/spritegen.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include <nlohmann/json.hpp>

namespace Pellara::Spritegen {

namespace {

using nlohmann::json;

// --- colours -------------------------------------------------------------------------------------------------

bool ParseRgba(const json& j, Rgba& out) {
    // On failure some channels of `out` may already be written, so the caller has to drop the
    // value.
    if (!j.is_string()) return false;
    const std::string s = j.get<std::string>();
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    auto hex = [&s](size_t i, uint8_t& v) {
        char* end = nullptr;
        const std::string part = s.substr(i, 2);
        const long n = std::strtol(part.c_str(), &end, 16);
        // strtol stops at the first character it cannot use, so an end short of two characters
        // means a bad digit, as in "0G".
        if (end != part.c_str() + 2) return false;
        v = static_cast<uint8_t>(n);
        return true;
    };
    // The short form keeps this opaque alpha; "#FF800080" replaces it with 128.
    out.a = 255;
    return hex(1, out.r) && hex(3, out.g) && hex(5, out.b) && (s.size() == 7 || hex(7, out.a));
}

// --- signed distances (pixels; negative inside) -------------------------------------------------------------

float RoundBox(float px, float py, float cx, float cy, float hw, float hh, float r) {
    // hw and hh are half sizes. The point is measured against the box shrunk by r, and taking r
    // off at the end rounds the corners. For half sizes 30 and 14 with r 6, a point 40 to the
    // right of the centre has qx 16 and qy -8, giving 16 - 6 = 10.
    const float qx = std::abs(px - cx) - hw + r;
    const float qy = std::abs(py - cy) - hh + r;
    const float ox = std::max(qx, 0.0f), oy = std::max(qy, 0.0f);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0f) - r;
}

float Disc(float px, float py, float cx, float cy, float r) { return std::hypot(px - cx, py - cy) - r; }

// Distance to the segment a-b, minus a half thickness.
float Capsule(float px, float py, float ax, float ay, float bx, float by, float r) {
    const float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
    // Position of the nearest point along the segment, clamped so that the ends become round caps.
    // The two ends must differ, as the squared length is the divisor.
    const float h = std::clamp((pax * bax + pay * bay) / (bax * bax + bay * bay), 0.0f, 1.0f);
    return std::hypot(pax - bax * h, pay - bay * h) - r;
}

// The corners must run clockwise on screen (y down); in the other order the inside would come out
// positive. Outside, near a corner, the result is smaller than the true distance.
float Triangle(float px, float py, float ax, float ay, float bx, float by, float cx, float cy) {
    // Inside when on the same side of all three edges; the distance is the largest edge distance.
    auto edge = [px, py](float x0, float y0, float x1, float y1) {
        const float ex = x1 - x0, ey = y1 - y0;
        const float len = std::hypot(ex, ey);
        return ((px - x0) * ey - (py - y0) * ex) / len;
    };
    return std::max({edge(ax, ay, bx, by), edge(bx, by, cx, cy), edge(cx, cy, ax, ay)});
}

// The sign is right everywhere, but inside overlapping shapes the value can understate the depth.
float Union(float a, float b) { return std::min(a, b); }

// Signed distance to a closed polygon (even-odd inside test), so a concave outline has no seams inside.
float Polygon(float px, float py, const float (*corners)[2], int count) {
    float d = 1e9f;
    bool inside = false;
    // j trails i by one, starting at the last corner, so the first pass covers the closing edge.
    for (int i = 0, j = count - 1; i < count; j = i++) {
        const float ax = corners[j][0], ay = corners[j][1], bx = corners[i][0], by = corners[i][1];
        d = std::min(d, Capsule(px, py, ax, ay, bx, by, 0));
        // Counts the edges crossed by a ray going right. The first test needs the two ends on
        // different sides of py, which also skips horizontal edges, so ay - by is not 0 in the
        // division.
        if ((by > py) != (ay > py) && px < (ax - bx) * (py - by) / (ay - by) + bx) inside = !inside;
    }
    return inside ? -d : d;
}

// A layer: a shape's distance and its colour; later layers are painted over earlier ones.
struct Layer {
    std::function<float(float, float)> d;
    Rgba color;
};

// The icons are drawn in a 100 x 100 box (y down) scaled to the sprite.
std::vector<Layer> Layers(const SpriteSheetEntry& s) {
    const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
    // Fits the box to the shorter side and centres it: a 200 x 100 sprite gets k 1, ox 50 and oy
    // 0.
    const float k = std::min(w, h) / 100.0f;
    const float ox = (w - 100 * k) / 2, oy = (h - 100 * k) / 2;
    // Maps a pixel to the 100-box and scales the distance back to pixels.
    auto box = [k, ox, oy](std::function<float(float, float)> f) {
        // The shape function is captured by value, so the returned function stays valid after this
        // call. Multiplying by k keeps the soft edge equally wide at every sprite size.
        return [f, k, ox, oy](float x, float y) { return f((x - ox) / k, (y - oy) / k) * k; };
    };
    // Uses the sprite's own width and height instead of the 100-box, so it fills sprites that are
    // not square. The radius is capped at half the shorter side, which turns a large one into a
    // pill.
    if (s.shape == "roundrect")
        return {{[w, h, r = s.radius](float x, float y) { return RoundBox(x, y, w / 2, h / 2, w / 2, h / 2, std::min(r, std::min(w, h) / 2)); }, s.color}};
    if (s.shape == "circle") return {{[w, h](float x, float y) { return Disc(x, y, w / 2, h / 2, std::min(w, h) / 2); }, s.color}};
    // The absolute value of a disc's distance minus 4 leaves a ring 4 to each side of its edge,
    // here from radius 28 to 36.
    if (s.shape == "coin")
        return {{box([](float x, float y) { return Disc(x, y, 50, 50, 50); }), s.color},
                {box([](float x, float y) { return std::abs(Disc(x, y, 50, 50, 32)) - 4; }), s.accent}};
    if (s.shape == "back")
        return {{box([](float x, float y) {
                     // The shaft starts at x 36 and the head ends at 48, so they overlap and leave
                     // no gap.
                     return Union(Triangle(x, y, 4, 50, 48, 8, 48, 92), RoundBox(x, y, 66, 50, 30, 14, 6));
                 }),
                 s.color}};
    if (s.shape == "play") return {{box([](float x, float y) { return Triangle(x, y, 14, 4, 96, 50, 14, 96); }), s.color}};
    // The shackle is a ring from radius 16 to 32, and the body covers its lower part.
    if (s.shape == "lock")
        return {{box([](float x, float y) { return Union(RoundBox(x, y, 50, 66, 40, 32, 8), std::abs(Disc(x, y, 50, 34, 24)) - 8); }), s.color},
                {box([](float x, float y) { return Union(Disc(x, y, 50, 60, 8), RoundBox(x, y, 50, 74, 4, 12, 3)); }), s.accent}};
    if (s.shape == "ad")
        return {{box([](float x, float y) { return RoundBox(x, y, 50, 50, 48, 36, 14); }), s.color},
                {box([](float x, float y) { return Triangle(x, y, 38, 30, 70, 50, 38, 70); }), s.accent}};
    if (s.shape == "star") {
        // Five points around (50, 54): a ten-corner polygon alternating outer and inner radii.
        auto star = [](float x, float y) {
            constexpr float kPi = 3.14159265f;
            float corners[10][2];
            for (int i = 0; i < 10; ++i) {
                // Starts at -90 degrees, straight up with y down, and turns 36 degrees per corner,
                // so corner 0 is at (50, 6). The lowest tips reach about y 93, which is why a
                // centre at 54 leaves similar margins above and below.
                const float a = -kPi / 2 + static_cast<float>(i) * kPi / 5, r = i % 2 == 0 ? 48.0f : 20.0f;
                corners[i][0] = 50 + r * std::cos(a), corners[i][1] = 54 + r * std::sin(a);
            }
            return Polygon(x, y, corners, 10);
        };
        return {{box(star), s.color}};
    }
    if (s.shape == "switchon" || s.shape == "switchoff") {
        // A pill with its knob (the accent colour) at the right when on, at the left when off.
        const float r = h / 2, knobX = s.shape == "switchon" ? w - r : r;
        return {{[w, h, r](float x, float y) { return RoundBox(x, y, w / 2, h / 2, w / 2, h / 2, r); }, s.color},
                {[knobX, r](float x, float y) { return Disc(x, y, knobX, r, r * 0.78f); }, s.accent}};
    }
    if (s.shape == "cross")
        return {{box([](float x, float y) { return Union(Capsule(x, y, 18, 18, 82, 82, 10), Capsule(x, y, 82, 18, 18, 82, 10)); }),
                 s.color}};
    if (s.shape == "hand") {
        // Palm, four fingers, a thumb on the left, nails in the accent colour.
        auto hand = [](float x, float y) {
            float d = RoundBox(x, y, 52, 66, 26, 24, 12);
            const float fx[4] = {32, 45, 58, 71}, top[4] = {22, 12, 14, 26};
            // The fingers start at y 60, inside the palm, so they join it. They are 13 apart with
            // a radius of 6.5, so neighbours just touch.
            for (int i = 0; i < 4; ++i) d = Union(d, Capsule(x, y, fx[i], 60, fx[i], top[i], 6.5f));
            d = Union(d, Capsule(x, y, 28, 74, 10, 50, 7));
            return d;
        };
        auto nails = [](float x, float y) {
            // Repeats the finger positions from the hand above, so the two tables have to change
            // together. Radius 4 keeps a nail inside its finger.
            const float fx[4] = {32, 45, 58, 71}, top[4] = {22, 12, 14, 26};
            float d = 1e9f;
            for (int i = 0; i < 4; ++i) d = Union(d, Capsule(x, y, fx[i], top[i] + 1, fx[i], top[i] + 4, 4));
            return Union(d, Disc(x, y, 11, 50, 4.5f));
        };
        return {{box(hand), s.color}, {box(nails), s.accent}};
    }
    // Without layers Paint leaves the image fully transparent.
    return {};
}

// Coverage of a distance over one pixel (a linear ramp one pixel wide).
float Coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Blends c over dst, which holds colours from 0 to 255 not multiplied by alpha, and alpha from 0
// to 1. An opaque 200 at coverage 0.5 over an opaque 100 gives 150.
void Over(float* dst, const Rgba& c, float coverage) {
    const float a = coverage * static_cast<float>(c.a) / 255.0f;
    const float src[3] = {static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b)};
    const float outA = a + dst[3] * (1 - a);
    for (int i = 0; i < 3; ++i) dst[i] = outA > 0 ? (src[i] * a + dst[i] * dst[3] * (1 - a)) / outA : 0;
    // Stored last, because the colour loop still needs the old alpha.
    dst[3] = outA;
}

} // namespace

bool ParseSheet(const std::string& text, std::vector<SpriteSheetEntry>& out, std::string& error) {
    // The false turns off parse exceptions, so broken text gives a discarded value that the next
    // test catches.
    const json j = json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("sprites") || !j["sprites"].is_array()) {
        error = "expected {\"sprites\": [...]}";
        return false;
    }
    static const char* shapes[] = {"roundrect", "circle", "coin", "back", "lock", "ad", "play", "star", "cross",
                                   "switchon", "switchoff", "hand"};
    // Stops at the first bad entry; the entries before it are already in `out`.
    for (size_t i = 0; i < j["sprites"].size(); ++i) {
        const json& e = j["sprites"][i];
        const std::string where = "/sprites/" + std::to_string(i);
        SpriteSheetEntry s;
        if (!e.is_object() || !e.contains("file") || !e["file"].is_string() || !e.contains("shape") || !e["shape"].is_string()) {
            error = where + ": needs \"file\" and \"shape\"";
            return false;
        }
        s.file = e["file"].get<std::string>();
        s.shape = e["shape"].get<std::string>();
        if (std::find(std::begin(shapes), std::end(shapes), s.shape) == std::end(shapes)) {
            error = where + ": unknown shape '" + s.shape + "'";
            return false;
        }
        if (auto it = e.find("size"); it != e.end()) {
            // The type tests come first, so get<int>() is only reached for two integers.
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer() ||
                (*it)[0].get<int>() < 1 || (*it)[1].get<int>() < 1 || (*it)[0].get<int>() > 4096 || (*it)[1].get<int>() > 4096) {
                error = where + "/size: expected [width, height] in pixels, 1 to 4096";
                return false;
            }
            s.width = (*it)[0].get<int>();
            s.height = (*it)[1].get<int>();
        }
        // A missing radius or outline width counts as 0, and Paint draws no outline for 0.
        s.radius = e.value("radius", 0.0f);
        s.outlineWidth = e.value("outlineWidth", 0.0f);
        // A missing colour keeps the value the entry was created with; one that is present but
        // malformed rejects the sheet.
        for (auto [key, target] : {std::pair{"color", &s.color}, std::pair{"outline", &s.outline}, std::pair{"accent", &s.accent}})
            if (e.contains(key) && !ParseRgba(e[key], *target)) {
                error = where + "/" + key + ": expected \"#RRGGBB\" or \"#RRGGBBAA\"";
                return false;
            }
        out.push_back(std::move(s));
    }
    return true;
}

std::vector<uint8_t> Paint(const SpriteSheetEntry& sprite) {
    const std::vector<Layer> layers = Layers(sprite);
    std::vector<uint8_t> pixels(static_cast<size_t>(sprite.width) * static_cast<size_t>(sprite.height) * 4, 0);
    // Supersampled 4 x 4 per pixel; the outline is the first layer's shape grown by outlineWidth.
    constexpr int kSamples = 4;
    for (int y = 0; y < sprite.height; ++y)
        for (int x = 0; x < sprite.width; ++x) {
            float acc[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of the sub-pixels: 0.125, 0.375, 0.625 and 0.875.
                    const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) / kSamples;
                    const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) / kSamples;
                    float c[4] = {0, 0, 0, 0};
                    if (sprite.outlineWidth > 0 && !layers.empty()) {
                        float d = 1e9f;
                        for (const Layer& l : layers) d = std::min(d, l.d(px, py));
                        // The outline colour first fills the silhouette of all layers together.
                        // Scaling the distance by kSamples makes the soft edge one sub-pixel wide
                        // instead of a whole pixel.
                        Over(c, sprite.outline, Coverage(d * kSamples));
                    }
                    for (size_t i = 0; i < layers.size(); ++i) {
                        // Shrinks the first layer so that the outline colour shows as a band along
                        // the inside of its edge. With width 3, a point 2 pixels inside has
                        // distance -2 + 3 = 1 and stays uncovered. Later layers keep their size.
                        const float inset = i == 0 && sprite.outlineWidth > 0 ? sprite.outlineWidth : 0;
                        Over(c, layers[i].color, Coverage((layers[i].d(px, py) + inset) * kSamples));
                    }
                    // Colours are weighted by alpha, so empty samples do not darken the edge.
                    for (int i = 0; i < 4; ++i) acc[i] += i < 3 ? c[i] * c[3] : c[3];
                }
            const size_t o = (static_cast<size_t>(y) * static_cast<size_t>(sprite.width) + static_cast<size_t>(x)) * 4;
            const float n = kSamples * kSamples;
            const float alpha = acc[3] / n;
            // Dividing by the summed alpha undoes the weighting. If 8 of 16 samples are opaque
            // with red 255 and the rest are empty, red stays 255 and alpha becomes 128.
            for (int i = 0; i < 3; ++i)
                pixels[o + static_cast<size_t>(i)] = static_cast<uint8_t>(alpha > 0 ? std::lround(std::clamp(acc[i] / acc[3], 0.0f, 255.0f)) : 0);
            pixels[o + 3] = static_cast<uint8_t>(std::lround(alpha * 255));
        }
    return pixels;
}

} // namespace Pellara::Spritegen
