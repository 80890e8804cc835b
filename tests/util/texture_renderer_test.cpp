/*
 * Checks copying and recolouring of textures and sprites, and changing materials on a renderer.
 * One small texture feeds the pixel tests, with the version counter used to tell whether a helper
 * applied its changes. The renderer tests keep hold of the original materials, so they can tell an
 * edited instance from an edited shared asset. The read-back test is the one that needs a graphics
 * context.
 */
#include <gtest/gtest.h>

#include "engine/assets/asset.h"
#include "engine/core/world.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "util/renderer_extensions.h"
#include "util/texture_extensions.h"

using namespace Pellara;
using engine::Color;
using engine::Material;
using engine::Texture;

namespace {

// 3 x 2 pixels: red, green, red / blue, red, half-transparent red.
Texture MakeTexture() {
    Texture t(3, 2);
    t.SetPixel(0, 0, {1, 0, 0, 1});
    t.SetPixel(1, 0, {0, 1, 0, 1});
    t.SetPixel(2, 0, {1, 0, 0, 1});
    t.SetPixel(0, 1, {0, 0, 1, 1});
    t.SetPixel(1, 1, {1, 0, 0, 1});
    // Differs from the other reds in alpha alone, which makes it the near miss for ReplaceColor.
    // An 8-bit channel holds 128 / 255 exactly, so exact comparison stays possible.
    t.SetPixel(2, 1, {1, 0, 0, 128 / 255.0f});
    t.Apply();
    return t;
}

std::shared_ptr<Material> MakeMaterial(const Color& c) {
    auto m = std::make_shared<Material>();
    m->color = c;
    return m;
}

} // namespace

TEST(TextureExtensions, DuplicateCopiesPixelsWithoutApplying) {
    const Texture source = MakeTexture();
    std::shared_ptr<Texture> copy = PlTextureExtensions::Duplicate(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 2);
    EXPECT_EQ(copy->pixels, source.pixels);
    // Compared with a fresh texture instead of a fixed number, so the check does not depend on
    // where the counter starts.
    EXPECT_EQ(copy->version, Texture().version) << "a duplicate is left for the caller to apply";
    // Writing to the copy and then reading the source shows that the two do not share pixel
    // storage.
    copy->SetPixel(0, 0, {0, 0, 0, 0});
    EXPECT_EQ(source.GetPixel(0, 0), (Color{1, 0, 0, 1})) << "the pixels are a copy";
}

TEST(TextureExtensions, ReplaceColorChangesExactMatchesOnly) {
    Texture t = MakeTexture();
    const uint64_t version = t.version;
    // Three opaque reds match. The pixel at (2, 1) has the same r, g and b but is off by 127 / 255
    // in alpha, about 0.498, and so keeps its value.
    PlTextureExtensions::ReplaceColor(t, {1, 0, 0, 1}, {1, 1, 0, 1});
    EXPECT_EQ(t.GetPixel(0, 0), (Color{1, 1, 0, 1}));
    EXPECT_EQ(t.GetPixel(2, 0), (Color{1, 1, 0, 1}));
    EXPECT_EQ(t.GetPixel(1, 1), (Color{1, 1, 0, 1}));
    EXPECT_EQ(t.GetPixel(1, 0), (Color{0, 1, 0, 1}));
    EXPECT_EQ(t.GetPixel(0, 1), (Color{0, 0, 1, 1}));
    EXPECT_EQ(t.GetPixel(2, 1), (Color{1, 0, 0, 128 / 255.0f})) << "alpha counts in the distance";
    EXPECT_EQ(t.version, version) << "written back, not applied";
}

TEST(SpriteExtensions, DuplicateCoversTheWholeCopiedTextureWithACentredPivot) {
    engine::Sprite sprite;
    sprite.texture = std::make_shared<Texture>(MakeTexture());
    // Covers a 2 x 1 part with a corner pivot, so carrying either value over would fail the checks
    // below. The copy spans the full 3 x 2 texture instead.
    sprite.rect = {1, 0, 2, 1};
    sprite.pivot = {0, 1};
    std::shared_ptr<engine::Sprite> copy = PlSpriteExtensions::Duplicate(sprite);
    ASSERT_NE(copy->texture, nullptr);
    EXPECT_NE(copy->texture, sprite.texture);
    EXPECT_EQ(copy->texture->pixels, sprite.texture->pixels);
    EXPECT_EQ(copy->rect, engine::Vec4(0, 0, 3, 2));
    EXPECT_EQ(copy->pivot, engine::Vec2(0.5f, 0.5f));
}

TEST(TextureExtensions, DuplicateReadableReadsBackThroughARenderTarget) {
    engine::World world;
    engine::RenderSettings settings;
    // The window size differs from the 3 x 2 source, so a copy sized after the window would be
    // caught.
    settings.width = 16;
    settings.height = 16;
    settings.headless = true;
    engine::RenderSystem render(world, settings);
    // Stops here when no context could be created, since the read-back depends on it.
    ASSERT_TRUE(render.ok()) << "no GL context: " << render.error();
    Texture source = MakeTexture();
    // Marks the source as one whose pixels are not for direct reading, the case the render target
    // is for. The copy must come back readable.
    source.readable = false;
    std::shared_ptr<Texture> copy = PlTextureExtensions::DuplicateReadable(source, render);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 2);
    // The two rows differ, so this also catches an image that comes back upside down.
    EXPECT_EQ(copy->pixels, source.pixels);
    EXPECT_TRUE(copy->readable);
    EXPECT_GT(copy->version, Texture().version) << "the copy is applied";
}

TEST(RendererExtensions, OpacityAndColourChangeEverySlotThroughInstances) {
    engine::World world;
    auto* r = world.CreateGameObject("Body")->AddComponent<engine::MeshRenderer>();
    // With no slots, opacity reads as 0, and setting it is a harmless no-op.
    EXPECT_EQ(PlRendererExtensions::GetOpacity(*r), 0.0f) << "no material";
    PlRendererExtensions::SetOpacity(*r, 0.5f); // nothing to change, nothing breaks

    auto red = MakeMaterial({1, 0, 0, 0.8f});
    auto blue = MakeMaterial({0, 0, 1, 1});
    r->SetMaterials({red, blue});
    // The value comes from the first slot; the second has alpha 1.
    EXPECT_FLOAT_EQ(PlRendererExtensions::GetOpacity(*r), 0.8f);
    // Asking for an instance would clone the material as a side effect, so a plain read has to go
    // through the shared one.
    EXPECT_FALSE(r->IsInstance(0)) << "reading leaves the slot shared";

    PlRendererExtensions::SetOpacity(*r, 0.25f);
    // After the write the slots hold per-renderer instances, so sharedMaterials shows the new
    // alpha while red itself keeps 0.8. The r, g and b values carry over.
    EXPECT_EQ(r->sharedMaterials[0]->color, (Color{1, 0, 0, 0.25f}));
    EXPECT_EQ(r->sharedMaterials[1]->color, (Color{0, 0, 1, 0.25f}));
    EXPECT_EQ(red->color.a, 0.8f) << "the shared asset is untouched";
    EXPECT_FLOAT_EQ(PlRendererExtensions::GetOpacity(*r), 0.25f);

    // Replaces the whole colour, alpha included: the 0.25 set above becomes 1.
    PlRendererExtensions::SetColor(*r, {0, 1, 0, 1});
    EXPECT_EQ(r->sharedMaterials[0]->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(r->sharedMaterials[1]->color, (Color{0, 1, 0, 1}));
    EXPECT_EQ(blue->color, (Color{0, 0, 1, 1}));
}

TEST(RendererExtensions, ChangeAllMaterialFillsEverySlotAndKeepsTheCount) {
    engine::World world;
    auto* r = world.CreateGameObject("Body")->AddComponent<engine::MeshRenderer>();
    auto ghost = MakeMaterial({1, 1, 1, 0.3f});
    // The helper fills existing slots and does not add any, so an empty list stays empty.
    PlRendererExtensions::ChangeAllMaterial(*r, ghost);
    EXPECT_TRUE(r->sharedMaterials.empty()) << "a renderer without slots gets none";

    // The null entry still counts as a slot and must be filled like the others, giving three
    // ghosts.
    r->SetMaterials({MakeMaterial({1, 0, 0, 1}), MakeMaterial({0, 1, 0, 1}), nullptr});
    PlRendererExtensions::ChangeAllMaterial(*r, ghost);
    EXPECT_EQ(r->sharedMaterials, (std::vector<std::shared_ptr<Material>>{ghost, ghost, ghost}));
}
