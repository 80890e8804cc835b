#pragma once
// Camera: a perspective view from its Transform (looking along forward, left-handed: +X to the right of the
// screen, +Y up). Screen points are in pixels of the render system's size, origin at the bottom-left.
// Cameras draw in order of `depth` (lower first), each into the whole screen.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class RenderSystem;
class World;

struct Ray {
    Vec3 origin{0};
    Vec3 direction{0, 0, 1}; // unit length
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

enum class CameraClear {
    Sky,        // a vertical gradient: skyGround below the horizon, skyHorizon to skyTop above it
    SolidColor, // clearColor
    DepthOnly,  // keeps the colour drawn by earlier cameras
    Nothing,
};

class Camera : public Component {
public:
    float fieldOfView = 60;    // vertical, degrees, (0, 180)
    float nearClipPlane = 0.1f; // metres, > 0
    float farClipPlane = 500;   // metres, > near
    float depth = 0;            // drawing order among cameras
    CameraClear clearFlags = CameraClear::Sky;
    Color clearColor{0.49f, 0.72f, 0.93f, 1};
    Color skyTop{0.30f, 0.56f, 0.92f, 1};
    Color skyHorizon{0.78f, 0.89f, 0.98f, 1};
    Color skyGround{0.86f, 0.88f, 0.90f, 1};
    int cullingMask = -1; // bit n draws objects of layer n; -1 draws every layer

    // The camera tagged "MainCamera" that is enabled on an active object, else the first enabled camera; null
    // when there is none.
    static Camera* Main(World& world);

    // Screen size in pixels (the render system's; 585 x 1266 when there is none).
    int pixelWidth() const;
    int pixelHeight() const;
    float aspect() const;

    Mat4 ViewMatrix() const;
    Mat4 ProjectionMatrix() const; // for aspect()
    Mat4 ProjectionMatrix(float aspectRatio) const;

    // The ray from the near plane through screen point `pixel`.
    Ray ScreenToWorldRay(const Vec2& pixel) const;
    // x, y in pixels; z the distance in front of the camera along its forward axis (negative behind it).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The world point at screen (x, y) pixels and distance z in front of the camera.
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class RenderSystem;
    RenderSystem* system_ = nullptr;
};

} // namespace engine
