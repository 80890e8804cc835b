#pragma once
// Colliders: box, sphere and capsule volumes on a GameObject. A collider belongs to the nearest enabled
// Rigidbody on its object or its ancestors (a compound body); without one it is static. Triggers report
// overlaps and never push anything. The public fields may be changed at any time by code: the physics world
// compares them with what it built before each step and rebuilds the shape (the Transform's lossy scale is
// applied to the shape). A disabled collider, or one on an inactive object, takes part in nothing.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

class Collider : public Component {
public:
    enum class Shape { Box, Sphere, Capsule };

    // World-space axis-aligned box around the collider (scale, rotation and `center` applied).
    struct Bounds {
        Vec3 center{0};
        Vec3 size{0};
    };

    bool isTrigger = false;
    Vec3 center{0}; // offset of the volume from the object's origin, in the object's local space

    Shape shape() const { return shape_; }
    // The nearest enabled Rigidbody on this object or its ancestors; null for a static collider.
    Rigidbody* attachedRigidbody() const;
    // World bounds of the volume as the Transform places it now.
    virtual Bounds bounds() const = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(Shape shape) : shape_(shape) {}
    // World position of `center` and the object's world rotation and lossy scale.
    void WorldFrame(Vec3& origin, Quat& rotation, Vec3& scale) const;

private:
    friend class PhysicsWorld;
    Shape shape_;
    int physicsSlot_ = -1; // index in the physics world's collider table while registered
};

class BoxCollider final : public Collider {
public:
    BoxCollider() : Collider(Shape::Box) {}
    Vec3 size{1, 1, 1}; // full edge lengths, local units
    Bounds bounds() const override;
};

class SphereCollider final : public Collider {
public:
    SphereCollider() : Collider(Shape::Sphere) {}
    float radius = 0.5f; // local units, scaled by the largest axis of the lossy scale
    Bounds bounds() const override;
};

class CapsuleCollider final : public Collider {
public:
    CapsuleCollider() : Collider(Shape::Capsule) {}
    float radius = 0.5f; // local units, scaled by the larger of the two cross axes
    float height = 2;    // total length including both caps, local units; never shorter than 2 × radius
    int direction = 1;   // axis of the length: 0 X, 1 Y, 2 Z
    Bounds bounds() const override;
};

} // namespace engine
