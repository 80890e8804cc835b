/*
 * Computes the world-space volume of each collider kind and enters colliders in the physics
 * service when enabled. The bounds() methods take position, rotation and scale from WorldFrame,
 * pass the scale to ScaleShape and enclose the result in an axis-aligned box. Sizes are made
 * positive and kept above a minimum, so negative or zero input still gives a usable volume.
 */
#include "engine/physics/collider.h"

#include <algorithm>
#include <cmath>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"

namespace engine {

using physics_internal::kMinExtent;
using physics_internal::ScaledShape;

ScaledShape physics_internal::ScaleShape(const Collider& collider, const Vec3& lossyScale) {
    const Vec3 s = glm::abs(lossyScale);
    ScaledShape out;
    out.kind = collider.shape();
    switch (collider.shape()) {
    case Collider::Shape::Box: {
        const auto& box = static_cast<const BoxCollider&>(collider);
        // Size (1, 0, 2) at scale 2 gives half extents (1, 0.0001, 2): the flat axis is raised to
        // kMinExtent.
        out.halfExtents = glm::max(glm::abs(box.size) * s * 0.5f, Vec3(kMinExtent));
        break;
    }
    case Collider::Shape::Sphere: {
        const auto& sphere = static_cast<const SphereCollider&>(collider);
        out.radius = std::max(std::abs(sphere.radius) * std::max({s.x, s.y, s.z}), kMinExtent);
        break;
    }
    case Collider::Shape::Capsule: {
        const auto& capsule = static_cast<const CapsuleCollider&>(collider);
        // The public field may hold any int, and an index outside 0 to 2 would read past the scale
        // vector.
        const int axis = std::clamp(capsule.direction, 0, 2);
        const float cross = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
        out.direction = axis;
        out.radius = std::max(std::abs(capsule.radius) * cross, kMinExtent);
        const float halfLength = std::abs(capsule.height) * s[axis] * 0.5f;
        // Height 2 and radius 0.5 leave 0.5; a height below twice the radius leaves 0, a plain
        // sphere.
        out.halfSegment = std::max(halfLength - out.radius, 0.0f);
        break;
    }
    }
    return out;
}

Rigidbody* Collider::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        for (const auto& c : t->gameObject()->components())
            if (auto* body = dynamic_cast<Rigidbody*>(c.get()); body && body->enabled()) return body;
    return nullptr;
}

// Without a service nothing happens; PhysicsWorld's constructor picks up colliders enabled
// earlier.
void Collider::OnEnable() {
    if (auto* physics = world().Service<PhysicsWorld>()) physics->Register(*this);
}

void Collider::OnDisable() {
    if (auto* physics = world().Service<PhysicsWorld>()) physics->Unregister(*this);
}

void Collider::WorldFrame(Vec3& origin, Quat& rotation, Vec3& scale) const {
    const Transform* t = transform();
    scale = t->lossyScale();
    rotation = t->rotation();
    // The centre is scaled before it is rotated, because the scale acts along the object's own
    // axes.
    origin = t->position() + rotation * (center * scale);
}

namespace {
// Axis-aligned extent of an oriented box with half extents `half`.
Vec3 RotatedExtent(const Quat& rotation, const Vec3& half) {
    const glm::mat3 m = glm::mat3_cast(rotation);
    Vec3 e{0};
    // The columns are the box's rotated axes. Half extents (2, 1, 1) turned 90° about Z give (1,
    // 2, 1).
    for (int col = 0; col < 3; ++col) e += glm::abs(m[col]) * half[col];
    return e;
}
} // namespace

Collider::Bounds BoxCollider::bounds() const {
    Vec3 origin, scale;
    Quat rotation;
    WorldFrame(origin, rotation, scale);
    const ScaledShape s = physics_internal::ScaleShape(*this, scale);
    return {origin, RotatedExtent(rotation, s.halfExtents) * 2.0f};
}

Collider::Bounds SphereCollider::bounds() const {
    Vec3 origin, scale;
    Quat rotation;
    WorldFrame(origin, rotation, scale);
    const ScaledShape s = physics_internal::ScaleShape(*this, scale);
    return {origin, Vec3(s.radius * 2)};
}

Collider::Bounds CapsuleCollider::bounds() const {
    Vec3 origin, scale;
    Quat rotation;
    WorldFrame(origin, rotation, scale);
    const ScaledShape s = physics_internal::ScaleShape(*this, scale);
    Vec3 axisDir{0};
    axisDir[s.direction] = 1;
    const Vec3 segment = glm::abs(rotation * axisDir) * s.halfSegment;
    return {origin, (segment + Vec3(s.radius)) * 2.0f};
}

} // namespace engine
