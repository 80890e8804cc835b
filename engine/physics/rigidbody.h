#pragma once
// Rigidbody: makes its object (with every collider on it and on its descendants that has no nearer body) a
// simulated body. Dynamic bodies are moved by the simulation and write their pose back to the Transform after
// each fixed step; a Transform moved by code teleports the body before the next step. Kinematic bodies follow
// their Transform and ignore forces. Changes made between steps (fields, forces, velocities, moves) take
// effect at the next fixed step. A disabled Rigidbody counts as absent: its colliders turn static.
// The centre of mass is the object's origin.
#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class PhysicsWorld;

// Bit flags for Rigidbody::constraints, written RigidbodyConstraints::FreezeRotation and combined with |.
// Scoped in a struct so the short names (None...) stay out of the engine namespace.
struct RigidbodyConstraints {
    enum : int {
        None = 0,
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126
    };
};

enum class ForceMode {
    Force,          // velocity += F × fixed step / mass, once, at the next step
    Acceleration,   // velocity += F × fixed step, once
    Impulse,        // velocity += F / mass
    VelocityChange  // velocity += F
};

class Rigidbody final : public Component {
public:
    float mass = 1;            // kg, > 0 (smaller values count as 0.0001)
    bool isKinematic = false;
    bool useGravity = true;
    float drag = 0;            // 1/s: each step the velocity is divided by (1 + drag × step)
    float angularDrag = 0.05f; // 1/s, the same for the angular velocity
    int constraints = RigidbodyConstraints::None;    // RigidbodyConstraints flags, world axes

    // Linear velocity in m/s as of the last step, or as set since.
    Vec3 velocity() const { return velocity_; }
    void SetVelocity(const Vec3& v);
    // Angular velocity in radians per second, world axes.
    Vec3 angularVelocity() const { return angularVelocity_; }
    void SetAngularVelocity(const Vec3& w);

    // Applied once at the next fixed step (see ForceMode); ignored by kinematic bodies.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);

    // Kinematic bodies: the Transform reaches this world pose at the next step and the body sweeps there, so
    // dynamic bodies in the way are pushed (setting the Transform instead places it at rest). Dynamic bodies
    // are teleported there at the next step.
    void MovePosition(const Vec3& position);
    void MoveRotation(const Quat& rotation);

    // Switches at run time. A body turning dynamic keeps its pose and starts at rest unless a velocity is set.
    void SetKinematic(bool kinematic) { isKinematic = kinematic; }

    // Puts the body to sleep / wakes it at the next step; a sleeping body wakes when something touches it.
    void Sleep();
    void WakeUp();
    bool IsSleeping() const { return sleeping_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    Vec3 pendingVelocityChange_{0};  // from AddForce, in m/s, for the next step
    Vec3 movePosition_{0};
    Quat moveRotation_{1, 0, 0, 0};
    bool velocitySet_ = false;
    bool angularVelocitySet_ = false;
    bool movePositionPending_ = false;
    bool moveRotationPending_ = false;
    bool sleepRequested_ = false;
    bool wakeRequested_ = false;
    bool sleeping_ = false;
    int physicsSlot_ = -1; // index in the physics world's body table while registered
};

} // namespace engine
