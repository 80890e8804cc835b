/*
 * Maintains the parent and child links and derives world-space values from local ones on demand.
 * Setters store local values, converting world input through the parent, and then mark the subtree
 * stale. The next query calls UpdateWorld, which asks the parent first and so refreshes stale
 * ancestors on the way up. The inverse matrix has its own flag and is computed only when asked
 * for.
 */
#include "engine/core/transform.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/world.h"

namespace engine {

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= childCount()) return nullptr;
    return children_[static_cast<size_t>(index)];
}

int Transform::GetSiblingIndex() const {
    if (!parent_) {
        // A root has no parent list, so its place comes from the world's roots, or 0 when it is
        // not listed there.
        const auto& roots = gameObject()->world().AllRoots();
        auto it = std::find(roots.begin(), roots.end(), gameObject());
        return it == roots.end() ? 0 : static_cast<int>(it - roots.begin());
    }
    auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
    return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int index) {
    // Roots are not reordered here.
    if (!parent_) return;
    auto& siblings = parent_->children_;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    // Clamped after the removal, so the index is the final position: with 4 siblings, 9 becomes 3,
    // the last place.
    index = std::clamp(index, 0, static_cast<int>(siblings.size()));
    siblings.insert(siblings.begin() + index, this);
}

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return t;
}

// The walk starts at this transform, so it counts as a child of itself; a null ancestor gives
// false.
bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == ancestor) return true;
    return false;
}

Transform* Transform::Find(const std::string& path) const {
    const Transform* current = this;
    size_t start = 0;
    // "A/B" looks for "A" among the children, then "B" below it. The `<=` keeps an empty last
    // part, so "A/" looks for a child with an empty name.
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string part = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        const Transform* next = nullptr;
        for (Transform* c : current->children_) {
            if (c->gameObject()->name() == part) {
                // The first child of that name wins; a later one with the same name is not tried
                // if the rest of the path fails.
                next = c;
                break;
            }
        }
        current = next;
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return const_cast<Transform*>(current);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    // Besides doing nothing for the same parent, this refuses itself and its descendants: such a
    // link would form a cycle, and the walks up the parents would not end.
    if (parent == parent_ || parent == this || (parent && parent->IsChildOf(this))) return;
    // Read before the links change, since afterwards these queries would answer relative to the
    // new parent.
    const Vec3 worldPos = position();
    const Quat worldRot = rotation();
    const Vec3 worldScale = lossyScale();
    Transform* old = parent_;
    if (old) old->children_.erase(std::find(old->children_.begin(), old->children_.end(), this));
    parent_ = parent;
    if (parent) parent->children_.push_back(this);
    Invalidate();
    if (worldPositionStays) {
        SetPosition(worldPos);
        SetRotation(worldRot);
        const Vec3 ps = parent ? parent->lossyScale() : Vec3(1);
        // World scale 6 under a parent of scale 2 gives local 3. A parent scale of 0 cannot be
        // divided out, so the world value is kept as the local one.
        auto safeDiv = [](float a, float b) { return b == 0 ? a : a / b; };
        SetLocalScale({safeDiv(worldScale.x, ps.x), safeDiv(worldScale.y, ps.y), safeDiv(worldScale.z, ps.z)});
    }
    // Told last, when links and local values are already settled; `old` is null for a former root.
    gameObject()->world().OnParentChanged(*this, old);
}

void Transform::Invalidate() {
    // Stopping here relies on UpdateWorld refreshing the parent before its child, so a fresh
    // transform has no stale ancestor.
    if (stale_) return;
    stale_ = true;
    inverseStale_ = true;
    for (Transform* child : children_) child->Invalidate();
}

void Transform::UpdateWorld() const {
    // Applied right to left: scale, then rotation, then translation.
    const Mat4 local =
        glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_) * glm::scale(Mat4(1), localScale_);
    if (parent_) {
        localToWorld_ = parent_->localToWorldMatrix() * local;
        worldRotation_ = parent_->rotation() * localRotation_;
        // Multiplied per axis without regard to rotation, so under a turned, unevenly scaled
        // parent it only approximates the matrix's scale.
        worldScale_ = parent_->lossyScale() * localScale_;
    } else {
        localToWorld_ = local;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    stale_ = false;
}

Mat4 Transform::localToWorldMatrix() const {
    if (stale_) UpdateWorld();
    return localToWorld_;
}

Mat4 Transform::worldToLocalMatrix() const {
    if (stale_ || inverseStale_) {
        worldToLocal_ = glm::inverse(localToWorldMatrix());
        inverseStale_ = false;
    }
    return worldToLocal_;
}

Vec3 Transform::position() const {
    // Needs only the parent's matrix, so this transform's own cache may stay stale.
    return parent_ ? Vec3(parent_->localToWorldMatrix() * Vec4(localPosition_, 1)) : localPosition_;
}

Quat Transform::rotation() const {
    if (stale_) UpdateWorld();
    return worldRotation_;
}

Vec3 Transform::lossyScale() const {
    if (stale_) UpdateWorld();
    return worldScale_;
}

void Transform::SetPosition(const Vec3& world) {
    localPosition_ = parent_ ? Vec3(parent_->worldToLocalMatrix() * Vec4(world, 1)) : world;
    Invalidate();
}

void Transform::SetRotation(const Quat& world) {
    // World rotation is parent times local, so the parent's inverse goes on the left. Normalizing
    // keeps rounding errors from piling up.
    localRotation_ = glm::normalize(parent_ ? glm::inverse(parent_->rotation()) * world : world);
    Invalidate();
}

Vec3 Transform::TransformPoint(const Vec3& local) const { return Vec3(localToWorldMatrix() * Vec4(local, 1)); }

Vec3 Transform::InverseTransformPoint(const Vec3& world) const { return Vec3(worldToLocalMatrix() * Vec4(world, 1)); }

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
    const Vec3 dir = target - position();
    // A target within about a millionth of a unit gives no usable direction, so the rotation stays
    // as it is.
    if (glm::dot(dir, dir) < 1e-12f) return;
    SetRotation(LookRotation(dir, worldUp));
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
    Vec3 f = glm::normalize(forward);
    Vec3 r = glm::cross(up, f);
    if (glm::dot(r, r) < 1e-12f) r = glm::cross(std::abs(f.y) < 0.99f ? axis::Up : axis::Right, f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: where right, up and forward go
    return glm::normalize(glm::quat_cast(m));
}

} // namespace engine
