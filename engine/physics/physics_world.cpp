// PhysicsWorld on Bullet.
//   1 conversions and collision groups   2 proxies (what Bullet holds for each component)   3 life of the world
//   4 registration   5 structure: owners, shapes, compound bodies   6 pushing Transforms into Bullet
//   7 the step   8 contacts and callbacks   9 queries
//
// Triggers are plain collision objects with no contact response, living in the same dynamics world as the
// solids: the step's own narrowphase then produces their manifolds along with the solid ones, so one pass over
// the dispatcher's manifolds yields every trigger overlap and every solid contact. Ghost objects would only add
// a second pair cache holding bounding-box overlaps, which still need that narrowphase.
// Each Rigidbody is one btRigidBody with a compound shape of its solid colliders; its triggers are separate
// objects placed from their Transforms before each step. Collision groups keep out the pairs that can never
// produce a callback or a push (static-static, kinematic-static, kinematic-kinematic solids).
#include "engine/physics/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/transform.h"
#include "engine/core/world.h"
#include "engine/physics/physics_internal.h"

namespace engine {

using physics_internal::ScaledShape;

// --- 1 conversions and collision groups --------------------------------------------------------------------
namespace {

btVector3 ToBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
// The engine's quaternion takes w first, Bullet's takes it last. Mixing them up would turn the
// identity into a half turn about Z.
Quat FromBt(const btQuaternion& q) { return {q.w(), q.x(), q.y(), q.z()}; }

// The bits start above those of Bullet's built-in filter groups, so the two sets can't be
// confused.
enum Group : int {
    kDynamic = 1 << 6,
    kKinematic = 1 << 7,
    kStatic = 1 << 8,
    kBodyTrigger = 1 << 9,   // a trigger on a dynamic or kinematic body
    kStaticTrigger = 1 << 10,
    kQuery = 1 << 11,
};
constexpr int kSolids = kDynamic | kKinematic | kStatic;
constexpr int kTriggers = kBodyTrigger | kStaticTrigger;

// Bullet pairs two objects only if each one's mask contains the other's group, so the table has to
// stay symmetric: a change in one row needs its counterpart in the other. kQuery is in each row so
// that rays and overlap probes can reach these objects. Group 0, used for a body without solids,
// gets mask 0 and meets nothing.
int MaskOf(int group) {
    switch (group) {
    case kDynamic: return kSolids | kTriggers | kQuery;
    case kKinematic: return kDynamic | kTriggers | kQuery;
    case kStatic: return kDynamic | kBodyTrigger | kQuery;
    case kBodyTrigger: return kSolids | kTriggers | kQuery;
    case kStaticTrigger: return kDynamic | kKinematic | kBodyTrigger | kQuery;
    default: return 0;
    }
}

// Solid contacts closer than this count as touching (metres): resting contacts hover around zero.
constexpr float kSolidContactSlop = 0.01f;
// Stored as the user index of a Bullet object to tell which proxy type its untyped user pointer
// refers to.
constexpr int kColliderTag = 1;
constexpr int kBodyTag = 2;

// Bullet damps by (1 - d)^dt; the engine divides by (1 + drag × dt) each step.
float DampingFor(float drag, float dt) {
    // Also keeps a zero dt from reaching the division 1 / dt below.
    if (drag <= 0 || dt <= 0) return 0;
    // Solves (1 - d)^dt = 1 / (1 + drag × dt) for d. Drag 1 at dt 0.02 gives about 0.628, and (1 -
    // 0.628)^0.02 is again about 1 / 1.02.
    return std::clamp(1.0f - std::pow(1.0f / (1.0f + drag * dt), 1.0f / dt), 0.0f, 1.0f);
}

// A frozen axis gets factor 0, which cancels motion along it: FreezePositionY alone gives (1, 0,
// 1).
btVector3 LinearFactor(int c) {
    return {c & RigidbodyConstraints::FreezePositionX ? 0.0f : 1.0f, c & RigidbodyConstraints::FreezePositionY ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezePositionZ ? 0.0f : 1.0f};
}
btVector3 AngularFactor(int c) {
    return {c & RigidbodyConstraints::FreezeRotationX ? 0.0f : 1.0f, c & RigidbodyConstraints::FreezeRotationY ? 0.0f : 1.0f,
            c & RigidbodyConstraints::FreezeRotationZ ? 0.0f : 1.0f};
}

std::unique_ptr<btCollisionShape> MakeShape(const ScaledShape& s) {
    switch (s.kind) {
    case Collider::Shape::Box: {
        auto box = std::make_unique<btBoxShape>(ToBt(s.halfExtents));
        const float smallest = std::min({s.halfExtents.x, s.halfExtents.y, s.halfExtents.z});
        // Bullet keeps a box's collision margin inside its half extents, so a thin box needs a
        // smaller one: a smallest half extent of 0.01 gets a margin of 0.005.
        box->setMargin(std::min(0.04f, smallest * 0.5f));
        return box;
    }
    case Collider::Shape::Sphere: return std::make_unique<btSphereShape>(s.radius);
    case Collider::Shape::Capsule:
        // Bullet wants the whole distance between the cap centres, hence the doubled half segment.
        if (s.direction == 0) return std::make_unique<btCapsuleShapeX>(s.radius, s.halfSegment * 2);
        if (s.direction == 2) return std::make_unique<btCapsuleShapeZ>(s.radius, s.halfSegment * 2);
        return std::make_unique<btCapsuleShape>(s.radius, s.halfSegment * 2);
    }
    return nullptr;
}

// An exact comparison is enough, because an unmoved Transform yields the same floats again; a
// tolerance would let slow movement go unnoticed.
bool SamePose(const btTransform& a, const btTransform& b) {
    return a.getOrigin() == b.getOrigin() && a.getRotation() == b.getRotation();
}

} // namespace

// --- 2 proxies ---------------------------------------------------------------------------------------------
namespace {

struct BodyProxy;

// Proxies are held by unique_ptr, so their address survives swaps in the collider table. Bullet's
// user pointers and BodyProxy::solids depend on that.
struct ColliderProxy {
    Collider* collider = nullptr;
    BodyProxy* body = nullptr;          // owner; null for a static collider
    std::vector<Transform*> chain;      // the collider's Transform up to the owner's (or the root) when resolved
    // 0 never matches structureVersion, which starts at 1, so a new proxy is resolved at its first
    // sync.
    uint64_t resolvedVersion = 0;       // structure version the owner was resolved at
    bool attached = false;              // placed in Bullet (own object in the world, or a child of the body)
    // The trigger state Bullet was set up with, which may lag behind Collider::isTrigger until the
    // next sync. Detach and Attach go by this one.
    bool builtTrigger = false;
    ScaledShape built;
    std::unique_ptr<btCollisionShape> shape;
    // Created at the first need and then reused; a solid on a body has none in the world, as it is
    // a child of the compound.
    std::unique_ptr<btCollisionObject> object; // own object: static colliders and triggers
    bool objectInWorld = false;
    int childIndex = -1;                // in the owner's compound
    btTransform localPose = btTransform::getIdentity(); // child pose relative to the body
};

// The built values record what Bullet was last given, so a changed Rigidbody field is found by
// comparison. Starting values such as -1 make the first comparison fail and so force a first
// write.
struct BodyProxy {
    Rigidbody* rb = nullptr;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> body;
    std::vector<ColliderProxy*> solids; // compound children, in child order
    bool dirty = true;                  // compound, mass or mode to rebuild
    bool inWorld = false;
    bool builtKinematic = false;
    float builtMass = 0;
    int builtConstraints = -1;
    bool builtGravity = true;
    float builtDrag = -1, builtAngularDrag = -1;
    // A dynamic body whose Transform differs from these was moved by code, not by the simulation.
    Vec3 lastPosition{0};               // Transform pose last written or read
    Quat lastRotation{1, 0, 0, 0};
    // Kept for callbacks, which report the speed at impact rather than the speed after the solver
    // has changed it.
    Vec3 preStepVelocity{0};
    bool sweep = false;                 // a kinematic move requested by MovePosition / MoveRotation
};

// Sorting the ids gives a contact the same key whichever side Bullet lists first.
struct PairKey {
    uint64_t a, b; // instance ids, a < b
    bool operator==(const PairKey&) const = default;
};
struct PairKeyHash {
    // Multiplying one id makes the two count differently; a plain a ^ b would give 3 for both (1,
    // 2) and (4, 7).
    size_t operator()(const PairKey& k) const { return std::hash<uint64_t>()(k.a * 0x9E3779B97F4A7C15ull ^ k.b); }
};

// Lives as long as the contact lasts. An entry whose seenStep is not the current step has ended,
// and `entered` tells whether the enter call has been queued.
struct Pair {
    Ref<Collider> a, b;
    bool trigger = false;
    bool entered = false;
    uint64_t seenStep = 0;
    Vec3 point{0}, normal{0}; // normal from b towards a
    // Bullet's signed distance at the deepest point found this step; negative means penetration.
    float depth = 0;
};

enum class CallKind { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter, CollisionExit };

// Holds copies and handles instead of a reference to the Pair, because an ended pair is erased
// before its exit call is delivered.
struct Call {
    CallKind kind;
    Ref<Behaviour> target;
    Ref<Collider> other;
    Ref<Rigidbody> otherBody;
    Vec3 relativeVelocity{0}, point{0}, normal{0};
};

// Rejects pairs of colliders of one body: a body never touches itself.
struct SameBodyFilter : btOverlapFilterCallback {
    static const BodyProxy* Owner(const btBroadphaseProxy* p) {
        const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
        if (o->getUserIndex() == kBodyTag) return static_cast<const BodyProxy*>(o->getUserPointer());
        if (o->getUserIndex() == kColliderTag) return static_cast<const ColliderProxy*>(o->getUserPointer())->body;
        return nullptr;
    }
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Installing an overlap filter callback replaces Bullet's own group and mask test, so it
        // has to be repeated here.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) || !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const BodyProxy* b0 = Owner(p0);
        // A missing owner means a static object, which may touch anything its mask allows. Two
        // parts of one body, such as a solid and a trigger, share an owner and are rejected.
        return !b0 || b0 != Owner(p1);
    }
};

// Bullet fills pools of 4096 contact manifolds and collision algorithms up front (4 MB written at start-up); a
// level touches a few dozen, and pairs beyond the pools are allocated one by one, so smaller pools do the same.
btDefaultCollisionConstructionInfo PoolSizes() {
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

} // namespace

// Member order matters: the dynamics world uses the members above it. The proxies declared below
// it are destroyed first, so their objects must already have left the world by then, which
// PhysicsWorld's destructor takes care of.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config{PoolSizes()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    SameBodyFilter filter;
    btEmptyShape emptyShape;

    std::vector<std::unique_ptr<ColliderProxy>> colliders;
    std::vector<std::unique_ptr<BodyProxy>> bodies;
    // Raised when a Rigidbody registers or unregisters, which makes each collider look for its
    // owner again at the next sync.
    uint64_t structureVersion = 1;
    std::unordered_map<PairKey, Pair, PairKeyHash> pairs;
    std::vector<Call> calls;
    // Replaced shapes that a compound may still point to; Sync frees them once the bodies are
    // rebuilt.
    std::vector<std::unique_ptr<btCollisionShape>> retired;

    // Section 5
    void Sync();
    void SyncForQuery(const PhysicsSettings& settings, float dt);
    bool ChainMatches(const ColliderProxy& p) const;
    BodyProxy* ResolveOwner(ColliderProxy& p);
    void Detach(ColliderProxy& p);
    void Attach(ColliderProxy& p);
    void RebuildBody(BodyProxy& b);
    void DropPairsOf(uint64_t id);
    // Section 6
    void PushPoses(const PhysicsSettings& settings, float dt);
    // Section 8
    const ColliderProxy* ProxyOf(const btCollisionObject* o, int childIndex) const;
    void CollectContacts(uint64_t step);
    void QueueCalls(uint64_t step);
    void Deliver();
};

// --- 3 life of the world -----------------------------------------------------------------------------------
PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : world_(world), settings_(settings), impl_(std::make_unique<Impl>()) {
    impl_->dynamics.setGravity(ToBt(settings_.gravity));
    impl_->dynamics.getSolverInfo().m_numIterations = std::max(1, settings_.solverIterations);
    // Bullet keeps only the pointer, so the filter is a member that lives beside the world.
    impl_->dynamics.getPairCache()->setOverlapFilterCallback(&impl_->filter);
    impl_->colliders.reserve(static_cast<size_t>(std::max(0, settings_.expectedColliders)));
    impl_->bodies.reserve(static_cast<size_t>(std::max(0, settings_.expectedColliders / 2)));
    impl_->pairs.reserve(static_cast<size_t>(std::max(0, settings_.expectedColliders)));
    RegisterPhysicsTypes(world.registry());
    // From here on, components that become enabled register themselves; the loop below covers the
    // earlier ones.
    world.SetService<PhysicsWorld>(this);
    hook_ = world.AddPhaseHook(FramePhase::FixedStep, [this] { Step(); });

    // Components enabled before the service existed.
    for (GameObject* root : world.AllRoots()) {
        if (!root->activeInHierarchy()) continue;
        // Bodies and colliders may register in either order, since owners are only looked up at
        // the next sync.
        for (Rigidbody* rb : root->GetComponentsInChildren<Rigidbody>())
            if (rb->isActiveAndEnabled()) Register(*rb);
        for (Collider* c : root->GetComponentsInChildren<Collider>())
            if (c->isActiveAndEnabled()) Register(*c);
    }
}

PhysicsWorld::~PhysicsWorld() {
    // The hook and the service go first, so that no step or registration can reach this world
    // while it is taken apart.
    world_.RemovePhaseHook(hook_);
    world_.SetService<PhysicsWorld>(nullptr);
    Impl& m = *impl_;
    for (auto& p : m.colliders) {
        // A component may outlive this world, and a leftover slot would point into a table that is
        // gone.
        p->collider->physicsSlot_ = -1;
        if (p->objectInWorld) m.dynamics.removeCollisionObject(p->object.get());
    }
    for (auto& b : m.bodies) {
        b->rb->physicsSlot_ = -1;
        if (b->inWorld) m.dynamics.removeRigidBody(b->body.get());
    }
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    settings_.gravity = gravity;
    impl_->dynamics.setGravity(ToBt(gravity));
    // Recording the opposite of useGravity makes PushPoses see a difference, write the new gravity
    // and wake the body. The world's setting alone has no effect on the bodies, as they carry
    // BT_DISABLE_WORLD_GRAVITY.
    for (auto& b : impl_->bodies) b->builtGravity = !b->rb->useGravity; // re-applied before the next step
}

// --- 4 registration ----------------------------------------------------------------------------------------
void PhysicsWorld::Register(Collider& collider) {
    auto& list = impl_->colliders;
    const int slot = collider.physicsSlot_;
    // A slot counts only if the proxy stored there points back to this collider. That makes a
    // second registration harmless and a stale number ineffective.
    if (slot >= 0 && slot < static_cast<int>(list.size()) && list[static_cast<size_t>(slot)]->collider == &collider) return;
    auto proxy = std::make_unique<ColliderProxy>();
    proxy->collider = &collider;
    // Only the table entry is made here; the shape and the Bullet object follow at the next sync,
    // when the owner is known.
    collider.physicsSlot_ = static_cast<int>(list.size());
    list.push_back(std::move(proxy));
}

void PhysicsWorld::Unregister(Collider& collider) {
    Impl& m = *impl_;
    const int slot = collider.physicsSlot_;
    if (slot < 0 || slot >= static_cast<int>(m.colliders.size()) || m.colliders[static_cast<size_t>(slot)]->collider != &collider)
        return;
    ColliderProxy& p = *m.colliders[static_cast<size_t>(slot)];
    // Has to be read before Detach, which clears `attached`.
    BodyProxy* owner = p.attached && !p.builtTrigger ? p.body : nullptr;
    m.Detach(p);
    // The compound still points at this collider's shape, which goes with the proxy.
    if (owner) m.RebuildBody(*owner);
    m.DropPairsOf(collider.InstanceId());
    collider.physicsSlot_ = -1;
    // The last proxy moves into the gap so that removal needs no shifting: with four entries,
    // removing slot 1 puts slot 3 there and corrects that collider's slot.
    if (static_cast<size_t>(slot) + 1 != m.colliders.size()) {
        std::swap(m.colliders[static_cast<size_t>(slot)], m.colliders.back());
        m.colliders[static_cast<size_t>(slot)]->collider->physicsSlot_ = slot;
    }
    m.colliders.pop_back();
}

void PhysicsWorld::Register(Rigidbody& body) {
    auto& list = impl_->bodies;
    const int slot = body.physicsSlot_;
    if (slot >= 0 && slot < static_cast<int>(list.size()) && list[static_cast<size_t>(slot)]->rb == &body) return;
    auto proxy = std::make_unique<BodyProxy>();
    proxy->rb = &body;
    body.physicsSlot_ = static_cast<int>(list.size());
    list.push_back(std::move(proxy));
    // The new body may now be the nearest one for colliders already resolved to another body, or
    // to none.
    ++impl_->structureVersion;
}

void PhysicsWorld::Unregister(Rigidbody& body) {
    Impl& m = *impl_;
    const int slot = body.physicsSlot_;
    if (slot < 0 || slot >= static_cast<int>(m.bodies.size()) || m.bodies[static_cast<size_t>(slot)]->rb != &body) return;
    BodyProxy& b = *m.bodies[static_cast<size_t>(slot)];
    // Its colliders leave Bullet now and find their new owner at the next sync.
    for (auto& p : m.colliders)
        if (p->body == &b) {
            // Detach reads p->body to edit the body's list of solids, so the pointer is cleared
            // only afterwards.
            m.Detach(*p);
            p->body = nullptr;
            p->resolvedVersion = 0;
        }
    if (b.inWorld) m.dynamics.removeRigidBody(b.body.get());
    body.physicsSlot_ = -1;
    if (static_cast<size_t>(slot) + 1 != m.bodies.size()) {
        std::swap(m.bodies[static_cast<size_t>(slot)], m.bodies.back());
        m.bodies[static_cast<size_t>(slot)]->rb->physicsSlot_ = slot;
    }
    // The body, its compound and its proxy end here. The child shapes live on, because they belong
    // to the collider proxies.
    m.bodies.pop_back();
    ++m.structureVersion;
}

// The pairs vanish silently: no exit call is queued for a collider that unregisters.
void PhysicsWorld::Impl::DropPairsOf(uint64_t id) {
    std::erase_if(pairs, [id](const auto& entry) { return entry.first.a == id || entry.first.b == id; });
}

// --- 5 structure: owners, shapes, compound bodies ------------------------------------------------------------
bool PhysicsWorld::Impl::ChainMatches(const ColliderProxy& p) const {
    const Transform* t = p.collider->transform();
    // Catches reparenting, which doesn't raise structureVersion. Stored links are only compared,
    // never followed, so a link to a destroyed Transform does no harm.
    for (const Transform* link : p.chain) {
        if (t != link) return false;
        t = t->parent();
    }
    // With an owner, the chain ends at the owner's Transform, and changes above it don't matter.
    // Without one it must still end at the root, since a newly added parent could carry a body.
    return p.body ? true : t == nullptr;
}

BodyProxy* PhysicsWorld::Impl::ResolveOwner(ColliderProxy& p) {
    p.chain.clear();
    p.resolvedVersion = structureVersion;
    for (Transform* t = p.collider->transform(); t; t = t->parent()) {
        // Added before the search, so the owner's own Transform is part of the chain.
        p.chain.push_back(t);
        for (const auto& c : t->gameObject()->components()) {
            auto* rb = dynamic_cast<Rigidbody*>(c.get());
            // Only a Rigidbody registered in this table can be an owner; others are passed over
            // and the search goes on upwards.
            if (!rb || rb->physicsSlot_ < 0 || rb->physicsSlot_ >= static_cast<int>(bodies.size())) continue;
            BodyProxy* b = bodies[static_cast<size_t>(rb->physicsSlot_)].get();
            if (b->rb == rb) return b;
        }
    }
    return nullptr;
}

void PhysicsWorld::Impl::Detach(ColliderProxy& p) {
    // Makes repeated calls harmless: Sync may detach a proxy for a new owner and again for a new
    // shape.
    if (!p.attached) return;
    p.attached = false;
    if (p.objectInWorld) {
        dynamics.removeCollisionObject(p.object.get());
        p.objectInWorld = false;
    }
    if (p.body && !p.builtTrigger) {
        auto& solids = p.body->solids;
        // The remaining solids close up, so their childIndex values are out of date until
        // RebuildBody numbers them again.
        solids.erase(std::remove(solids.begin(), solids.end(), &p), solids.end());
        p.body->dirty = true;
        p.childIndex = -1;
    }
}

void PhysicsWorld::Impl::Attach(ColliderProxy& p) {
    p.attached = true;
    if (p.body && !p.builtTrigger) {
        // A solid on a body only joins the list here. RebuildBody puts it into the compound, and
        // PushPoses then replaces the identity pose with the real one.
        p.body->solids.push_back(&p);
        p.body->dirty = true;
        p.localPose.setIdentity();
        return;
    }
    if (!p.object) {
        p.object = std::make_unique<btCollisionObject>();
        p.object->setUserPointer(&p);
        p.object->setUserIndex(kColliderTag);
    }
    p.object->setCollisionShape(p.shape.get());
    Vec3 origin, scale;
    Quat rotation;
    const Transform* t = p.collider->transform();
    scale = t->lossyScale();
    rotation = t->rotation();
    origin = t->position() + rotation * (p.collider->center * scale);
    // The pose is set before the object is added, so Bullet enters it in the broadphase at its
    // real place.
    p.object->setWorldTransform(btTransform(ToBt(rotation), ToBt(origin)));
    int group;
    if (p.builtTrigger) {
        group = p.body ? kBodyTrigger : kStaticTrigger;
        p.object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                    (p.body ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT));
        // Bullet skips pairs in which both objects are inactive. An always active trigger
        // therefore still notices a body that sleeps inside it.
        p.object->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        group = kStatic;
        p.object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        // A static collider stays asleep, so it doesn't keep its pair with a sleeping body busy.
        p.object->forceActivationState(ISLAND_SLEEPING);
    }
    dynamics.addCollisionObject(p.object.get(), group, MaskOf(group));
    p.objectInWorld = true;
}

void PhysicsWorld::Impl::RebuildBody(BodyProxy& b) {
    b.dirty = false;
    Rigidbody& rb = *b.rb;
    const bool wasBuilt = b.body != nullptr;
    const bool becameDynamic = wasBuilt && b.builtKinematic && !rb.isKinematic;
    // Bullet files a body by its group and its dynamic or kinematic state when it is added, so a
    // change of either needs removal and a new add.
    if (b.inWorld) {
        dynamics.removeRigidBody(b.body.get());
        b.inWorld = false;
    }
    auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
        // Child order must equal the order of `solids`, because ProxyOf uses the child index of a
        // contact to find its collider there.
        b.solids[i]->childIndex = static_cast<int>(i);
        compound->addChildShape(b.solids[i]->localPose, b.solids[i]->shape.get());
    }
    btCollisionShape* shape = b.solids.empty() ? static_cast<btCollisionShape*>(&emptyShape) : compound.get();
    const bool kinematic = rb.isKinematic;
    // Bullet takes mass 0 to mean immovable, so a dynamic body gets at least a tiny mass.
    const float mass = kinematic ? 0.0f : std::max(rb.mass, 1e-4f);
    btVector3 inertia(0, 0, 0);
    if (!kinematic && !b.solids.empty()) {
        // One centred child: its exact inertia; otherwise Bullet's box approximation of the compound.
        const ColliderProxy& only = *b.solids.front();
        if (b.solids.size() == 1 && only.localPose.getOrigin().isZero() && only.localPose.getRotation() == btQuaternion::getIdentity())
            only.shape->calculateLocalInertia(mass, inertia);
        else
            compound->calculateLocalInertia(mass, inertia);
    }
    const Transform* t = rb.transform();
    // Only a first build takes its pose from the Transform. A rebuild keeps the body's pose, and a
    // dynamic body that stays dynamic also keeps its velocity.
    if (!wasBuilt) {
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape, inertia);
        b.body = std::make_unique<btRigidBody>(info);
        b.body->setUserPointer(&b);
        b.body->setUserIndex(kBodyTag);
        const btTransform pose(ToBt(t->rotation()), ToBt(t->position()));
        b.body->setWorldTransform(pose);
        b.body->setInterpolationWorldTransform(pose);
        // Recorded so that PushPoses doesn't mistake the starting pose for a move made by code.
        b.lastPosition = t->position();
        b.lastRotation = t->rotation();
    } else {
        // The body must point to the new shape before the assignment below frees the old compound.
        b.body->setCollisionShape(shape);
    }
    b.compound = std::move(compound);
    b.body->setCollisionFlags(kinematic ? btCollisionObject::CF_KINEMATIC_OBJECT : 0);
    b.body->setMassProps(mass, inertia);
    // setMassProps stores only the local inertia; this derives the world-space one for the current
    // rotation.
    b.body->updateInertiaTensor();
    // Must be set before the body is added, or Bullet would give it the world's gravity regardless
    // of useGravity.
    b.body->setFlags(BT_DISABLE_WORLD_GRAVITY);
    if (kinematic) {
        b.body->forceActivationState(DISABLE_DEACTIVATION);
        if (wasBuilt && !b.builtKinematic) {
            // Bullet derives a kinematic body's velocity from the gap between its interpolation
            // pose and its world pose. Closing the gap keeps the switch from looking like a sudden
            // move.
            b.body->setInterpolationWorldTransform(b.body->getWorldTransform());
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
        }
    } else {
        // The forced form is needed because setActivationState doesn't leave DISABLE_DEACTIVATION,
        // the state of a body that was kinematic.
        b.body->forceActivationState(ACTIVE_TAG);
        b.body->activate(true);
        if (becameDynamic) {
            b.body->setLinearVelocity(btVector3(0, 0, 0));
            b.body->setAngularVelocity(btVector3(0, 0, 0));
            rb.velocity_ = Vec3(0);
            rb.angularVelocity_ = Vec3(0);
        }
    }
    b.builtKinematic = kinematic;
    // Stores the mass as the user set it, not the raised one. Otherwise a mass of 0 would differ
    // from 0.0001 at each sync and cause a rebuild every time.
    b.builtMass = rb.mass;
    b.builtConstraints = -1; // factors, gravity and damping are set again by PushPoses
    b.builtDrag = -1;
    b.builtGravity = !rb.useGravity;
    // A body without solids still moves and falls, but group 0 keeps it out of collision pairs.
    const int group = b.solids.empty() ? 0 : kinematic ? kKinematic : kDynamic;
    dynamics.addRigidBody(b.body.get(), group, MaskOf(group));
    b.inWorld = true;
}

void PhysicsWorld::Impl::Sync() {
    // Colliders come before bodies because attaching and detaching them marks the bodies that the
    // second loop rebuilds.
    for (auto& ptr : colliders) {
        ColliderProxy& p = *ptr;
        Collider& c = *p.collider;
        if (p.resolvedVersion != structureVersion || !ChainMatches(p)) {
            BodyProxy* owner = ResolveOwner(p);
            if (owner != p.body) {
                // Detach edits the old owner's list of solids, so it has to run before p.body
                // changes.
                Detach(p);
                p.body = owner;
            }
        }
        const ScaledShape scaled = physics_internal::ScaleShape(c, c.transform()->lossyScale());
        if (!p.attached || !p.shape || scaled != p.built || c.isTrigger != p.builtTrigger) {
            Detach(p);
            if (!p.shape || scaled != p.built) {
                p.built = scaled;
                // The old shape may still be a child of a compound until the body is rebuilt below.
                if (p.shape) retired.push_back(std::move(p.shape));
                p.shape = MakeShape(scaled);
                if (p.object) p.object->setCollisionShape(p.shape.get());
            }
            // Updated between Detach and Attach: the first needs the old trigger state, the second
            // the new one.
            p.builtTrigger = c.isTrigger;
            Attach(p);
        }
    }
    for (auto& ptr : bodies) {
        BodyProxy& b = *ptr;
        // A new body has no Bullet object yet but starts out dirty, so after this loop each
        // registered body has one. PushPoses relies on that.
        if (b.body && (b.rb->isKinematic != b.builtKinematic || b.rb->mass != b.builtMass)) b.dirty = true;
        if (b.dirty) RebuildBody(b);
    }
    retired.clear();
}

void PhysicsWorld::Impl::SyncForQuery(const PhysicsSettings& settings, float dt) {
    // Brings Transform and field changes made since the last step into Bullet, so a query sees the
    // scene as it is now. Pending MovePosition and MoveRotation requests are not applied here;
    // only Step does that.
    Sync();
    PushPoses(settings, dt);
    // The step leaves bounds at the poses it started from; queries need the current ones.
    dynamics.updateAabbs();
}

// --- 6 pushing Transforms into Bullet ------------------------------------------------------------------------
void PhysicsWorld::Impl::PushPoses(const PhysicsSettings& settings, float dt) {
    for (auto& ptr : bodies) {
        BodyProxy& b = *ptr;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        const Transform* t = rb.transform();
        const Vec3 position = t->position();
        const Quat rotation = t->rotation();
        if (b.builtKinematic) {
            // A requested move sweeps (Bullet derives the velocity that pushes dynamic bodies); a Transform set
            // by code places the body there at rest.
            const btTransform pose(ToBt(rotation), ToBt(position));
            body.setWorldTransform(pose);
            // In a sweep the interpolation pose stays behind, and Bullet divides the gap by dt:
            // 0.1 m in 0.02 s pushes other bodies at 5 m/s.
            if (!b.sweep) body.setInterpolationWorldTransform(pose);
        } else if (position != b.lastPosition || rotation != b.lastRotation) {
            // A teleport leaves the velocity alone, so a falling body goes on falling from its new
            // place.
            const btTransform pose(ToBt(rotation), ToBt(position));
            body.setWorldTransform(pose);
            body.setInterpolationWorldTransform(pose);
            body.activate(true);
        }
        b.lastPosition = position;
        b.lastRotation = rotation;

        if (rb.constraints != b.builtConstraints) {
            b.builtConstraints = rb.constraints;
            body.setLinearFactor(LinearFactor(rb.constraints));
            body.setAngularFactor(AngularFactor(rb.constraints));
        }
        // Bullet stores gravity as a force for the current mass, which is why RebuildBody has it
        // written again after a mass change. A sleeping body is woken, or it would keep hanging
        // when gravity is turned on.
        if (rb.useGravity != b.builtGravity) {
            b.builtGravity = rb.useGravity;
            body.setGravity(rb.useGravity ? ToBt(settings.gravity) : btVector3(0, 0, 0));
            body.activate(true);
        }
        if (rb.drag != b.builtDrag || rb.angularDrag != b.builtAngularDrag) {
            b.builtDrag = rb.drag;
            b.builtAngularDrag = rb.angularDrag;
            body.setDamping(DampingFor(rb.drag, dt), DampingFor(rb.angularDrag, dt));
        }

        // Children placed away from the body's own origin follow their Transforms relative to it.
        const btTransform inverseBody = btTransform(ToBt(rotation), ToBt(position)).inverse();
        for (ColliderProxy* p : b.solids) {
            const Collider& c = *p->collider;
            btTransform local;
            if (c.gameObject() == rb.gameObject()) {
                // On the body's own object the rotation is shared, so only the scaled centre
                // remains. Computing it directly keeps a centre of 0 exactly 0, where going
                // through the inverse could leave rounding noise.
                local = btTransform(btQuaternion::getIdentity(), ToBt(c.center * t->lossyScale()));
            } else {
                const Transform* ct = c.transform();
                const Quat cr = ct->rotation();
                const Vec3 co = ct->position() + cr * (c.center * ct->lossyScale());
                local = inverseBody * btTransform(ToBt(cr), ToBt(co));
            }
            // Each update also recomputes the compound's bounds, so unchanged children are
            // skipped.
            if (!SamePose(local, p->localPose)) {
                p->localPose = local;
                b.compound->updateChildTransform(p->childIndex, local, true);
            }
        }
    }
    for (auto& ptr : colliders) {
        ColliderProxy& p = *ptr;
        // Leaves the static colliders and the triggers; solids on a body were placed through the
        // compound above.
        if (!p.objectInWorld) continue;
        const Transform* t = p.collider->transform();
        const Quat rotation = t->rotation();
        const Vec3 origin = t->position() + rotation * (p.collider->center * t->lossyScale());
        const btTransform pose(ToBt(rotation), ToBt(origin));
        if (!SamePose(pose, p.object->getWorldTransform())) {
            p.object->setWorldTransform(pose);
            // With both poses equal, Bullet sees a placement and not a movement.
            p.object->setInterpolationWorldTransform(pose);
        }
    }
}

// --- 7 the step ---------------------------------------------------------------------------------------------
void PhysicsWorld::Step() {
    Impl& m = *impl_;
    const float dt = world_.time().fixedDeltaTime;
    ++steps_;

    // Moves requested by code land on the Transform, so the pose push below carries them into Bullet: a sweep
    // for kinematic bodies, a teleport for dynamic ones.
    for (auto& b : m.bodies) {
        Rigidbody& rb = *b->rb;
        // Noted before the flags are cleared below, since PushPoses needs to know whether the new
        // pose was requested as a move.
        b->sweep = rb.movePositionPending_ || rb.moveRotationPending_;
        if (rb.movePositionPending_) rb.transform()->SetPosition(rb.movePosition_);
        if (rb.moveRotationPending_) rb.transform()->SetRotation(rb.moveRotation_);
        rb.movePositionPending_ = rb.moveRotationPending_ = false;
    }
    // Sync has to come first: it creates the bodies PushPoses writes to. Both precede the velocity
    // writes below, because a rebuild may reset velocities.
    m.Sync();
    m.PushPoses(settings_, dt);

    for (auto& ptr : m.bodies) {
        BodyProxy& b = *ptr;
        Rigidbody& rb = *b.rb;
        btRigidBody& body = *b.body;
        // Velocity and sleep requests have no effect on a kinematic body, yet their flags are
        // cleared below all the same.
        if (!b.builtKinematic) {
            const btVector3 lf = body.getLinearFactor();
            bool wake = rb.wakeRequested_;
            if (rb.velocitySet_) {
                // Multiplying by the factor drops frozen axes: with X frozen, (3, 1, 0) becomes
                // (0, 1, 0).
                body.setLinearVelocity(ToBt(rb.velocity_) * lf);
                wake = true;
            }
            // Added on top of a velocity set in the same frame: setting (2, 0, 0) with a pending
            // change of (1, 0, 0) gives (3, 0, 0).
            if (rb.pendingVelocityChange_ != Vec3(0)) {
                body.setLinearVelocity(body.getLinearVelocity() + ToBt(rb.pendingVelocityChange_) * lf);
                wake = true;
            }
            if (rb.angularVelocitySet_) {
                body.setAngularVelocity(ToBt(rb.angularVelocity_) * body.getAngularFactor());
                wake = true;
            }
            // Any wake reason beats a sleep request made in the same frame.
            if (wake) body.activate(true);
            else if (rb.sleepRequested_) {
                body.setActivationState(ISLAND_SLEEPING);
                body.setLinearVelocity(btVector3(0, 0, 0));
                body.setAngularVelocity(btVector3(0, 0, 0));
            }
        }
        b.preStepVelocity = FromBt(body.getLinearVelocity());
        rb.velocitySet_ = rb.angularVelocitySet_ = rb.sleepRequested_ = rb.wakeRequested_ = false;
        rb.pendingVelocityChange_ = Vec3(0);
    }

    // With 0 substeps Bullet advances by exactly dt in a single step and keeps no leftover time,
    // so each call matches one fixed step of the engine.
    m.dynamics.stepSimulation(dt, 0, dt);

    for (auto& ptr : m.bodies) {
        BodyProxy& b = *ptr;
        Rigidbody& rb = *b.rb;
        const btRigidBody& body = *b.body;
        rb.velocity_ = FromBt(body.getLinearVelocity());
        rb.angularVelocity_ = FromBt(body.getAngularVelocity());
        rb.sleeping_ = !body.isActive();
        // A sweep lasts one step; after it, queries place the kinematic body at rest.
        b.sweep = false;
        // For a kinematic body the Transform is the source of the pose, and a sleeping body hasn't
        // moved, so neither is written back.
        if (b.builtKinematic || rb.sleeping_) continue;
        Transform* t = rb.transform();
        const btTransform& pose = body.getWorldTransform();
        t->SetPosition(FromBt(pose.getOrigin()));
        t->SetRotation(FromBt(pose.getRotation()));
        // Read back from the Transform, not from Bullet: storing a world pose under a parent can
        // round it, and the difference would look like a move by code and wake the body at each
        // step.
        b.lastPosition = t->position();
        b.lastRotation = t->rotation();
    }

    m.CollectContacts(steps_);
    m.QueueCalls(steps_);
    // Delivery comes last because handlers may register or remove components, which changes the
    // tables used above.
    m.Deliver();
}

// --- 8 contacts and callbacks -------------------------------------------------------------------------------
const ColliderProxy* PhysicsWorld::Impl::ProxyOf(const btCollisionObject* o, int childIndex) const {
    // An object of its own stands for one collider, so the child index is ignored.
    if (o->getUserIndex() == kColliderTag) return static_cast<const ColliderProxy*>(o->getUserPointer());
    if (o->getUserIndex() != kBodyTag) return nullptr;
    const auto* b = static_cast<const BodyProxy*>(o->getUserPointer());
    // A contact may have no child index, and -1 must not be used to index the list.
    if (childIndex < 0 || childIndex >= static_cast<int>(b->solids.size())) return nullptr;
    return b->solids[static_cast<size_t>(childIndex)];
}

void PhysicsWorld::Impl::CollectContacts(uint64_t step) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const int points = manifold->getNumContacts();
        for (int k = 0; k < points; ++k) {
            const btManifoldPoint& pt = manifold->getContactPoint(k);
            // For a compound the contact's index is the child that was hit, which leads from the
            // body to the single collider.
            const ColliderProxy* p0 = ProxyOf(manifold->getBody0(), pt.m_index0);
            const ColliderProxy* p1 = ProxyOf(manifold->getBody1(), pt.m_index1);
            if (!p0 || !p1 || p0 == p1) continue;
            const bool trigger = p0->builtTrigger || p1->builtTrigger;
            const float distance = pt.getDistance();
            // A trigger needs real penetration, while solids may be up to kSolidContactSlop apart:
            // at a distance of 0.005 solids touch and a trigger does not.
            if (trigger ? distance >= 0 : distance > kSolidContactSlop) continue;
            if (!trigger) {
                // A solid contact is reported only if at least one side is a dynamic body, in line
                // with the masks in MaskOf.
                const bool dynamic0 = p0->body && !p0->body->builtKinematic;
                const bool dynamic1 = p1->body && !p1->body->builtKinematic;
                if (!dynamic0 && !dynamic1) continue;
            } else if (!p0->body && !p1->body) {
                continue;
            }
            // Bullet's normal points from body 1 towards body 0.
            const bool swap = p0->collider->InstanceId() > p1->collider->InstanceId();
            const ColliderProxy* a = swap ? p1 : p0;
            const ColliderProxy* b = swap ? p0 : p1;
            Pair& pair = pairs[PairKey{a->collider->InstanceId(), b->collider->InstanceId()}];
            // True for the first point of this pair in this step. A new entry also qualifies, as
            // its seenStep is 0.
            const bool fresh = pair.seenStep != step;
            if (!pair.a) {
                pair.a = a->collider;
                pair.b = b->collider;
            }
            pair.trigger = trigger;
            // Keeps the deepest point: of -0.01 and -0.03 the second wins. The first point of a
            // step overwrites regardless, because the stored depth is from an earlier step.
            if (fresh || distance < pair.depth) {
                pair.seenStep = step;
                pair.depth = distance;
                pair.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                const Vec3 n = FromBt(pt.m_normalWorldOnB);
                // Swapping the colliders reverses the direction, so the normal is negated to keep
                // pointing from b to a.
                pair.normal = swap ? -n : n;
            }
        }
    }
}

void PhysicsWorld::Impl::QueueCalls(uint64_t step) {
    calls.clear();
    auto bodyOf = [this](Collider* c) -> BodyProxy* {
        // An unregistered collider has slot -1 and is treated as having no body and no velocity.
        const int slot = c->physicsSlot_;
        return slot >= 0 ? colliders[static_cast<size_t>(slot)]->body : nullptr;
    };
    auto velocityOf = [](const BodyProxy* b) { return b ? b->preStepVelocity : Vec3(0); };
    // Every behaviour on `self`'s object and on its body's object hears about `other`.
    auto queueSide = [this](CallKind kind, Collider* self, const BodyProxy* selfBody, Collider* other, const BodyProxy* otherBody,
                            const Vec3& relativeVelocity, const Vec3& point, const Vec3& normal) {
        auto add = [&](GameObject* go) {
            for (const auto& comp : go->components())
                if (auto* behaviour = dynamic_cast<Behaviour*>(comp.get()))
                    calls.push_back(Call{kind, behaviour, other, otherBody ? otherBody->rb : nullptr, relativeVelocity, point, normal});
        };
        add(self->gameObject());
        // Skipped when the collider sits on the body's own object, or its behaviours would be told
        // twice.
        if (selfBody && selfBody->rb->gameObject() != self->gameObject()) add(selfBody->rb->gameObject());
    };
    for (auto it = pairs.begin(); it != pairs.end();) {
        Pair& pair = it->second;
        Collider* a = pair.a.Get();
        Collider* b = pair.b.Get();
        const bool present = pair.seenStep == step;
        // A destroyed collider ends its pair without an exit call, as there is nothing left to
        // pass to a handler.
        if (!a || !b) {
            it = pairs.erase(it);
            continue;
        }
        const BodyProxy* ba = bodyOf(a);
        const BodyProxy* bb = bodyOf(b);
        // Other's velocity minus receiver's, seen from a. With a at rest and b moving at (-3, 0,
        // 0), a is told (-3, 0, 0) and b, through the negation below, (3, 0, 0).
        const Vec3 relative = velocityOf(bb) - velocityOf(ba);
        auto both = [&](CallKind kind) {
            queueSide(kind, a, ba, b, bb, relative, pair.point, pair.normal);
            queueSide(kind, b, bb, a, ba, -relative, pair.point, -pair.normal);
        };
        if (!present) {
            // An exit carries the point and normal from the last step in which the two touched.
            both(pair.trigger ? CallKind::TriggerExit : CallKind::CollisionExit);
            it = pairs.erase(it);
            continue;
        }
        if (!pair.entered) {
            pair.entered = true;
            both(pair.trigger ? CallKind::TriggerEnter : CallKind::CollisionEnter);
        }
        // In the step a trigger overlap begins, enter is queued first and stay directly after it.
        // Solid contacts have no stay call.
        if (pair.trigger) both(CallKind::TriggerStay);
        ++it;
    }
}

void PhysicsWorld::Impl::Deliver() {
    // Handlers may destroy, disable or create anything: every target and argument is re-checked through its
    // handle, and the list is taken out so that nothing a handler does can touch it.
    std::vector<Call> list;
    list.swap(calls);
    for (const Call& call : list) {
        Behaviour* target = call.target.Get();
        Collider* other = call.other.Get();
        // An earlier handler in this list may have destroyed either side; the call is then
        // dropped, whatever its kind.
        if (!target || !other) continue;
        switch (call.kind) {
        case CallKind::TriggerEnter: target->OnTriggerEnter(other); break;
        case CallKind::TriggerStay: target->OnTriggerStay(other); break;
        case CallKind::TriggerExit: target->OnTriggerExit(other); break;
        case CallKind::CollisionEnter:
        case CallKind::CollisionExit: {
            const Collision collision{other, other->gameObject(), call.otherBody.Get(), call.relativeVelocity, call.point, call.normal};
            if (call.kind == CallKind::CollisionEnter) target->OnCollisionEnter(collision);
            else target->OnCollisionExit(collision);
            break;
        }
        }
    }
    list.clear();
    // If a handler has caused new calls to be queued, they are left in place instead of being
    // swapped away.
    if (calls.empty()) calls.swap(list); // keep the capacity for the next step
}

// --- 9 queries ----------------------------------------------------------------------------------------------
namespace {

struct ClosestRay : btCollisionWorld::ClosestRayResultCallback {
    using ClosestRayResultCallback::ClosestRayResultCallback;
    int childIndex = -1;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet reports the child's index in m_triangleIndex. Each later call is
        // for a nearer hit, so the value left at the end belongs to the closest one.
        childIndex = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(r, normalInWorldSpace);
    }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    std::vector<std::pair<const btCollisionObject*, int>> hits;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        // A positive distance is a gap that Bullet reports because the objects are close, not an
        // overlap.
        if (cp.getDistance() > 0) return 0;
        // The probe can be on either side of the pair, so the other side is the hit.
        if (w0->getCollisionObject() == probe) hits.emplace_back(w1->getCollisionObject(), index1);
        else hits.emplace_back(w0->getCollisionObject(), index0);
        return 0;
    }
};

} // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& dir, float maxDistance, RaycastHit& hit, bool hitTriggers) {
    const float length = glm::length(dir);
    // A zero direction can't be normalized, and the negated test also refuses a NaN distance.
    // `hit` is left unchanged on failure.
    if (length <= 0 || !(maxDistance > 0)) return false;
    // An infinite distance would give NaN on axes where the direction is 0, so the reach is
    // capped.
    const float reach = std::min(maxDistance, 1e6f);
    impl_->SyncForQuery(settings_, world_.time().fixedDeltaTime);
    const btVector3 from = ToBt(origin);
    // The direction is normalized here, so its length doesn't affect how far the ray goes.
    const btVector3 to = ToBt(origin + dir / length * reach);
    ClosestRay ray(from, to);
    ray.m_collisionFilterGroup = kQuery;
    ray.m_collisionFilterMask = kSolids | (hitTriggers ? kTriggers : 0);
    impl_->dynamics.rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    const ColliderProxy* p = impl_->ProxyOf(ray.m_collisionObject, ray.childIndex);
    if (!p) return false;
    hit.collider = p->collider;
    hit.rigidbody = p->body ? p->body->rb : nullptr;
    hit.point = FromBt(ray.m_hitPointWorld);
    hit.normal = glm::normalize(FromBt(ray.m_hitNormalWorld));
    // The fraction runs from 0 to 1 along the ray: 0.25 with a reach of 100 is a distance of 25.
    hit.distance = ray.m_closestHitFraction * reach;
    return true;
}

namespace {
// The probe is tested against the world without being added to it, so it leaves no pairs behind
// and triggers no callbacks. The caller must have synced first, as both overlap queries do.
std::vector<Collider*> Overlap(PhysicsWorld::Impl& m, btCollisionShape& shape, const btTransform& pose, bool includeTriggers) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    OverlapCollector collector;
    collector.probe = &probe;
    collector.m_collisionFilterGroup = kQuery;
    collector.m_collisionFilterMask = kSolids | (includeTriggers ? kTriggers : 0);
    m.dynamics.contactTest(&probe, collector);
    std::vector<Collider*> out;
    for (const auto& [object, index] : collector.hits) {
        const ColliderProxy* p = m.ProxyOf(object, index);
        // One collider can yield several contact points, so each is listed once, in the order of
        // its first hit.
        if (p && std::find(out.begin(), out.end(), p->collider) == out.end()) out.push_back(p->collider);
    }
    return out;
}
} // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius, bool includeTriggers) {
    impl_->SyncForQuery(settings_, world_.time().fixedDeltaTime);
    // A zero or negative radius becomes the smallest valid sphere instead of an invalid shape.
    btSphereShape shape(std::max(radius, physics_internal::kMinExtent));
    return Overlap(*impl_, shape, btTransform(btQuaternion::getIdentity(), ToBt(center)), includeTriggers);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents, const Quat& orientation,
                                                bool includeTriggers) {
    impl_->SyncForQuery(settings_, world_.time().fixedDeltaTime);
    const Vec3 half = glm::max(glm::abs(halfExtents), Vec3(physics_internal::kMinExtent));
    btBoxShape shape(ToBt(half));
    // The same margin rule as in MakeShape, so a thin query box is treated like a thin collider.
    shape.setMargin(std::min(0.04f, std::min({half.x, half.y, half.z}) * 0.5f));
    return Overlap(*impl_, shape, btTransform(ToBt(glm::normalize(orientation)), ToBt(center)), includeTriggers);
}

} // namespace engine
