/*
 * Enters the render component types in the registry, binding each string key to a member pointer.
 * Renderer goes in before MeshRenderer, which looks it up by typeid as its base.
 */
#include "engine/render/render_registration.h"

#include "engine/assets/asset.h"
#include "engine/core/type_registry.h"
#include "engine/render/camera.h"
#include "engine/render/light.h"
#include "engine/render/renderer.h"

namespace engine {

void RegisterRenderTypes(TypeRegistry& registry) {
    registry.Register<Renderer>("Renderer").Abstract().Field("materials", &Renderer::sharedMaterials);
    registry.Register<MeshRenderer>("MeshRenderer")
        .Base(registry.Find(typeid(Renderer)))
        .Field("mesh", &MeshRenderer::mesh);
    // These strings are the keys used in serialized data, so a member can be renamed freely, while
    // a renamed key no longer matches data that was saved under the old one.
    registry.Register<Camera>("Camera")
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("depth", &Camera::depth)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("clearColor", &Camera::clearColor)
        .Field("skyTop", &Camera::skyTop)
        .Field("skyHorizon", &Camera::skyHorizon)
        .Field("skyGround", &Camera::skyGround)
        .Field("cullingMask", &Camera::cullingMask);
    registry.Register<Light>("Light").Field("color", &Light::color).Field("intensity", &Light::intensity);
}

} // namespace engine
