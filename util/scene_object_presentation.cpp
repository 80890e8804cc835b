// The scene-object helpers that reach the renderer, the UI and the tween engine.
#include "engine/core/world.h"
#include "engine/render/renderer.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_tweens.h"
#include "util/renderer_extensions.h"
#include "util/scene_object_extensions.h"

namespace Pellara {

using engine::GameObject;

namespace {

// Kills before fading, because a kill made afterwards would also stop the new fade, while an older
// tween left running could keep writing the same colour.
void Fade(engine::TweenSystem& tweens, engine::Graphic* graphic, float fade, float time) {
    tweens.Kill(engine::Ref<engine::Object>(graphic));
    engine::FadeGraphic(graphic, fade, time);
}

} // namespace

GameObject* PlSceneObjectExtensions::AddSceneObjectRT(GameObject* that, const std::string& n, float x, float y) {
    if (!that) return nullptr;
    GameObject* go = that->world().CreateGameObject(n);
    engine::RectTransform* rect = go->AddComponent<engine::RectTransform>();
    go->transform()->SetParent(that->transform(), true);
    // The local values are set after SetParent because keeping the world position gives the object
    // an offset from its parent. Under an unrotated, unscaled parent at (10, 0, 0) that offset is
    // (-10, 0, 0), and this line clears it.
    go->transform()->SetLocalPosition(engine::Vec3(0));
    go->transform()->SetLocalScale(engine::Vec3(1));
    rect->SetSizeDelta({x, y});
    return go;
}

void PlSceneObjectExtensions::ChangeAllMaterial(GameObject* that, const std::shared_ptr<engine::Material>& mat) {
    if (!that) return;
    // This pass reaches renderers on `that` even when it is inactive. When it is active, the
    // second pass visits them again with the same material.
    for (engine::Renderer* r : that->GetComponents<engine::Renderer>()) PlRendererExtensions::ChangeAllMaterial(*r, mat);
    for (engine::Renderer* r : that->GetComponentsInChildren<engine::Renderer>())
        PlRendererExtensions::ChangeAllMaterial(*r, mat);
}

void PlSceneObjectExtensions::FadeAll(GameObject* that, float fade, float time) {
    if (!that) return;
    engine::TweenSystem* tweens = that->world().Service<engine::TweenSystem>();
    if (!tweens) return;
    // The elements of `that` itself first (found even when it is inactive), then those of its descendants.
    if (auto* image = that->GetComponent<engine::Image>()) Fade(*tweens, image, fade, time);
    if (auto* text = that->GetComponent<engine::Text>()) Fade(*tweens, text, fade, time);
    // The child search also returns the Image on an active `that`, which has already been handled,
    // so the test keeps its new fade from being killed and started again.
    for (engine::Image* image : that->GetComponentsInChildren<engine::Image>())
        if (image->gameObject() != that) Fade(*tweens, image, fade, time);
    for (engine::Text* text : that->GetComponentsInChildren<engine::Text>())
        if (text->gameObject() != that) Fade(*tweens, text, fade, time);
}

} // namespace Pellara
