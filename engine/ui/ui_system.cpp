/*
 * Flattens the active root canvases into one draw list in paint order; drawing walks it forwards
 * and hit testing backwards, so what is painted last is hit first. UpdateLayout rebuilds the list
 * from scratch and places a parent before its children, whose rectangles are derived from it. The
 * Input phase hook lays out and then passes the input to the EventSystem, and the overlay callback
 * lays out again before painting. Draw and the raycasts refresh the list before reading it, though
 * RaycastLaidOut accepts one already built this frame.
 */
#include "engine/ui/ui_system.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/input/input_system.h"
#include "engine/render/render_system.h"
#include "engine/render/ui_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/rect_transform.h"

namespace engine {

UiSystem::UiSystem(World& world, UiSettings settings) : world_(world), settings_(std::move(settings)) {
    events_ = std::make_unique<EventSystem>(*this, settings_.events);
    // A negative capacity is raised to 0 first, because the cast to size_t would turn it into an
    // enormous reservation.
    drawList_.reserve(static_cast<size_t>(std::max(0, settings_.capacity)));
    world_.SetService<UiSystem>(this);
    world_.SetService<EventSystem>(events_.get());
    hooks_.push_back(world_.AddPhaseHook(FramePhase::Input, [this] {
        UpdateLayout();
        if (InputSystem* input = world_.Service<InputSystem>()) events_->Process(*input);
    }));
    if (RenderSystem* render = world_.Service<RenderSystem>())
        overlay_ = render->RegisterOverlay([this, render] { Draw(render->ui()); });
}

// The hook and the overlay callback capture this, so both are removed before the members go. A
// service slot is cleared only while it still points here, which leaves a replacement UiSystem
// registered.
UiSystem::~UiSystem() {
    for (int id : hooks_) world_.RemovePhaseHook(id);
    if (overlay_)
        if (RenderSystem* render = world_.Service<RenderSystem>()) render->UnregisterOverlay(overlay_);
    if (world_.Service<UiSystem>() == this) world_.SetService<UiSystem>(nullptr);
    if (world_.Service<EventSystem>() == events_.get()) world_.SetService<EventSystem>(nullptr);
}

FontLibrary& UiSystem::fonts() {
    if (!fonts_) fonts_ = std::make_unique<FontLibrary>(settings_.fonts, world_.log());
    return *fonts_;
}

Vec2 UiSystem::ScreenSize() const {
    // Both sizes must be positive to count: 1280 by 0 falls through to the renderer.
    if (settings_.screenWidth > 0 && settings_.screenHeight > 0)
        return {settings_.screenWidth, settings_.screenHeight};
    if (const RenderSystem* render = world_.Service<RenderSystem>(); render && render->ok())
        return {render->width(), render->height()};
    if (const InputSystem* input = world_.Service<InputSystem>()) return {input->screenWidth(), input->screenHeight()};
    return {0, 0};
}

void UiSystem::SetScreenSize(int width, int height) {
    settings_.screenWidth = width;
    settings_.screenHeight = height;
    dirty_ = true;
}

void UiSystem::Add(Canvas* canvas) {
    if (std::find(canvases_.begin(), canvases_.end(), canvas) == canvases_.end()) canvases_.push_back(canvas);
    dirty_ = true;
}

void UiSystem::Remove(Canvas* canvas) {
    std::erase(canvases_, canvas);
    dirty_ = true;
}

void UiSystem::UpdateLayout() {
    drawList_.clear();
    // Creation orders are unique, so this order is total and needs no stable (allocating) sort.
    std::sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        return a->sortOrder != b->sortOrder ? a->sortOrder < b->sortOrder : a->creationOrder() < b->creationOrder();
    });
    for (Canvas* canvas : canvases_) {
        // A nested canvas is not a starting point; LayoutNode reaches it as an ordinary child,
        // with the root's scale and in hierarchy order.
        if (!canvas->isActiveAndEnabled() || !canvas->isRootCanvas()) continue;
        RectTransform* rt = canvas->gameObject()->GetComponent<RectTransform>();
        if (!rt) continue;
        rt->PlaceAsCanvas(*canvas);
        LayoutNode(*rt, 1, true, canvas->scaleFactor());
    }
    // Cleared after the pass, so a MarkDirty raised during layout does not cause another one.
    dirty_ = false;
    layoutFrame_ = world_.time().frameCount;
}

void UiSystem::LayoutNode(RectTransform& rt, float alpha, bool blocks, float scale) {
    GameObject* go = rt.gameObject();
    GridLayoutGroup* grid = nullptr;
    const size_t first = drawList_.size();
    for (const auto& c : go->components()) {
        Component* comp = c.get();
        if (comp == &rt || comp == go->transform() || !comp->enabled()) continue;
        if (auto* g = dynamic_cast<Graphic*>(comp)) {
            drawList_.push_back({g, &rt, 0, scale, true});
        } else if (auto* group = dynamic_cast<CanvasGroup*>(comp)) {
            // Alpha is a by-value parameter, so the product reaches this subtree but not siblings:
            // a 0.5 group inside a 0.5 group draws at 0.25.
            alpha *= std::clamp(group->alpha, 0.0f, 1.0f);
            blocks = blocks && group->blocksRaycasts;
        } else if (auto* gl = dynamic_cast<GridLayoutGroup*>(comp)) {
            grid = gl;
        }
    }
    // A CanvasGroup may come after the Graphic in the component list, so this node's entries get
    // their final alpha and blocking once all its components have been seen.
    for (size_t i = first; i < drawList_.size(); ++i) {
        drawList_[i].alpha = alpha;
        drawList_[i].blocksRaycasts = blocks;
    }
    // The grid needs this node's placed size, and has to run before the loop below places the
    // children.
    if (grid) grid->Arrange(rt, rt.placedRect().size());
    for (Transform* child : go->transform()->children()) {
        if (!child->gameObject()->activeSelf()) continue;
        RectTransform* crt = child->gameObject()->GetComponent<RectTransform>();
        // Skipping a child here also leaves out its whole subtree.
        if (!crt || !crt->enabled()) continue;
        crt->Place(rt.placedRect(), rt.placedToScreen());
        LayoutNode(*crt, alpha, blocks, scale);
    }
}

void UiSystem::EnsureLayout() {
    if (dirty_ || layoutFrame_ != world_.time().frameCount) UpdateLayout();
}

void UiSystem::Draw(UiRenderer& out) {
    UpdateLayout();
    for (const Entry& e : drawList_) {
        const UiDrawContext ctx{out, *this, e.rect->placedRect(), e.rect->placedToScreen(), e.scaleFactor, e.alpha};
        e.graphic->Draw(ctx);
    }
}

GameObject* UiSystem::TopHit(Vec2 screen) const {
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it)
        if (it->blocksRaycasts && it->graphic->raycastTarget && it->graphic->HitTest(screen))
            return it->graphic->gameObject();
    return nullptr;
}

GameObject* UiSystem::Raycast(Vec2 screen) {
    UpdateLayout();
    return TopHit(screen);
}

GameObject* UiSystem::RaycastLaidOut(Vec2 screen) {
    EnsureLayout();
    return TopHit(screen);
}

void UiSystem::RaycastAll(Vec2 screen, std::vector<Graphic*>& out) {
    UpdateLayout();
    out.clear();
    for (auto it = drawList_.rbegin(); it != drawList_.rend(); ++it)
        if (it->blocksRaycasts && it->graphic->raycastTarget && it->graphic->HitTest(screen))
            out.push_back(it->graphic);
}

} // namespace engine
