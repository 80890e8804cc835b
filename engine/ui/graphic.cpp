/*
 * Gives drawable UI components their colour, hit testing and dirty marking, and turns an image
 * into quads or triangles for the UI renderer. Image::Draw computes the sprite's texture
 * coordinates, optionally shrinks the rectangle to the sprite's aspect, and then emits nine
 * slices, a partial fill or one quad. Partial fills are built by FillPolygon in a unit square, so
 * the same points can be mapped to both screen positions and texture coordinates. Shapes are
 * worked out in local canvas units and pass through the context's transform only when emitted.
 */
#include "engine/ui/graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

// --- Graphic ---------------------------------------------------------------------------------------------------

void Graphic::SetAlpha(float a) {
    Color c = color_;
    c.a = a;
    SetColor(c);
}

// Only alpha takes the widget and inherited factors; red, green and blue are just colour times
// tint.
Color Graphic::DrawColor(float inheritedAlpha) const {
    return {color_.r * tint_.r, color_.g * tint_.g, color_.b * tint_.b,
            color_.a * tint_.a * widgetAlpha_ * inheritedAlpha};
}

RectTransform* Graphic::rectTransform() const { return gameObject()->GetComponent<RectTransform>(); }

bool Graphic::HitTest(Vec2 screen) const {
    const RectTransform* rt = rectTransform();
    if (!rt) return false;
    Vec2 local;
    // The point is brought into local space instead of the rectangle onto the screen, so a rotated
    // or scaled element is tested by its true shape. A transform that cannot be inverted is never
    // hit.
    return rt->placedToScreen().Invert(screen, local) && rt->placedRect().Contains(local);
}

void Graphic::Awake() {
    if (!gameObject()->GetComponent<RectTransform>()) gameObject()->AddComponent<RectTransform>();
}

void Graphic::OnEnable() {
    // The world may have no UiSystem, in which case there is nothing to mark.
    if (UiSystem* ui = world().Service<UiSystem>()) ui->MarkDirty();
}

void Graphic::OnDisable() {
    if (UiSystem* ui = world().Service<UiSystem>()) ui->MarkDirty();
}

// --- fills -----------------------------------------------------------------------------------------------------

namespace {

constexpr float kPi = 3.14159265358979f;

// Where a ray from `c` (inside or on the unit square) in direction `angle` (radians) leaves the square.
Vec2 ExitPoint(Vec2 c, float angle) {
    const Vec2 d{std::cos(angle), std::sin(angle)};
    // Takes the nearest of the sides the ray is heading for. From (0.5, 0.5) at angle 0 only the
    // right side counts: t = 0.5, giving (1, 0.5). The small limits keep a ray parallel to a side
    // from dividing by almost zero.
    float t = 1e9f;
    if (d.x > 1e-6f) t = std::min(t, (1 - c.x) / d.x);
    if (d.x < -1e-6f) t = std::min(t, -c.x / d.x);
    if (d.y > 1e-6f) t = std::min(t, (1 - c.y) / d.y);
    if (d.y < -1e-6f) t = std::min(t, -c.y / d.y);
    return glm::clamp(c + d * t, Vec2(0), Vec2(1));
}

// Builds a fan of triangles around `centre`. Half a turn clockwise from the bottom of a centred
// fill meets the corners (0, 0) at 45 degrees and (0, 1) at 135, so with the two ends there are
// four points and three triangles covering the left half.
void Radial(Vec2 centre, float startDeg, float sweepDeg, std::vector<Vec2>& out) {
    const float start = startDeg * kPi / 180;
    const float sweep = sweepDeg * kPi / 180;
    const float sign = sweep < 0 ? -1.0f : 1.0f;
    const float span = std::abs(sweep);
    // The boundary: the start ray's exit, the square's corners inside the sweep in sweep order, the end's exit.
    std::vector<std::pair<float, Vec2>> points;
    points.push_back({0.0f, ExitPoint(centre, start)});
    const Vec2 corners[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (const Vec2& k : corners) {
        const Vec2 d = k - centre;
        // A corner fill has its centre on one of the corners, which has no direction from itself.
        if (glm::length(d) < 1e-6f) continue;
        // The angle travelled from the start in the direction of the sweep, brought into [0, 2
        // pi). Clockwise from -90 degrees, a corner at -45 gives -45, which becomes 315.
        float rel = (std::atan2(d.y, d.x) - start) * sign;
        rel = std::fmod(rel, 2 * kPi);
        if (rel < 0) rel += 2 * kPi;
        // Corners that coincide with either end are dropped, as they would only add triangles
        // without area.
        if (rel > 1e-5f && rel < span - 1e-5f) points.push_back({rel, k});
    }
    points.push_back({span, ExitPoint(centre, start + sweep)});
    // The corners were added in a fixed order, which need not be the order the sweep meets them.
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        out.push_back(centre);
        out.push_back(points[i].second);
        out.push_back(points[i + 1].second);
    }
}

} // namespace

void FillPolygon(Image::FillMethod method, int origin, bool clockwise, float amount, std::vector<Vec2>& out) {
    out.clear();
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (amount <= 0) return;
    using M = Image::FillMethod;
    if (method == M::Horizontal || method == M::Vertical) {
        float lo = 0, hi = amount;
        // Origin 1 fills from the far side: an amount of 0.25 covers 0.75 to 1. Other origins fill
        // from the near side.
        if (origin == 1) lo = 1 - amount, hi = 1;
        Vec2 a, b, c, d;
        if (method == M::Horizontal) a = {lo, 0}, b = {hi, 0}, c = {hi, 1}, d = {lo, 1};
        else a = {0, lo}, b = {1, lo}, c = {1, hi}, d = {0, hi};
        out.insert(out.end(), {a, b, c, a, c, d});
        return;
    }
    const float dir = clockwise ? -1.0f : 1.0f;
    // Wraps out-of-range and negative origins into 0 to 3, so the tables below are never indexed
    // outside; -1 becomes 3.
    const int o = ((origin % 4) + 4) % 4;
    if (method == M::Radial360) {
        static const float starts[4] = {-90, 0, 90, 180};
        Radial({0.5f, 0.5f}, starts[o], dir * 360 * amount, out);
    } else if (method == M::Radial180) {
        static const Vec2 centres[4] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};
        static const float inward[4] = {90, 0, -90, 180};
        // `inward` points from the edge's middle into the rectangle. Stepping back 90 degrees
        // against the turn starts the sweep along the edge: from the bottom, clockwise, it starts
        // at 180 and passes up through 90 to 0.
        Radial(centres[o], inward[o] - dir * 90, dir * 180 * amount, out);
    } else {
        static const Vec2 centres[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        static const float inward[4] = {45, -45, -135, 135};
        // The same idea with half of a right angle: from the lower-left corner, clockwise, the
        // sweep starts at 90 along the left edge and ends at 0 along the bottom.
        Radial(centres[o], inward[o] - dir * 45, dir * 90 * amount, out);
    }
}

// --- Image -----------------------------------------------------------------------------------------------------

void Image::SetFillAmount(float amount) {
    // NaN is tested first because std::clamp would pass it through.
    fillAmount_ = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
}

namespace {

// The sprite's rectangle as (uMin, vMin, uMax, vMax) of its texture.
Vec4 SpriteUv(const Sprite* sprite) {
    if (!sprite || !sprite->texture || sprite->texture->width <= 0 || sprite->texture->height <= 0) return {0, 0, 1, 1};
    const float w = static_cast<float>(sprite->texture->width), h = static_cast<float>(sprite->texture->height);
    Vec4 r = sprite->rect;
    // An empty sprite rectangle stands for the whole texture. Otherwise (32, 0, 32, 64) in a 128
    // by 64 texture gives (0.25, 0, 0.5, 1).
    if (r.z <= 0 || r.w <= 0) r = {0, 0, w, h};
    return {r.x / w, r.y / h, (r.x + r.z) / w, (r.y + r.w) / h};
}

Vec2 Lerp2(Vec2 a, Vec2 b, Vec2 t) { return a + (b - a) * t; }

} // namespace

void Image::Draw(const UiDrawContext& ctx) {
    const Color col = DrawColor(ctx.alpha);
    if (col.a <= 0) return;
    const std::shared_ptr<Texture> tex = sprite ? sprite->texture : nullptr;
    const Vec4 uv = SpriteUv(sprite.get());
    UiBox r = ctx.rect;

    auto quad = [&](Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi) {
        // Each corner is transformed on its own, in the order lower-left, lower-right,
        // upper-right, upper-left, so rotation is kept.
        const Vec2 corners[4] = {ctx.toScreen.Apply(lo), ctx.toScreen.Apply({hi.x, lo.y}), ctx.toScreen.Apply(hi),
                                 ctx.toScreen.Apply({lo.x, hi.y})};
        ctx.out.DrawQuad(corners, tex, {uvLo.x, uvLo.y, uvHi.x, uvHi.y}, col);
    };

    // Done before the type is looked at, so sliced and filled images are fitted too. A 100 by 50
    // sprite in a 100 by 100 rectangle becomes 100 by 50.
    if (preserveAspect && sprite && sprite->rect.z > 0 && sprite->rect.w > 0 && r.width > 0 && r.height > 0) {
        const float aspect = sprite->rect.z / sprite->rect.w;
        Vec2 size{r.width, r.height};
        if (size.x / size.y > aspect) size.x = size.y * aspect;
        else size.y = size.x / aspect;
        // The local origin is the pivot, so its fraction can be recovered from the rectangle: a
        // minimum of -50 with size 100 gives 0.5. The spare room is then split by that fraction,
        // which keeps the pivot in place.
        const Vec2 pivot = -r.min() / r.size();
        const Vec2 lo = r.min() + (r.size() - size) * pivot;
        r = {lo.x, lo.y, size.x, size.y};
    }

    const Vec2 uvLo{uv.x, uv.y}, uvHi{uv.z, uv.w};
    // A sliced image without a border falls through to the plain quad at the end.
    if (type == Type::Sliced && sprite && sprite->border != Vec4(0)) {
        const Vec4 b = sprite->border; // left, bottom, right, top (pixels = canvas units)
        // Borders shrink together when the rectangle is smaller than them.
        const float sx = (b.x + b.z) > r.width && (b.x + b.z) > 0 ? r.width / (b.x + b.z) : 1.0f;
        const float sy = (b.y + b.w) > r.height && (b.y + b.w) > 0 ? r.height / (b.y + b.w) : 1.0f;
        // Borders of 20 and 20 in a width of 30 are scaled by 0.75 to 15 each, leaving no middle
        // column.
        const float xs[4] = {r.x, r.x + b.x * sx, r.x + r.width - b.z * sx, r.x + r.width};
        const float ys[4] = {r.y, r.y + b.y * sy, r.y + r.height - b.w * sy, r.y + r.height};
        const Vec2 texSize = sprite->texture ? Vec2(sprite->texture->width, sprite->texture->height) : Vec2(1);
        // Texture borders are not scaled by sx or sy, so a shrunken border still shows its whole
        // part of the sprite.
        const float us[4] = {uv.x, uv.x + b.x / texSize.x, uv.z - b.z / texSize.x, uv.z};
        const float vs[4] = {uv.y, uv.y + b.y / texSize.y, uv.w - b.w / texSize.y, uv.w};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                if (i == 1 && j == 1 && !fillCenter) continue;
                // Skips slices with no area, such as the middle when the borders use up the
                // rectangle.
                if (xs[i + 1] <= xs[i] || ys[j + 1] <= ys[j]) continue;
                quad({xs[i], ys[j]}, {xs[i + 1], ys[j + 1]}, {us[i], vs[j]}, {us[i + 1], vs[j + 1]});
            }
        return;
    }
    if (type == Type::Filled) {
        if (fillAmount_ <= 0) return;
        // A full fill needs no polygon and uses the plain quad below.
        if (fillAmount_ < 1) {
            std::vector<Vec2> tris;
            FillPolygon(fillMethod, fillOrigin, fillClockwise, fillAmount_, tris);
            std::vector<UiVertex> verts;
            verts.reserve(tris.size());
            // The same fraction sets position and texture coordinate, so a partial fill uncovers
            // part of the sprite without squeezing it.
            for (const Vec2& t : tris)
                verts.push_back({ctx.toScreen.Apply(Lerp2(r.min(), r.max(), t)), Lerp2(uvLo, uvHi, t), col});
            ctx.out.DrawTriangles(verts.data(), verts.size(), tex);
            return;
        }
    }
    quad(r.min(), r.max(), uvLo, uvHi);
}

} // namespace engine
