#pragma once
// PhysicsWorld: the World's physics service, on Bullet. It simulates every enabled Rigidbody and Collider of
// active objects in the World's fixed steps (right after FixedUpdate) and sends the contact callbacks of each
// step in that same step:
//   - OnTriggerEnter on the first step two colliders overlap, then OnTriggerStay on every step they overlap
//     (the first one included, after the enter), OnTriggerExit on the first step they no longer do. At least
//     one side needs a Rigidbody (dynamic or kinematic).
//   - OnCollisionEnter / OnCollisionExit likewise for solid contacts; one side needs a dynamic body.
//   - Each callback goes to every Behaviour (disabled ones included) on the receiving collider's object and,
//     when different, on its Rigidbody's object, with the other collider. Callbacks may destroy or disable
//     anything: objects destroyed meanwhile are skipped. A collider that is disabled or destroyed while it
//     touches something sends no exit.
// Transforms moved by code, tweens or agents are read before each step: static and kinematic colliders follow
// them, dynamic bodies are teleported. Queries see the Transforms as they are when called.
// Create it after the World and destroy it before; colliders created before it are picked up by its ctor.
#include <memory>
#include <vector>

#include "engine/core/math.h"
#include "engine/physics/collider.h"
#include "engine/physics/collision.h"
#include "engine/physics/rigidbody.h"

namespace engine {

class World;
class TypeRegistry;

struct PhysicsSettings {
    Vec3 gravity{0, -9.81f, 0}; // m/s²
    int solverIterations = 10;  // constraint solver passes per step, >= 1
    int expectedColliders = 256; // tables reserve this much at start
};

struct RaycastHit {
    Collider* collider = nullptr;
    Rigidbody* rigidbody = nullptr; // null for a static collider
    Vec3 point{0};
    Vec3 normal{0};      // world surface normal at the hit
    float distance = 0;  // from the ray origin, metres
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(World& world, PhysicsSettings settings = {});
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Closest collider hit along `dir` (need not be unit) within `maxDistance` metres. A ray starting inside a
    // volume does not hit that volume. Triggers only with `hitTriggers`.
    bool Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit, bool hitTriggers = false);
    // Colliders whose volume overlaps the sphere / the box (half extents, world orientation), in no fixed order.
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, bool includeTriggers = true);
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation = Quat(1, 0, 0, 0),
                                      bool includeTriggers = true);

    const PhysicsSettings& settings() const { return settings_; }
    void SetGravity(const Vec3& gravity);
    // Fixed steps simulated so far.
    uint64_t StepCount() const { return steps_; }

    // Called by the components from OnEnable / OnDisable.
    void Register(Collider& collider);
    void Unregister(Collider& collider);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body);

    struct Impl;

private:
    void Step();

    World& world_;
    PhysicsSettings settings_;
    std::unique_ptr<Impl> impl_;
    int hook_ = 0;
    uint64_t steps_ = 0;
};

// Registers Collider (abstract), BoxCollider, SphereCollider, CapsuleCollider and Rigidbody with their fields.
void RegisterPhysicsTypes(TypeRegistry& registry);

} // namespace engine
