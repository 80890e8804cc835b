#pragma once
// Shared inside the physics module: a collider's volume with the Transform's lossy scale applied, used both
// for world bounds and for building the simulation shape (so the two always agree).
#include "engine/physics/collider.h"

namespace engine::physics_internal {

struct ScaledShape {
    Collider::Shape kind = Collider::Shape::Box;
    Vec3 halfExtents{0};   // box
    float radius = 0;      // sphere, capsule
    float halfSegment = 0; // capsule: half the distance between the two cap centres
    int direction = 1;     // capsule axis
    bool operator==(const ScaledShape&) const = default;
};

// Smallest size a scaled volume is given, so a zero scale or radius still makes a valid shape (metres).
inline constexpr float kMinExtent = 1e-4f;

ScaledShape ScaleShape(const Collider& collider, const Vec3& lossyScale);

} // namespace engine::physics_internal
