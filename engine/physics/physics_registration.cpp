/*
 * Describes the collider types and Rigidbody to a type registry by listing the names and member
 * pointers of their public fields, with the three shapes sharing Collider's entry as their base.
 */
#include "engine/core/type_registry.h"
#include "engine/physics/physics_world.h"

namespace engine {

// Rigidbody is registered last, so finding it means that the whole list has already been entered.
void RegisterPhysicsTypes(TypeRegistry& registry) {
    // Once per registry: fields would otherwise be listed twice.
    if (registry.Find(typeid(Rigidbody))) return;
    registry.Register<Collider>("Collider").Field("isTrigger", &Collider::isTrigger).Field("center", &Collider::center);
    // Looked up after Collider is registered, because the shape types below need its entry to
    // inherit isTrigger and center.
    const TypeInfo* collider = registry.Find(typeid(Collider));
    registry.Register<BoxCollider>("BoxCollider").Base(collider).Field("size", &BoxCollider::size);
    registry.Register<SphereCollider>("SphereCollider").Base(collider).Field("radius", &SphereCollider::radius);
    registry.Register<CapsuleCollider>("CapsuleCollider")
        .Base(collider)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    registry.Register<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("constraints", &Rigidbody::constraints);
}

} // namespace engine
