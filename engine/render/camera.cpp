/*
 * Turns a transform and lens fields into view and projection matrices, and converts points between
 * screen pixels and world space. The matrices and conversions are not cached: they read the pose,
 * the fields and the render system's size on each call, so edits take effect at once. World to
 * screen goes through the matrices while screen to world uses trigonometry, so a change of
 * projection convention has to be made in both paths.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"
#include "engine/render/render_system.h"

namespace engine {

Camera* Camera::Main(World& world) {
    auto* rs = world.Service<RenderSystem>();
    if (rs) {
        Camera* first = nullptr;
        for (Camera* c : rs->cameras()) {
            if (!c->isActiveAndEnabled()) continue;
            if (c->CompareTag("MainCamera")) return c;
            if (!first) first = c;
        }
        return first;
    }
    // With no render system there is no camera list to walk, so the world's own objects are
    // searched.
    auto* tagged = dynamic_cast<Camera*>(world.FindObject([](Component* c) {
        return dynamic_cast<Camera*>(c) && c->enabled() && c->CompareTag("MainCamera");
    }));
    return tagged ? tagged : world.FindObjectOfType<Camera>();
}

int Camera::pixelWidth() const {
    const auto* rs = world().Service<RenderSystem>();
    return rs ? rs->width() : RenderSettings{}.width;
}

int Camera::pixelHeight() const {
    const auto* rs = world().Service<RenderSystem>();
    return rs ? rs->height() : RenderSettings{}.height;
}

float Camera::aspect() const {
    // The divisor is at least 1, so a height of zero still gives a finite ratio.
    return static_cast<float>(pixelWidth()) / static_cast<float>(std::max(pixelHeight(), 1));
}

Mat4 Camera::ViewMatrix() const {
    // Scale is left out of the pose, so a scaled object does not stretch the view.
    const Mat4 pose = glm::translate(Mat4(1), transform()->position()) * glm::mat4_cast(transform()->rotation());
    return glm::inverse(pose);
}

Mat4 Camera::ProjectionMatrix() const { return ProjectionMatrix(aspect()); }

Mat4 Camera::ProjectionMatrix(float aspectRatio) const {
    // The engine is left-handed (view space looks along +Z), which the LH projection keeps as it is.
    const float fov = glm::radians(glm::clamp(fieldOfView, 0.01f, 179.0f));
    // Near stays above zero and far beyond near, or the depth terms would divide by zero: near 0.1
    // with far 0.05 gives far 0.1001.
    const float nearPlane = std::max(nearClipPlane, 1e-4f);
    const float farPlane = std::max(farClipPlane, nearPlane * 1.001f);
    return glm::perspectiveLH_NO(fov, aspectRatio, nearPlane, farPlane);
}

Ray Camera::ScreenToWorldRay(const Vec2& pixel) const {
    const Vec3 nearPoint = ScreenToWorldPoint({pixel.x, pixel.y, nearClipPlane});
    // A second point on the same pixel, one unit deeper, gives the direction; off centre the two
    // lie more than one unit apart, hence the normalize.
    const Vec3 farPoint = ScreenToWorldPoint({pixel.x, pixel.y, nearClipPlane + 1});
    return Ray{nearPoint, glm::normalize(farPoint - nearPoint)};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    const Vec4 view = ViewMatrix() * Vec4(world, 1);
    const Vec4 clip = ProjectionMatrix() * view;
    // w is the depth along forward, so a point in the camera's own plane would otherwise divide by
    // zero.
    const float w = std::abs(clip.w) > 1e-6f ? clip.w : 1e-6f;
    const Vec2 ndc{clip.x / w, clip.y / w};
    return {(ndc.x * 0.5f + 0.5f) * static_cast<float>(pixelWidth()),
            (ndc.y * 0.5f + 0.5f) * static_cast<float>(pixelHeight()), view.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    const float ndcX = screen.x / static_cast<float>(pixelWidth()) * 2 - 1;
    const float ndcY = screen.y / static_cast<float>(pixelHeight()) * 2 - 1;
    // Half the visible height at distance 1: 60 degrees gives about 0.577, so at z = 10 the top
    // edge lies 5.77 above the axis.
    const float halfHeight = std::tan(glm::radians(fieldOfView) / 2);
    const Vec3 local{ndcX * halfHeight * aspect() * screen.z, ndcY * halfHeight * screen.z, screen.z};
    return transform()->position() + transform()->rotation() * local;
}

void Camera::OnEnable() {
    if (auto* rs = world().Service<RenderSystem>()) rs->Add(this);
}

void Camera::OnDisable() {
    if (system_) system_->Remove(this);
}

} // namespace engine
