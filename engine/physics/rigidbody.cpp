/*
 * Records what is asked of a body between fixed steps; nothing here moves it. Setters store a
 * value and raise a flag, while forces add up in one pending velocity change. Enabling and
 * disabling the component registers it with PhysicsWorld and takes it out again.
 */
#include "engine/physics/rigidbody.h"

#include <algorithm>

#include "engine/core/world.h"
#include "engine/physics/physics_world.h"

namespace engine {

void Rigidbody::SetVelocity(const Vec3& v) {
    velocity_ = v;
    velocitySet_ = true;
    // Forces added earlier are dropped, so order matters: AddForce then SetVelocity loses the
    // force, the reverse keeps both.
    pendingVelocityChange_ = Vec3(0);
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    angularVelocitySet_ = true;
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (isKinematic) return;
    const float m = std::max(mass, 1e-4f);
    const float step = world().time().fixedDeltaTime;
    switch (mode) {
    // A force of 10 on mass 2 with a 0.02 s step adds 10 * (0.02 / 2) = 0.1 m/s.
    case ForceMode::Force: pendingVelocityChange_ += force * (step / m); break;
    case ForceMode::Acceleration: pendingVelocityChange_ += force * step; break;
    case ForceMode::Impulse: pendingVelocityChange_ += force / m; break;
    case ForceMode::VelocityChange: pendingVelocityChange_ += force; break;
    }
}

void Rigidbody::MovePosition(const Vec3& position) {
    movePosition_ = position;
    movePositionPending_ = true;
}

void Rigidbody::MoveRotation(const Quat& rotation) {
    moveRotation_ = glm::normalize(rotation);
    moveRotationPending_ = true;
}

void Rigidbody::Sleep() {
    sleepRequested_ = true;
    wakeRequested_ = false;
}

void Rigidbody::WakeUp() {
    wakeRequested_ = true;
    sleepRequested_ = false;
}

void Rigidbody::OnEnable() {
    if (auto* physics = world().Service<PhysicsWorld>()) physics->Register(*this);
}

void Rigidbody::OnDisable() {
    if (auto* physics = world().Service<PhysicsWorld>()) physics->Unregister(*this);
}

} // namespace engine
