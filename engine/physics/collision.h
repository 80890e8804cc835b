#pragma once
// What a solid contact callback receives. Every field describes the contact from the receiver's side.
#include "engine/core/math.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;

struct Collision {
    Collider* collider = nullptr;     // the other collider
    GameObject* gameObject = nullptr; // the other collider's object
    Rigidbody* rigidbody = nullptr;   // the other collider's rigidbody, null when it is static
    Vec3 relativeVelocity{0};         // other's velocity minus the receiver's, before the step resolved it (m/s)
    Vec3 point{0};                    // a world point of the contact
    Vec3 normal{0};                   // unit world normal pointing from the other collider towards the receiver
};

} // namespace engine
