// The developer overlay on Dear ImGui (debug builds). Started on first show, so headless runs and tests that
// never open it pay nothing.
#include "engine/render/dev_overlay.h"

#ifdef PELLARA_DEBUG_BUILD

#include <SDL2/SDL.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <typeinfo>

#include "engine/core/world.h"
#include "engine/render/render_internal.h"

namespace engine {

// Records which back ends started, so that the destructor shuts down only those.
struct DevOverlay::State {
    ImGuiContext* context = nullptr;
    bool sdlBackend = false;
    bool glBackend = false;
};

DevOverlay::DevOverlay(World& world, RenderSystem& render) : world_(world), render_(render) {}

DevOverlay::~DevOverlay() {
    if (!state_) return;
    // ImGui works on a global current context, so it is selected before any other call. The back
    // ends go in reverse order of starting, and the context last because they keep their data in
    // it.
    ImGui::SetCurrentContext(state_->context);
    if (state_->glBackend) ImGui_ImplOpenGL3_Shutdown();
    if (state_->sdlBackend) ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext(state_->context);
}

bool DevOverlay::EnsureStarted() {
    if (state_) return true;
    if (failed_) return false;
    RenderSystem::Impl& r = render_.impl();
    auto state = std::make_unique<State>();
    state->context = ImGui::CreateContext();
    ImGui::SetCurrentContext(state->context);
    // A null name stops ImGui from loading or saving its settings file, so window positions last
    // for one run only.
    ImGui::GetIO().IniFilename = nullptr;
    ImGui::StyleColorsDark();
    state->sdlBackend = ImGui_ImplSDL2_InitForOpenGL(r.window, r.context);
    // The GL back end is tried only after the SDL one succeeds, so glBackend being true means both
    // are running.
    state->glBackend = state->sdlBackend && ImGui_ImplOpenGL3_Init("#version 330 core");
    // Stored before the check, so the destructor releases the context and any started back end
    // even when this start fails.
    state_ = std::move(state);
    if (!state_->glBackend) {
        world_.log().Error("render: the developer overlay could not start its GL back end");
        failed_ = true;
        return false;
    }
    return true;
}

// Returns true when the overlay takes the event. The toggle is tested before visibility so that it
// can also open a hidden overlay, and key repeats are ignored so that holding the key does not
// flicker it. The grave key is matched by scancode, its physical position, whatever the keyboard
// layout.
bool DevOverlay::HandleSdlEvent(const SDL_Event& event) {
    const SDL_Event* e = &event;
    if (e->type == SDL_KEYDOWN && !e->key.repeat &&
        (e->key.keysym.sym == SDLK_F1 || e->key.keysym.scancode == SDL_SCANCODE_GRAVE)) {
        visible_ = !visible_;
        return true;
    }
    // The first toggle only sets visible_; until Draw() has created the state there is no context
    // to feed.
    if (!visible_ || !state_ || failed_) return false;
    ImGui::SetCurrentContext(state_->context);
    ImGui_ImplSDL2_ProcessEvent(e);
    const ImGuiIO& io = ImGui::GetIO();
    switch (e->type) {
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
        return io.WantCaptureKeyboard;
    default:
        return false;
    }
}

namespace {

// Draws one object's row and recurses into its children while the node is open. The address is
// pushed as the ID because siblings may share a name and each checkbox has the same "##active"
// label.
void ObjectNode(GameObject& go) {
    ImGui::PushID(&go);
    bool active = go.activeSelf();
    // ImGui edits the local copy, and SetActive() runs only on a click.
    if (ImGui::Checkbox("##active", &active)) go.SetActive(active);
    ImGui::SameLine();
    const bool open = ImGui::TreeNode(go.name().c_str());
    if (open) {
        for (const auto& c : go.components()) {
            const Component& component = *c;
            // Components without a Type() show the name from typeid, which takes the dynamic type
            // through the reference; its spelling depends on the compiler.
            const char* type = c->Type() ? c->Type()->name.c_str() : typeid(component).name();
            ImGui::BulletText("%s%s", type, c->enabled() ? "" : " (disabled)");
        }
        for (Transform* child : go.transform()->children()) ObjectNode(*child->gameObject());
        // TreePop() must match a TreeNode() that returned true, so it stays inside this branch,
        // while PopID() runs either way.
        ImGui::TreePop();
    }
    ImGui::PopID();
}

} // namespace

void DevOverlay::Draw(double frameMilliseconds, double renderMilliseconds) {
    if (!visible_ || !EnsureStarted()) return;
    ImGui::SetCurrentContext(state_->context);
    // Both back ends begin their frame before ImGui::NewFrame(), which uses the display size and
    // input they supply.
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    // FirstUseEver places the window once per run and then leaves it where the user drags it.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(360, 480), ImGuiCond_FirstUseEver);
    if (ImGui::Begin("Developer")) {
        const RenderStats& s = render_.stats();
        // A frame of 20 ms shows as 50 fps; a time of zero shows 0 instead of dividing by it.
        ImGui::Text("frame %.2f ms (%.0f fps)  render cpu %.2f ms", frameMilliseconds,
                    frameMilliseconds > 0 ? 1000.0 / frameMilliseconds : 0.0, renderMilliseconds);
        ImGui::Text("draw calls %d  triangles %d  objects %zu", s.drawCalls, s.triangles, world_.ObjectCount());
        Time& time = world_.time();
        float scale = time.timeScale;
        if (ImGui::SliderFloat("time scale", &scale, 0.0f, 4.0f)) time.SetTimeScale(scale);
        ImGui::Separator();
        for (GameObject* root : world_.AllRoots()) ObjectNode(*root);
    }
    // End() is needed even when Begin() returns false for a collapsed window, so it sits outside
    // the branch.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

} // namespace engine

#endif // PELLARA_DEBUG_BUILD
