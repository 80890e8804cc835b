#pragma once
// Transform: position, rotation and scale relative to the parent, the ordered child list, and world-space
// queries. Every GameObject has exactly one, as its first component.
// World-space values (matrix, its inverse, rotation, lossy scale) are cached: a change of the local values or of
// the parent marks the transform and its descendants stale, and the next query recomputes them from the parent's,
// with the same arithmetic as a walk up the chain, so cached and fresh values are bit for bit the same.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class Transform final : public Component {
public:
    Transform* parent() const { return parent_; }
    // Re-parents; by default keeps the world position, rotation and scale, else keeps the local values.
    // A null parent makes the object a root (appended to the scene's roots).
    void SetParent(Transform* parent, bool worldPositionStays = true);
    const std::vector<Transform*>& children() const { return children_; }
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    Transform* root();
    bool IsChildOf(const Transform* ancestor) const;
    // Finds a descendant by a "A/B/C" path of child names.
    Transform* Find(const std::string& path) const;

    const Vec3& localPosition() const { return localPosition_; }
    const Quat& localRotation() const { return localRotation_; }
    const Vec3& localScale() const { return localScale_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        Invalidate();
    }
    void SetLocalRotation(const Quat& q) {
        localRotation_ = glm::normalize(q);
        Invalidate();
    }
    void SetLocalScale(const Vec3& s) {
        localScale_ = s;
        Invalidate();
    }
    Vec3 localEulerAngles() const { return QuatToEuler(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) {
        localRotation_ = EulerToQuat(degrees);
        Invalidate();
    }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }

    Vec3 forward() const { return rotation() * axis::Forward; }
    Vec3 right() const { return rotation() * axis::Right; }
    Vec3 up() const { return rotation() * axis::Up; }

    Mat4 localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const;
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    Vec3 TransformDirection(const Vec3& local) const { return rotation() * local; }

    void Translate(const Vec3& world) { SetPosition(position() + world); }
    void Rotate(const Vec3& eulerDegrees) {
        localRotation_ = glm::normalize(localRotation_ * EulerToQuat(eulerDegrees));
        Invalidate();
    }
    // Turns forward towards `target` with up as close to `worldUp` as possible.
    void LookAt(const Vec3& target, const Vec3& worldUp = axis::Up);

private:
    friend class World;
    friend class GameObject;
    // Marks the cached world values of this transform and its descendants stale. A stale transform's
    // descendants are all stale, so the walk stops at the first one already marked.
    void Invalidate();
    void UpdateWorld() const;

    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};

    mutable Mat4 localToWorld_{1};
    mutable Mat4 worldToLocal_{1};
    mutable Quat worldRotation_{1, 0, 0, 0};
    mutable Vec3 worldScale_{1};
    mutable bool stale_ = true;        // localToWorld_, worldRotation_ and worldScale_
    mutable bool inverseStale_ = true; // worldToLocal_
};

// Rotation whose forward is `forward` and whose up is as close as possible to `up` (left-handed, Z forward).
Quat LookRotation(const Vec3& forward, const Vec3& up = axis::Up);

} // namespace engine
