#pragma once
// UiSystem: the World's UI service. It keeps the enabled canvases, lays them out from the screen size, draws
// them as the 2D overlay after the 3D pass (when a RenderSystem exists at its creation) and owns the fonts and
// the EventSystem (also registered as a service).
//
// Layout runs before the touches are processed (Input phase) and before drawing, and whenever a hit test or a
// draw follows a change; game code can read RectTransform rectangles at any time (they are computed from the
// current values). The screen size is the one set here, else the RenderSystem's, else the InputSystem's.
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"

namespace engine {

class Canvas;
class CanvasGroup;
class Graphic;
class RectTransform;
class UiRenderer;
class World;

struct UiSettings {
    FontSettings fonts;
    EventSettings events;
    int screenWidth = 0;  // pixels; 0 = follow the renderer or the input module
    int screenHeight = 0;
    int capacity = 1024;  // draw-list entries reserved at start
};

class UiSystem {
public:
    explicit UiSystem(World& world, UiSettings settings = {});
    ~UiSystem();
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    World& world() const { return world_; }
    EventSystem& events() { return *events_; }
    FontLibrary& fonts();

    // Screen size in pixels.
    Vec2 ScreenSize() const;
    // Fixes the screen size (tests, offscreen runs); (0, 0) follows the renderer or input module again.
    void SetScreenSize(int width, int height);

    // Lays out every enabled canvas now.
    void UpdateLayout();
    // Asks for a new layout before the next hit test or draw (RectTransform and widget changes call it).
    void MarkDirty() { dirty_ = true; }
    // Draws every canvas into `out` (the overlay hook calls it with the renderer's overlay).
    void Draw(UiRenderer& out);

    // The object of the top-most raycast target under `screen` pixels, or null, from a fresh layout.
    GameObject* Raycast(Vec2 screen);
    // Every raycast target under `screen`, top-most first, from a fresh layout.
    void RaycastAll(Vec2 screen, std::vector<Graphic*>& out);
    // As Raycast, with this frame's layout unless something marked it dirty (the event system's per-touch use).
    GameObject* RaycastLaidOut(Vec2 screen);

    // Registration (Canvas OnEnable / OnDisable).
    void Add(Canvas* canvas);
    void Remove(Canvas* canvas);
    uint64_t NextCanvasOrder() { return ++canvasOrder_; }

private:
    struct Entry {
        Graphic* graphic;
        RectTransform* rect;
        float alpha;
        float scaleFactor;
        bool blocksRaycasts;
    };
    void LayoutNode(RectTransform& rt, float alpha, bool blocks, float scale);
    void EnsureLayout();
    GameObject* TopHit(Vec2 screen) const;

    World& world_;
    UiSettings settings_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<EventSystem> events_;
    std::vector<Canvas*> canvases_;
    std::vector<Entry> drawList_;
    std::vector<int> hooks_;
    int overlay_ = 0;
    int64_t layoutFrame_ = -1;
    bool dirty_ = true;
    uint64_t canvasOrder_ = 0;
};

} // namespace engine
