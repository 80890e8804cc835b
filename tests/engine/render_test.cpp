// Offscreen renders of small scenes, checked by their pixels. They need a GL 3.3 context (SDL's offscreen
// driver on Mesa here); when none can be made the fixture fails with SDL's message.
#include <SDL2/SDL.h>
#include <stb/stb_image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/assets/asset.h"
#include "engine/assets/asset_database.h"
#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/light.h"
#include "engine/render/mesh.h"
#include "engine/render/render_system.h"
#include "engine/render/renderer.h"
#include "engine/render/ui_renderer.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// Channels run from 0 to 255 but are held as int, so sums such as right.r + 40 or top.b - 60 can
// leave the byte range without wrapping. Alpha is dropped.
struct Rgb {
    int r, g, b;
};

// Unlit is the default because an unlit pixel comes out as the material's own colour, so a test
// can name the exact value it expects. Each call makes a new material, so a change made through
// one object does not reach another unless a test shares the pointer itself.
std::shared_ptr<Material> MakeMaterial(const Color& color, bool unlit = true, bool transparent = false) {
    auto m = std::make_shared<Material>();
    m->color = color;
    m->unlit = unlit;
    m->transparent = transparent;
    return m;
}

// Holds a world with one camera and a headless render system. Tests add shapes, call RenderFrame
// and then look at single pixels of the copy that it read back.
class RenderFixture : public ::testing::Test {
protected:
    // Width and height differ so that code which swaps them, or uses one as the other's stride,
    // gives wrong pixels. The middle pixel is (32, 48).
    static constexpr int kWidth = 64;
    static constexpr int kHeight = 96;

    void SetUp() override {
        // The last argument 0 keeps a driver already set in the environment. The variable must be
        // set before the render system starts SDL video, which reads it then.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        // The sink goes in before the render system is built, so messages from its start-up are
        // caught too.
        world_.log().AddSink(&sink_);
        RenderSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.headless = true;
        render_ = std::make_unique<RenderSystem>(world_, settings);
        // A fatal failure in SetUp makes gtest skip the test body but still run TearDown, so no
        // test goes on with camera_ still null.
        ASSERT_TRUE(render_->ok()) << "no GL context: " << render_->error();
        GameObject* camObject = world_.CreateGameObject("Camera");
        // The camera stands 5 units back on -Z and looks along +Z, so an object at the origin is
        // at depth 5 in the middle of the picture.
        camObject->transform()->SetPosition({0, 0, -5});
        camera_ = camObject->AddComponent<Camera>();
        camera_->clearFlags = CameraClear::SolidColor;
        // Blue is the background that the tests compare with: a pixel that nothing covered reads
        // {0, 0, 255}.
        camera_->clearColor = {0, 0, 1, 1};
    }
    // The sink has to leave the log while both are alive: sink_ is declared after world_ and so is
    // destroyed before it, which would leave the log holding a dead pointer.
    void TearDown() override { world_.log().RemoveSink(&sink_); }

    // The mesh name also names the object. The renderer is returned so that a test can go on to
    // move, scale or re-mesh the shape.
    MeshRenderer* AddShape(const std::string& mesh, const Vec3& position, std::shared_ptr<Material> material) {
        GameObject* go = world_.CreateGameObject(mesh);
        go->transform()->SetPosition(position);
        auto* r = go->AddComponent<MeshRenderer>();
        r->mesh = mesh;
        r->SetSharedMaterial(std::move(material));
        return r;
    }

    // Steps the whole world once, which draws under the default schedule, and copies the frame
    // into pixels_. The size checks matter to Pixel, which uses kWidth as its row length. A failed
    // ASSERT here leaves this helper, not the test that called it.
    void RenderFrame() {
        world_.Frame();
        int w = 0, h = 0;
        ASSERT_TRUE(render_->ReadPixels(pixels_, w, h));
        ASSERT_EQ(w, kWidth);
        ASSERT_EQ(h, kHeight);
    }
    // Pixel at (x, y), origin at the bottom-left.
    Rgb Pixel(int x, int y) const {
        // Rows are kWidth pixels of four bytes: (32, 48) starts at byte (48 * 64 + 32) * 4 =
        // 12416. Nothing checks the range, so x must be below 64, y below 96, and RenderFrame must
        // have run first.
        const uint8_t* p = &pixels_[(static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4];
        return {p[0], p[1], p[2]};
    }
    // The default of 2 levels allows for rounding in the 8-bit target. Tests that blend pass 3,
    // and the textured one passes 8.
    static void ExpectNear(const Rgb& got, const Rgb& want, int tolerance = 2) {
        EXPECT_NEAR(got.r, want.r, tolerance);
        EXPECT_NEAR(got.g, want.g, tolerance);
        EXPECT_NEAR(got.b, want.b, tolerance);
    }

    // Members are destroyed in reverse order, so render_ goes before the world it refers to. Keep
    // world_ first.
    World world_;
    MemorySink sink_;
    std::unique_ptr<RenderSystem> render_;
    Camera* camera_ = nullptr;
    std::vector<uint8_t> pixels_;
};

// The middle proves the box is drawn, and two opposite corners prove that it does not fill the
// frame and that the clear reached the edges.
TEST_F(RenderFixture, RedUnlitBoxInTheMiddleOverTheClearColour) {
    AddShape("Box", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
    ExpectNear(Pixel(0, 0), {0, 0, 255});
    ExpectNear(Pixel(kWidth - 1, kHeight - 1), {0, 0, 255});
    EXPECT_GT(render_->stats().drawCalls, 0);
}

TEST(RenderSettings, DrawnOnRequestTheWorldRunsAndNothingIsDrawnUnasked) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World world;
    RenderSettings settings;
    settings.width = 32;
    settings.height = 32;
    settings.headless = true;
    settings.schedule = RenderSchedule::OnRequest;
    RenderSystem render(world, settings);
    ASSERT_TRUE(render.ok()) << render.error();
    world.CreateGameObject("Camera")->AddComponent<Camera>();
    GameObject* box = world.CreateGameObject("Box");
    box->transform()->SetPosition({0, 0, 5});
    box->AddComponent<MeshRenderer>()->SetSharedMaterial(MakeMaterial({1, 0, 0, 1}));
    world.Frame();
    world.Frame();
    EXPECT_EQ(render.stats().drawCalls, 0);
    // Shows that the two frames really ran; without this a draw count of 0 would also fit a world
    // that stood still.
    EXPECT_EQ(world.time().frameCount, 2u);
}

TEST_F(RenderFixture, PositiveXIsOnTheRightAndUpIsUp) {
    AddShape("Box", {1.2f, 0, 0}, MakeMaterial({0, 1, 0, 1}));
    AddShape("Box", {-1.2f, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    AddShape("Box", {0, 2, 0}, MakeMaterial({1, 1, 1, 1}));
    AddShape("Box", {0, 0, -10}, MakeMaterial({1, 1, 0, 1})); // behind the camera
    RenderFrame();
    // Screen points use the same bottom-left origin as Pixel, so the projected place can be used
    // directly as the pixel to read. This checks the camera's projection and the drawn picture
    // against each other.
    const Vec3 right = camera_->WorldToScreenPoint({1.2f, 0, 0});
    const Vec3 up = camera_->WorldToScreenPoint({0, 2, 0});
    EXPECT_GT(right.x, kWidth / 2.0f);
    EXPECT_GT(up.y, kHeight / 2.0f);
    // The z of a screen point is the depth along the view: from the camera at z = -5 to the box at
    // z = 0 is 5.
    EXPECT_NEAR(right.z, 5, 1e-4);
    ExpectNear(Pixel(static_cast<int>(right.x), static_cast<int>(right.y)), {0, 255, 0});
    // The two side boxes mirror each other about the middle, so the red one is found at the
    // mirrored column: column 50 would give 64 - 1 - 50 = 13.
    ExpectNear(Pixel(kWidth - 1 - static_cast<int>(right.x), static_cast<int>(right.y)), {255, 0, 0});
    ExpectNear(Pixel(static_cast<int>(up.x), static_cast<int>(up.y)), {255, 255, 255});
    // The yellow box at z = -10 lies on the view axis behind the camera. Were it projected without
    // being clipped, it would show here instead of the background.
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {0, 0, 255});
}

TEST_F(RenderFixture, BackFacesAreCulledAndMirroredObjectsStillShow) {
    // The quad's front faces -Z, towards the camera, so it shows without being turned.
    MeshRenderer* front = AddShape("Quad", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});

    // Half a turn about Y presents the back of the quad, which is culled, so the background shows
    // through.
    front->transform()->SetEulerAngles({0, 180, 0});
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {0, 0, 255});

    front->transform()->SetEulerAngles({0, 0, 0});
    // A scale of -1 on one axis reverses the winding of the triangles on screen. The renderer has
    // to allow for that, or this front face would be culled like the turned one above.
    front->transform()->SetLocalScale({-1, 1, 1});
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
}

TEST_F(RenderFixture, EveryBuiltinShapeDraws) {
    MeshRenderer* r = AddShape("Box", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    for (const char* name : {"Box", "Cube", "Sphere", "Capsule", "Cylinder", "Cone", "Quad"}) {
        SCOPED_TRACE(name);
        // One renderer is reused and just its mesh name changes, so this also proves that a new
        // name takes effect on the next frame.
        r->mesh = name;
        RenderFrame();
        ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
    }
    r->mesh = "Plane"; // lies flat: seen from above
    r->transform()->SetPosition({0, -1, 0});
    // A flat plane is edge-on to the usual camera, so the camera moves above it and pitches 90
    // degrees to look straight down. From y = 4 to the plane at y = -1 is again 5 units.
    camera_->transform()->SetPosition({0, 4, 0});
    camera_->transform()->SetEulerAngles({90, 0, 0});
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
}

TEST_F(RenderFixture, UnknownMeshIsReportedOnceAndDrawsNothing) {
    AddShape("NoSuchShape", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    RenderFrame();
    // The second frame is what tests "once": a report made per frame would be counted twice below.
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {0, 0, 255});
    EXPECT_EQ(sink_.Count("NoSuchShape"), 1u);
}

TEST_F(RenderFixture, LitFaceTowardsTheLightIsBrighterThanTheFaceAway) {
    auto lit = MakeMaterial({0.8f, 0.8f, 0.8f, 1}, false);
    // Passing false makes the material lit; an unlit one would give the same grey on both sides.
    // The scale of 3 makes the sphere wide enough to be hit 12 pixels either side of the middle.
    AddShape("Sphere", {0, 0, 0}, lit)->transform()->SetLocalScale({3, 3, 3});
    GameObject* sun = world_.CreateGameObject("Sun");
    sun->AddComponent<Light>();
    sun->transform()->SetEulerAngles({0, 90, 0}); // shines along +X: lights the sphere's -X side
    RenderFrame();
    const Rgb left = Pixel(kWidth / 2 - 12, kHeight / 2);
    const Rgb right = Pixel(kWidth / 2 + 12, kHeight / 2);
    // The margin of 40 levels asks for a clear difference in light, not one that rounding could
    // make.
    EXPECT_GT(left.r, right.r + 40);
    EXPECT_GT(right.r, 0); // ambient keeps the shadow side visible
}

TEST_F(RenderFixture, TextureOffsetShiftsTheSampledColour) {
    // Two texels side by side: red covers u from 0 to 0.5 and green from 0.5 to 1.
    auto texture = std::make_shared<Texture>(2, 1);
    texture->SetPixel(0, 0, {1, 0, 0, 1});
    texture->SetPixel(1, 0, {0, 1, 0, 1});
    auto material = MakeMaterial({1, 1, 1, 1});
    material->mainTexture = texture;
    MeshRenderer* quad = AddShape("Quad", {0, 0, 0}, material);
    quad->transform()->SetLocalScale({4, 8, 1});
    // The quad is 4 wide, so it spans x from -2 to 2 and x = -1 gives u = (-1 + 2) / 4 = 0.25.
    // That is the centre of the red texel, where a neighbour adds least even with filtering.
    const int x = static_cast<int>(camera_->WorldToScreenPoint({-1, 0, 0}).x); // u = 0.25 with no offset
    RenderFrame();
    ExpectNear(Pixel(x, kHeight / 2), {255, 0, 0}, 8);

    // Sampling moves to u = 0.25 + 0.5 = 0.75, the centre of the second texel, while the quad and
    // the pixel read stay the same.
    material->mainTextureOffset = {0.5f, 0};
    RenderFrame();
    ExpectNear(Pixel(x, kHeight / 2), {0, 255, 0}, 8);

    texture->SetPixel(1, 0, {1, 1, 1, 1});
    texture->Apply(); // changed pixels reach the GPU
    RenderFrame();
    ExpectNear(Pixel(x, kHeight / 2), {255, 255, 255}, 8);
}

TEST_F(RenderFixture, TransparentMaterialBlendsOverOpaqueWhateverTheOrder) {
    // Being nearer and created first is the hard case: drawn in creation order, this quad would
    // blend with the background before the green one is there. The opaque one has to be drawn
    // first.
    AddShape("Quad", {0, 0, -1}, MakeMaterial({1, 0, 0, 0.5f}, true, true)); // in front, created first
    MeshRenderer* back = AddShape("Quad", {0, 0, 1}, MakeMaterial({0, 1, 0, 1}));
    back->transform()->SetLocalScale({0.5f, 0.5f, 1});
    RenderFrame();
    // Half red over green gives (128, 128, 0). The blue background must not show in it, as the
    // green quad is opaque.
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {128, 128, 0}, 3);
    // This pixel is inside the front quad but beside the back one: half width over distance is 0.5
    // / 4 = 0.125 for the front and 0.25 / 6 = 0.042 for the back. There the red blends with the
    // blue background.
    const Rgb besideBack = Pixel(kWidth / 2 + 9, kHeight / 2);
    ExpectNear(besideBack, {128, 0, 127}, 3);
}

TEST_F(RenderFixture, SkyGradientAndFog) {
    camera_->clearFlags = CameraClear::Sky;
    camera_->skyTop = {0, 0, 1, 1};
    camera_->skyHorizon = {1, 1, 1, 1};
    camera_->skyGround = {0, 0, 0, 1};
    camera_->transform()->SetEulerAngles({0, 0, 0});
    // The range runs from 0 to 100 units. The far box's front is at z = 149.5, or 154.5 from the
    // camera, well past the end, so its red is wholly replaced by the green fog.
    render_->fog = FogSettings{true, {0, 1, 0, 1}, 0, 100};
    AddShape("Box", {0, 0, 150}, MakeMaterial({1, 0, 0, 1}))->transform()->SetLocalScale({40, 40, 1});
    AddShape("Box", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}))->transform()->SetLocalScale({0.3f, 0.3f, 0.3f});
    RenderFrame();
    const Rgb top = Pixel(2, kHeight - 1);
    const Rgb bottom = Pixel(2, 0);
    EXPECT_GT(top.b, top.r + 60);     // towards the top colour
    EXPECT_LT(bottom.b, top.b - 60);  // the ground below the horizon
    // Six rows above the middle clears the near box, whose half height over distance is 0.15 /
    // 4.85 = 0.03, but still hits the far one at 20 / 154.5 = 0.13.
    ExpectNear(Pixel(kWidth / 2, kHeight / 2 + 6), {0, 255, 0}, 3); // the far box, fully fogged
    const Rgb nearBox = Pixel(kWidth / 2, kHeight / 2);
    EXPECT_GT(nearBox.r, 200); // 4.85 m away: hardly any fog
}

TEST_F(RenderFixture, DeveloperOverlayTogglesWithF1InDebugBuilds) {
    // The overlay exists just in builds with PELLARA_DEBUG_BUILD; elsewhere this is null, so
    // callers must check it before use.
    DevOverlay* overlay = render_->devOverlay();
#ifdef PELLARA_DEBUG_BUILD
    ASSERT_NE(overlay, nullptr);
    RenderFrame();
    // Taken while the overlay is hidden, to compare with the same pixel once it is open. Height
    // minus 20 is near the top, as y counts from the bottom.
    const Rgb before = Pixel(40, kHeight - 20);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_F1;
    key.key.keysym.scancode = SDL_SCANCODE_F1;
    // The result tells the caller whether the overlay used the event. F1 opens it here and the
    // backquote key closes it below, so both keys toggle one shared state.
    EXPECT_TRUE(overlay->HandleSdlEvent(key));
    EXPECT_TRUE(overlay->visible());
    RenderFrame();
    const Rgb shown = Pixel(40, kHeight - 20);
    EXPECT_NE(before.b, shown.b); // the overlay's window covers the top-left corner
    EXPECT_FALSE(sink_.Contains("developer overlay", LogLevel::Error));
    key.key.keysym.sym = SDLK_BACKQUOTE;
    key.key.keysym.scancode = SDL_SCANCODE_GRAVE;
    EXPECT_TRUE(overlay->HandleSdlEvent(key));
    EXPECT_FALSE(overlay->visible());
    SDL_Event other{};
    other.type = SDL_KEYDOWN;
    other.key.keysym.sym = SDLK_a;
    // With the overlay hidden, an ordinary key is reported as not used, so that the game can still
    // have it.
    EXPECT_FALSE(overlay->HandleSdlEvent(other));
#else
    EXPECT_EQ(overlay, nullptr);
#endif
}

TEST_F(RenderFixture, ScreenshotIsAPngWithTheTopRowFirst) {
    AddShape("Box", {0, 1.5f, 0}, MakeMaterial({1, 0, 0, 1}));
    RenderFrame();
    const fs::path path = fs::path(PELLARA_BINARY_DIR) / "render-screenshot-test.png";
    ASSERT_TRUE(render_->SaveScreenshot(path.string()));
    int w = 0, h = 0, n = 0;
    // The 4 asks for four channels whatever the file holds, so the byte offsets below can count
    // four to a pixel. The file's own channel count goes to n.
    stbi_uc* data = stbi_load(path.string().c_str(), &w, &h, &n, 4);
    ASSERT_NE(data, nullptr) << stbi_failure_reason();
    EXPECT_EQ(w, kWidth);
    EXPECT_EQ(h, kHeight);
    const Vec3 box = camera_->WorldToScreenPoint({0, 1.5f, 0});
    // Screen y counts from the bottom and PNG rows from the top: a y of 70 is row 96 - 1 - 70 =
    // 25. A file written upside down would show the background here instead of the box.
    const int row = kHeight - 1 - static_cast<int>(box.y); // PNG rows from the top
    const stbi_uc* p = data + (static_cast<size_t>(row) * kWidth + kWidth / 2) * 4;
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[3], 255);
    const stbi_uc* bottom = data + (static_cast<size_t>(kHeight - 1) * kWidth + kWidth / 2) * 4;
    EXPECT_EQ(bottom[2], 255);
    stbi_image_free(data);
    fs::remove(path);

    // A path that cannot be written must give false and an error naming the path, so that a lost
    // screenshot can be traced from the log.
    EXPECT_FALSE(render_->SaveScreenshot("/no/such/folder/shot.png"));
    EXPECT_TRUE(sink_.Contains("/no/such/folder/shot.png", LogLevel::Error));
}

TEST_F(RenderFixture, OverlayDrawsAfter3DInSubmissionOrderWithClipping) {
    AddShape("Box", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    UiRenderer& ui = render_->ui();
    int calls = 0;
    // The callback captures locals by reference, so it must be unregistered before they go out of
    // scope if more frames are to run.
    const int id = render_->RegisterOverlay([&] {
        ++calls;
        // The white quad covers the middle of the frame where the red box is, so it is seen there
        // just because overlays come after the 3D scene.
        const Vec2 corners[4] = {{0, 0}, {40, 0}, {40, 60}, {0, 60}};
        ui.DrawQuad(corners, nullptr, {0, 0, 1, 1}, {1, 1, 1, 1});
        ui.DrawRect({20, 0, 40, 60}, nullptr, {0, 0, 1, 1}, {0, 1, 0, 0.5f});
        // The clip lets through x from 0 to 10 and y from 70 to 96. The yellow rectangle is 64
        // wide, so what is past x = 10 must vanish; popping the clip leaves the triangle after it
        // whole.
        ui.PushClipRect({0, 70, 10, 26});
        ui.DrawRect({0, 70, 64, 26}, nullptr, {0, 0, 1, 1}, {1, 1, 0, 1});
        ui.PopClipRect();
        const UiVertex tri[3] = {{{50, 70}, {0, 0}, {0, 0, 0, 1}}, {{63, 70}, {0, 0}, {0, 0, 0, 1}},
                                 {{63, 90}, {0, 0}, {0, 0, 0, 1}}};
        ui.DrawTriangles(tri, 3, nullptr);
    });
    RenderFrame();
    EXPECT_EQ(calls, 1);
    ExpectNear(Pixel(10, 30), {255, 255, 255});
    // Half green over white: red and blue fall to 255 / 2, about 128, and green stays 255. Drawn
    // the other way round, the opaque white would hide the green.
    ExpectNear(Pixel(30, 30), {128, 255, 128}, 3); // green at half alpha over white
    ExpectNear(Pixel(50, 30), {0, 128, 128}, 3);  // over the blue clear colour
    ExpectNear(Pixel(5, 80), {255, 255, 0});
    ExpectNear(Pixel(20, 80), {0, 0, 255}); // clipped away
    ExpectNear(Pixel(61, 75), {0, 0, 0});

    render_->UnregisterOverlay(id);
    RenderFrame();
    EXPECT_EQ(calls, 1);
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
    // Shows that the vertices of the last overlay frame were dropped, not kept and drawn again
    // once nothing submits any.
    EXPECT_TRUE(ui.vertices().empty());
}

// Semi-transparent quads blend in submission order even where their draws are grouped into fewer batches.
TEST_F(RenderFixture, OverlayBatchesKeepTheBlendingOrderOfOverlappingDraws) {
    // A single white texel looks the same as no texture, but counts as another texture, so it
    // forces a batch change without changing the colours.
    auto white = std::make_shared<Texture>(1, 1);
    white->SetPixel(0, 0, {1, 1, 1, 1});
    UiRenderer& ui = render_->ui();
    const int id = render_->RegisterOverlay([&] {
        const Vec4 all{0, 0, 1, 1};
        ui.DrawRect({0, 0, 40, 40}, nullptr, all, {1, 0, 0, 0.5f});
        ui.DrawRect({20, 0, 40, 40}, white, all, {0, 1, 0, 0.5f});
        ui.DrawRect({30, 0, 20, 40}, nullptr, all, {0, 0, 1, 0.5f}); // over the green: after it
        ui.DrawRect({40, 50, 20, 40}, white, all, {1, 1, 1, 1});    // over nothing later: joins the green
        ui.DrawRect({0, 50, 20, 40}, nullptr, all, {1, 1, 0, 1});
    });
    RenderFrame();
    // Five draws make three batches: red, green and blue overlap and must stay apart in that
    // order, while the white and yellow rectangles higher up overlap none of them and need no
    // batch of their own.
    EXPECT_EQ(render_->stats().uiDrawCalls, 3);
    ExpectNear(Pixel(10, 20), {128, 0, 128}, 3);  // red over the blue clear colour
    ExpectNear(Pixel(25, 20), {64, 128, 64}, 3);  // then green
    // Red leaves (128, 0, 128), green makes it (64, 128, 64) and blue (32, 64, 160). Had blue
    // joined the red batch, which has the same null texture, green would come last and give about
    // (32, 128, 96).
    ExpectNear(Pixel(35, 20), {32, 64, 160}, 3);  // then blue, last
    ExpectNear(Pixel(55, 20), {0, 128, 128}, 3);  // green alone
    ExpectNear(Pixel(50, 70), {255, 255, 255});
    ExpectNear(Pixel(10, 70), {255, 255, 0});
    render_->UnregisterOverlay(id);
}

TEST_F(RenderFixture, RenderTextureToTextureCopiesEveryPixel) {
    // Width and height differ, and the colours change along both axes, so a flipped, shifted or
    // transposed copy is caught. Alpha falls from 1 to 0.5 along x, so a copy made with blending
    // on would alter the values.
    Texture source(3, 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x) source.SetPixel(x, y, {x / 2.0f, y * 1.0f, 0.2f, 1.0f - 0.25f * x});
    std::shared_ptr<Texture> copy = render_->RenderTextureToTexture(source);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 3);
    EXPECT_EQ(copy->height, 2);
    EXPECT_EQ(copy->pixels, source.pixels);

    // The frame target is untouched: the next frame and its readback still work.
    AddShape("Box", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
}

TEST_F(RenderFixture, ResizeChangesTheFrameSize) {
    render_->OnResize(32, 40);
    EXPECT_EQ(render_->Size(), glm::ivec2(32, 40));
    EXPECT_EQ(camera_->pixelWidth(), 32);
    // Read into a local buffer and not through RenderFrame, which insists on the fixture's 64 by
    // 96.
    world_.Frame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    ASSERT_TRUE(render_->ReadPixels(rgba, w, h));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 40);
    EXPECT_EQ(rgba.size(), 32u * 40u * 4u);
}

TEST_F(RenderFixture, ScreenRayPassesThroughTheProjectedPoint) {
    // Turned on two axes, so that an error in the camera's rotation cannot hide behind a straight
    // view.
    camera_->transform()->SetEulerAngles({10, 30, 0});
    for (const Vec3& point : {Vec3{1, 2, 3}, Vec3{-2, -1, 6}, Vec3{0.5f, 0, 1}}) {
        const Vec3 screen = camera_->WorldToScreenPoint(point);
        const Ray ray = camera_->ScreenToWorldRay({screen.x, screen.y});
        const Vec3 toPoint = point - ray.origin;
        // The length of the point's offset along the ray picks the nearest place on the ray. If
        // the ray passes through the point, the two coincide to within the tolerance.
        const float along = glm::dot(toPoint, ray.direction);
        EXPECT_LT(glm::length(ray.GetPoint(along) - point), 1e-3f);
        // Here the depth in screen.z is used as well, which makes this the inverse of
        // WorldToScreenPoint; the ray needed just x and y.
        EXPECT_LT(glm::length(camera_->ScreenToWorldPoint(screen) - point), 1e-3f);
    }
}

TEST_F(RenderFixture, ComponentsEnabledBeforeTheSystemAreFound) {
    AddShape("Box", {0, 0, 0}, MakeMaterial({1, 0, 0, 1}));
    // Destroys the system while the camera and the box stay in the world, so that they are already
    // enabled when the next one is built. The old system must go first and take its service entry
    // with it.
    render_.reset();
    EXPECT_EQ(world_.Service<RenderSystem>(), nullptr);
    RenderSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.headless = true;
    render_ = std::make_unique<RenderSystem>(world_, settings);
    ASSERT_TRUE(render_->ok()) << render_->error();
    // The new system got no notice of these components being enabled, so a correct picture means
    // it searched the world for them when it was made.
    RenderFrame();
    ExpectNear(Pixel(kWidth / 2, kHeight / 2), {255, 0, 0});
    EXPECT_EQ(Camera::Main(world_), camera_);
}

// Which batches a sequence of overlay draws makes, and which draws each batch holds in its vertex order. A draw
// is told by its colour's red channel (its index / 100).
TEST(UiBatching, DrawsJoinAnEarlierBatchOnlyOverNothingDrawnSince) {
    const auto a = std::make_shared<Texture>(1, 1), b = std::make_shared<Texture>(1, 1);
    // One rectangle to submit. The clip is read just when clipped is set.
    struct Draw {
        std::shared_ptr<Texture> texture;
        UiRect rect;
        bool clipped = false;
        UiRect clip{};
    };
    // The expected batches are in drawing order, and each lists the indices of its draws in vertex
    // order.
    struct Case {
        const char* name;
        std::vector<Draw> draws;
        std::vector<std::vector<int>> batches;
    };
    // A draw may go back to an earlier batch with the same texture and clip if it overlaps no
    // batch in between. In the first case draw 2 lies clear of draw 1 and joins draw 0. In the
    // fifth the untextured rectangle covers the whole area, so the last two draws cannot pass it
    // to reach their textures' batches and each starts a new one.
    const Case cases[] = {
        {"alternating textures side by side", {{a, {0, 0, 10, 10}}, {b, {20, 0, 10, 10}}, {a, {40, 0, 10, 10}},
                                               {b, {60, 0, 10, 10}}}, {{0, 2}, {1, 3}}},
        {"a draw over a later batch stays after it", {{a, {0, 0, 10, 10}}, {b, {5, 5, 10, 10}}, {a, {8, 8, 10, 10}}},
         {{0}, {1}, {2}}},
        {"over its own batch only", {{a, {0, 0, 10, 10}}, {b, {50, 0, 10, 10}}, {a, {2, 2, 4, 4}}}, {{0, 2}, {1}}},
        {"touching edges do not overlap", {{a, {0, 0, 10, 10}}, {b, {10, 0, 10, 10}}, {a, {20, 0, 10, 10}}},
         {{0, 2}, {1}}},
        {"nothing moves past an overlap further back",
         {{a, {0, 0, 10, 10}}, {b, {30, 0, 10, 10}}, {nullptr, {0, 0, 100, 100}}, {b, {60, 0, 10, 10}},
          {a, {80, 0, 10, 10}}},
         {{0}, {1}, {2}, {3}, {4}}},
        {"another clip rectangle is another batch",
         {{a, {0, 0, 10, 10}}, {a, {20, 0, 10, 10}, true, {20, 0, 5, 5}}, {a, {40, 0, 10, 10}}},
         {{0, 2}, {1}}},
        // The scissor takes whole pixels from (50, 50): the last draw is under the clipped one's first pixels.
        {"a clipped draw covers only what its clip lets through",
         {{a, {0, 0, 10, 10}}, {b, {0, 0, 100, 100}, true, {50.7f, 50.2f, 10, 10}}, {a, {20, 20, 10, 10}},
          {a, {50.1f, 50.1f, 0.4f, 0.4f}}},
         {{0, 2}, {1}, {3}}},
    };
    // Batching needs no render system or GL context. One object serves the whole table, so Clear
    // must run before each case or the draws of the last would still be there.
    UiRenderer ui;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ui.Clear();
        for (size_t i = 0; i < c.draws.size(); ++i) {
            const Draw& d = c.draws[i];
            if (d.clipped) ui.PushClipRect(d.clip);
            ui.DrawRect(d.rect, d.texture, {0, 0, 1, 1}, {static_cast<float>(i) / 100, 0, 0, 1});
            if (d.clipped) ui.PopClipRect();
        }
        std::vector<std::vector<int>> got;
        for (const UiRenderer::Batch& batch : ui.batches()) {
            got.emplace_back();
            // A rectangle is two triangles, or six vertices, so stepping by 6 reads one vertex for
            // each draw. Rounding is needed because an index / 100 in float may come back a little
            // under the whole number, which a plain cast would cut to the one below.
            for (size_t v = batch.first; v < batch.first + batch.count; v += 6)
                got.back().push_back(static_cast<int>(std::lround(ui.vertices()[v].color.r * 100)));
        }
        EXPECT_EQ(got, c.batches);
        size_t total = 0;
        for (const UiRenderer::Batch& batch : ui.batches()) total += batch.count;
        // The counts must add up to the whole buffer, so no vertices are left out of the batches
        // or drawn twice.
        EXPECT_EQ(total, ui.vertices().size());
    }
}

TEST(RenderSystemFailure, ReportsTheErrorAndEveryCallDoesNothing) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World world;
    MemorySink sink;
    world.log().AddSink(&sink);
    RenderSettings settings;
    settings.width = 100000; // past every GL implementation's largest texture
    settings.height = 16;
    settings.headless = true;
    // The constructor reports failure through ok() and error(), so an unusable system can still be
    // held by the world and called.
    RenderSystem render(world, settings);
    EXPECT_FALSE(render.ok());
    EXPECT_FALSE(render.error().empty());
    EXPECT_TRUE(sink.Contains("render:", LogLevel::Error));
    // A frame must still run with the failed system in the world; the calls after it return false
    // or null.
    world.Frame();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_FALSE(render.ReadPixels(rgba, w, h));
    EXPECT_FALSE(render.SaveScreenshot("unused.png"));
    EXPECT_EQ(render.RenderTextureToTexture(Texture(2, 2)), nullptr);
    world.log().RemoveSink(&sink);
}

TEST(Renderer, MaterialInstanceIsClonedOnceAndLeavesOthersAlone) {
    World world;
    auto shared = MakeMaterial({1, 0, 0, 1});
    auto* a = world.CreateGameObject("A")->AddComponent<MeshRenderer>();
    auto* b = world.CreateGameObject("B")->AddComponent<MeshRenderer>();
    a->SetSharedMaterial(shared);
    b->SetSharedMaterial(shared);

    // The first call to material() clones the shared material and puts the clone in the slot.
    // Later calls return that clone, and sharedMaterial() then gives it as well.
    std::shared_ptr<Material> instance = a->material();
    ASSERT_NE(instance, nullptr);
    EXPECT_NE(instance, shared);
    instance->color = {0, 1, 0, 1};
    EXPECT_EQ(a->material(), instance);
    EXPECT_EQ(a->sharedMaterial(), instance);
    EXPECT_EQ(b->sharedMaterial(), shared);
    // The write to the instance must leave the material that B still uses as it was.
    EXPECT_EQ(shared->color, (Color{1, 0, 0, 1}));
    EXPECT_TRUE(a->IsInstance(0));
    EXPECT_FALSE(b->IsInstance(0));

    // Read, change one slot, write back: the new slot stays shared until written through an instance.
    auto other = MakeMaterial({0, 0, 1, 1});
    // This list is a copy, so the renderer does not see the added slot until SetMaterials writes
    // it back.
    std::vector<std::shared_ptr<Material>> mats = a->materials();
    mats.push_back(other);
    a->SetMaterials(mats);
    // Slot 0 got its own clone back and must still count as an instance, or the next write would
    // clone it again.
    EXPECT_TRUE(a->IsInstance(0));
    EXPECT_FALSE(a->IsInstance(1));
    EXPECT_EQ(a->sharedMaterials[1], other);
    // Asking for the instance is what clones slot 1; up to here it held the very material passed
    // in.
    EXPECT_NE(a->GetMaterialInstance(1), other);
    // A slot past the end gives null, as does material() on a renderer that has no materials.
    EXPECT_EQ(a->GetMaterialInstance(2), nullptr);
    EXPECT_EQ(world.CreateGameObject("C")->AddComponent<MeshRenderer>()->material(), nullptr);
}

// Every triangle of a built-in shape faces away from the shape's centre line (flat shapes: along their normal).
TEST(Mesh, BuiltinShapesAreWellFormedAndFaceOutwards) {
    struct Case {
        const char* name;
        Vec3 facing; // zero: outwards from the Y axis / centre
    };
    for (const Case& c : {Case{"Box", {}}, Case{"Sphere", {}}, Case{"Capsule", {}}, Case{"Cylinder", {}},
                          Case{"Cone", {}}, Case{"Plane", {0, 1, 0}}, Case{"Quad", {0, 0, -1}}}) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(IsBuiltinMeshName(c.name));
        std::shared_ptr<Mesh> mesh = MakeBuiltinMesh(c.name);
        ASSERT_NE(mesh, nullptr);
        EXPECT_EQ(mesh->Validate(), "");
        // Wrong triangles are counted and checked once at the end, so a mesh wound the wrong way
        // gives one failure and not hundreds.
        int wrong = 0;
        for (size_t i = 0; i < mesh->indices.size(); i += 3) {
            const Vec3& a = mesh->positions[mesh->indices[i]];
            const Vec3& b = mesh->positions[mesh->indices[i + 1]];
            const Vec3& d = mesh->positions[mesh->indices[i + 2]];
            // The winding gives the facing: (0,0,0), (0,1,0), (1,0,0) yields (0, 0, -1), which is
            // towards the camera in the tests above.
            const Vec3 n = glm::cross(b - a, d - a);
            // A triangle with almost no area has no usable direction, so it is passed over.
            if (glm::length(n) < 1e-7f) continue;
            const Vec3 centre = (a + b + d) / 3.0f;
            // The solids are convex and centred on the origin, so the direction from the origin to
            // a triangle's middle points outwards. A flat shape has no inside, so its facing comes
            // from the table.
            const Vec3 out = glm::length(c.facing) > 0 ? c.facing : centre;
            if (glm::dot(n, out) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0);
    }
    EXPECT_EQ(MakeBuiltinMesh("Teapot"), nullptr);
}

// Loads meshes from files in a scratch folder through an asset database. It needs no world and no
// GL context.
class MeshFileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder carries the test's name, so two tests running at once do not delete each
        // other's files.
        dir_ = fs::path(PELLARA_BINARY_DIR) / "test-scratch" / "render" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an interrupted earlier run may have left, since TearDown would not have run
        // then.
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "Meshes");
        log_.AddSink(&sink_);
        db_ = std::make_unique<AssetDatabase>(dir_.string(), log_);
        // The database must know the mesh loader before a test calls Load<Mesh>.
        RegisterRenderLoaders(*db_);
    }
    void TearDown() override {
        log_.RemoveSink(&sink_);
        fs::remove_all(dir_);
    }
    // The stream is a temporary, closed at the end of the statement, so the text is on disk before
    // Load reads it.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / "Meshes" / name) << text; }

    fs::path dir_;
    Log log_;
    MemorySink sink_;
    // Declared last and so destroyed first, while the log it was given still exists.
    std::unique_ptr<AssetDatabase> db_;
};

TEST_F(MeshFileFixture, LoadsPositionsIndicesAndComputesNormals) {
    // The file gives no normals, so the loader has to work them out from the triangles.
    Write("Tri.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "uvs": [0,0, 0,1, 1,0], "indices": [0,1,2],
                          "submeshes": [{"start": 0, "count": 3}]})");
    auto mesh = db_->Load<Mesh>("Meshes/Tri");
    ASSERT_NE(mesh, nullptr);
    ASSERT_EQ(mesh->positions.size(), 3u);
    EXPECT_EQ(mesh->indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(mesh->uvs[1], Vec2(0, 1));
    EXPECT_NEAR(mesh->normals[0].z, -1, 1e-6); // cross(b - a, c - a) of this triangle
    EXPECT_EQ(mesh->DrawRanges().size(), 1u);
}

TEST_F(MeshFileFixture, BrokenFilesNameTheFileAndThePointer) {
    // The pointer is text the error must contain to show where the fault is: B has 5 position
    // numbers, not a multiple of 3; C has a string as its third index; D uses vertex 5 of 3; E's
    // range ends at 3 + 3 = 6 with 3 indices; F has two normals for one vertex.
    struct Case {
        const char* file;
        const char* text;
        const char* pointer;
    };
    for (const Case& c : {Case{"A.mesh", "{ not json", ""},
                          Case{"B.mesh", R"({"positions": [0,0,0, 1,0], "indices": [0,0,0]})", "/positions"},
                          Case{"C.mesh", R"({"positions": [0,0,0], "indices": [0,0,"x"]})", "/indices/2"},
                          Case{"D.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,5]})", "past the last"},
                          Case{"E.mesh", R"({"positions": [0,0,0, 0,1,0, 1,0,0], "indices": [0,1,2],
                                             "submeshes": [{"start": 3, "count": 3}]})", "submesh"},
                          Case{"F.mesh", R"({"positions": [0,0,0], "normals": [0,1,0, 0,1,0], "indices": [0,0,0]})",
                               "/normals"}}) {
        SCOPED_TRACE(c.file);
        Write(c.file, c.text);
        // Assets are asked for without their extension, so A.mesh is loaded as Meshes/A.
        const std::string path = std::string("Meshes/") + fs::path(c.file).stem().string();
        EXPECT_EQ(db_->Load<Mesh>(path), nullptr);
        EXPECT_TRUE(sink_.Contains(c.file, LogLevel::Error));
        EXPECT_TRUE(sink_.Contains(c.pointer, LogLevel::Error));
        // Emptied after each case, so that a message from one file cannot satisfy the checks for
        // the next.
        sink_.Clear();
    }
}

} // namespace

// A headless run that saves nothing: no SDL video, no window, no context, yet the screen and the cameras are
// there for everything that asks.
TEST(RenderSchedule, NeverMakesNoContextAndStillKnowsTheScreen) {
    World world;
    MemorySink sink;
    world.log().AddSink(&sink);
    // Another test in the same process may have left SDL video running, so its absence can be
    // checked just when it was off before.
    const bool videoBefore = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    RenderSettings settings;
    settings.width = 64;
    settings.height = 96;
    settings.headless = true;
    settings.schedule = RenderSchedule::Never;
    RenderSystem render(world, settings);
    // Having no context is what was asked for here, so it does not count as a failure.
    EXPECT_TRUE(render.ok());
    if (!videoBefore) {
        EXPECT_EQ(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    }
    auto* camera = world.CreateGameObject("Camera")->AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), camera);
    // Without a window or a target, the size can come just from the settings, and the camera still
    // needs it for its projection.
    EXPECT_EQ(camera->pixelWidth(), 64);
    EXPECT_EQ(camera->pixelHeight(), 96);
    world.Frame();
    // Asking for a frame outright must also do nothing under this schedule, and the readback after
    // it must still fail.
    render.Render();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    EXPECT_FALSE(render.ReadPixels(rgba, w, h));
    EXPECT_FALSE(render.SaveScreenshot("unused.png"));
    EXPECT_TRUE(sink.Contains("no context", LogLevel::Error));
    EXPECT_EQ(render.RenderTextureToTexture(Texture(2, 2)), nullptr);
    world.log().RemoveSink(&sink);
}

// A headless run that saves its last frame: frames are not drawn until asked, then the world as it stands is.
TEST(RenderSchedule, OnRequestDrawsOnlyWhenAsked) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    World world;
    RenderSettings settings;
    settings.width = 64;
    settings.height = 96;
    settings.headless = true;
    settings.schedule = RenderSchedule::OnRequest;
    RenderSystem render(world, settings);
    ASSERT_TRUE(render.ok()) << render.error();
    auto* camera = world.CreateGameObject("Camera")->AddComponent<Camera>();
    camera->clearFlags = CameraClear::SolidColor;
    // Red fills the frame from the clear alone, so the test needs no shapes.
    camera->clearColor = {1, 0, 0, 1};
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    for (int i = 0; i < 3; ++i) world.Frame();
    EXPECT_FALSE(render.ReadPixels(rgba, w, h)) << "nothing drawn yet";
    EXPECT_EQ(render.stats().drawCalls, 0);
    // Draws the world as it stands, without stepping it, and so gives ReadPixels something to
    // return.
    render.Render();
    ASSERT_TRUE(render.ReadPixels(rgba, w, h));
    // Bytes 0 and 2 are the red and blue of the bottom-left pixel.
    EXPECT_EQ(rgba[0], 255);
    EXPECT_EQ(rgba[2], 0);
}

// A window keeps its portrait shape and becomes as large as the display allows with room for its frame: a
// 1080-pixel-high screen shows all of a 9:19.5 window.
TEST(RenderWindow, FitsTheLargestPortraitSizeOnTheDisplay) {
    struct Case {
        int displayWidth, displayHeight;
        int expectWidth, expectHeight;
    };
    // The first two displays are limited by height: 1015 of 1080 is about 94 per cent, and 1015 *
    // 585 / 1266 gives a width of 469. The third is limited by width: 1015 of 1080 again, and 1015
    // * 1266 / 585 = 2196.6, cut to 2196.
    for (const Case& c : {Case{1920, 1080, 469, 1015}, Case{2560, 1440, 625, 1353}, Case{1080, 2340, 1015, 2196}}) {
        int w = 0, h = 0;
        engine::FitToDisplay(585, 1266, c.displayWidth, c.displayHeight, w, h);
        EXPECT_EQ(w, c.expectWidth) << c.displayWidth << "x" << c.displayHeight;
        EXPECT_EQ(h, c.expectHeight) << c.displayWidth << "x" << c.displayHeight;
        EXPECT_LE(h, c.displayHeight);
        // Whole pixels cannot keep the ratio exactly, so a small difference is allowed.
        EXPECT_NEAR(static_cast<double>(w) / h, 585.0 / 1266.0, 0.002);
    }
    int w = 0, h = 0;
    // A display size of 0 by 0 stands for unknown; scaling to it would leave a window of no size.
    engine::FitToDisplay(585, 1266, 0, 0, w, h);
    EXPECT_EQ(w, 585) << "an unknown display keeps the asked size";
    EXPECT_EQ(h, 1266);
}
