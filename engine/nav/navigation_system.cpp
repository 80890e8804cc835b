// NavigationSystem: geometry collection, navmesh (re)build, agent binding and the per-frame crowd update.
//   1 geometry      floor and obstacle box colliders -> world-space triangles
//   2 build         Recast tile -> dtNavMesh, query, crowd; agents bind again
//   3 agents        bind / unbind, destination hand-over, parameters
//   4 frame update  sync from Transforms, crowd step, write back position and yaw
#include "engine/nav/navigation_system.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>

#include "engine/core/world.h"
#include "engine/nav/nav_internal.h"
#include "engine/physics/collider.h"

namespace engine {

namespace {

// A Transform further than this from where the agent last put it has been moved by someone else.
constexpr float kMovedEpsilon = 1e-3f;
// Slowest horizontal speed that still turns the agent's object.
constexpr float kTurnMinSpeed = 0.01f;
const char* const kFloorTag = "Floor";

// --- 1 geometry ----------------------------------------------------------------------------------------------

void AddBox(const BoxCollider& box, bool isFloor, NavGeometry& g) {
    const Mat4 toWorld = box.transform()->localToWorldMatrix();
    const Vec3 half = box.size * 0.5f;
    Vec3 corners[8];
    // The bits of the index choose the side on each axis: bit 0 is x, bit 1 is y, bit 2 is z.
    // Corner 5 (binary 101) is +x, -y, +z. The face table below relies on this numbering.
    for (int i = 0; i < 8; ++i) {
        const Vec3 local = box.center + Vec3((i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y,
                                             (i & 4) ? half.z : -half.z);
        corners[i] = Vec3(toWorld * Vec4(local, 1.0f));
    }
    // The transformed centre is the reference for telling outside from inside when the triangles
    // are wound.
    const Vec3 middle = Vec3(toWorld * Vec4(box.center, 1.0f));
    // Faces as corner quads; each triangle is wound so that its normal points out of the box, whatever the
    // handedness of the object's scale, because Recast reads the slope from the winding.
    static const int kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    // Corner numbers are local to this box; adding base turns them into indices of the shared
    // vertex list. The second box starts at 8.
    const int base = static_cast<int>(g.vertices.size() / 3);
    for (const Vec3& c : corners) g.vertices.insert(g.vertices.end(), {c.x, c.y, c.z});
    for (const auto& f : kFaces) {
        const Vec3 faceMiddle = (corners[f[0]] + corners[f[1]] + corners[f[2]] + corners[f[3]]) * 0.25f;
        const Vec3 outward = faceMiddle - middle;
        // The quads list their corners around the edge, so cutting along the first and third
        // corner gives two triangles that cover the face.
        const int tris[2][3] = {{f[0], f[1], f[2]}, {f[0], f[2], f[3]}};
        for (const auto& tri : tris) {
            int a = tri[0], b = tri[1], c = tri[2];
            const Vec3 n = glm::cross(corners[b] - corners[a], corners[c] - corners[a]);
            // For an unrotated box of size 2, the top face's first triangle (2, 3, 7) has the
            // normal (0, -4, 0) against an outward direction of (0, 1, 0). The dot product is -4,
            // so two corners are swapped and the normal points up.
            if (glm::dot(n, outward) < 0) std::swap(b, c);
            g.triangles.insert(g.triangles.end(), {base + a, base + b, base + c});
            g.isFloor.push_back(isFloor);
            if (isFloor) ++g.floorTriangles;
        }
    }
}

// `go` and what is active below it; `go` itself counts whatever its own flag and its parents' say.
void CollectGeometry(const GameObject& go, bool includeObstacles, NavGeometry& g) {
    // The tag is read per object and not inherited: an untagged child of a floor object counts as
    // an obstacle.
    const bool isFloor = go.CompareTag(kFloorTag);
    for (const auto& c : go.components()) {
        const auto* box = dynamic_cast<const BoxCollider*>(c.get());
        // Triggers do not block movement, so they add neither floor nor obstacle.
        if (!box || !box->enabled() || box->isTrigger) continue;
        // Bodies move or fall: only static boxes make lasting obstacles.
        if (isFloor || (includeObstacles && !box->attachedRigidbody())) AddBox(*box, isFloor, g);
    }
    for (const Transform* child : go.transform()->children())
        if (child->gameObject()->activeSelf()) CollectGeometry(*child->gameObject(), includeObstacles, g);
}

unsigned char AvoidanceFlags(int type) {
    unsigned char flags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
    // Type 0 loses both avoidance and separation, which is what lets agents pass through each
    // other; the path-shortening flags stay on.
    if (type > 0) flags |= DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    return flags;
}

// Lets Update skip the crowd call when nothing changed. It compares the fields MakeAgentParams
// derives from the agent; a further field that varies there must be added here, or a change to it
// alone would not reach the crowd. Exact float comparison is enough, as unchanged inputs give the
// same results.
bool SameParams(const dtCrowdAgentParams& a, const dtCrowdAgentParams& b) {
    return a.radius == b.radius && a.height == b.height && a.maxAcceleration == b.maxAcceleration &&
           a.maxSpeed == b.maxSpeed && a.collisionQueryRange == b.collisionQueryRange &&
           a.pathOptimizationRange == b.pathOptimizationRange && a.separationWeight == b.separationWeight &&
           a.updateFlags == b.updateFlags && a.obstacleAvoidanceType == b.obstacleAvoidanceType;
}

// Sample patterns of the avoidance qualities 1..4 (crowd configurations 0..3): more divisions, rings and
// refinement steps choose better velocities at a higher cost.
void SetAvoidanceConfigs(dtCrowd& crowd) {
    const unsigned char divs[4] = {5, 5, 7, 7}, rings[4] = {2, 2, 2, 3}, depth[4] = {1, 2, 3, 3};
    for (int i = 0; i < 4; ++i) {
        // Starts from configuration 0 to inherit the values not set here. The first pass changes
        // configuration 0 itself, which is harmless to later passes because they overwrite the
        // same four fields.
        dtObstacleAvoidanceParams p = *crowd.getObstacleAvoidanceParams(0);
        p.velBias = 0.5f;
        p.adaptiveDivs = divs[i];
        p.adaptiveRings = rings[i];
        p.adaptiveDepth = depth[i];
        crowd.setObstacleAvoidanceParams(i, &p);
    }
}

} // namespace

// --- shared helpers --------------------------------------------------------------------------------------------

dtCrowdAgentParams MakeAgentParams(const NavMeshAgent& agent, const NavSettings& settings, float maxSpeed) {
    dtCrowdAgentParams p{};
    p.radius = std::clamp(agent.radius, 0.01f, settings.maxAgentRadius);
    p.height = std::max(agent.height, 0.01f);
    p.maxAcceleration = std::max(agent.acceleration, 0.0f);
    p.maxSpeed = std::max(maxSpeed, 0.0f);
    p.collisionQueryRange = p.radius * 8.0f; // neighbours and walls this close steer the agent
    p.pathOptimizationRange = p.radius * 30.0f;
    p.separationWeight = 2.0f;
    // Quality 1..4 maps to crowd configuration 0..3, so the default 2 uses configuration 1. Type 0
    // also names configuration 0, but its flags leave avoidance off.
    const int type = std::clamp(agent.obstacleAvoidanceType, 0, 4);
    p.updateFlags = AvoidanceFlags(type);
    p.obstacleAvoidanceType = static_cast<unsigned char>(type > 0 ? type - 1 : 0);
    p.queryFilterType = 0;
    return p;
}

bool FindDestinationPoint(const NavigationSystem::Impl& m, const NavSettings& s, const Vec3& target, dtPolyRef* poly,
                          Vec3* point) {
    if (!m.query) return false;
    float center[3], nearest[3];
    ToDetour(target, center);
    // Detour takes half extents, so the box reaches this far to either side of the target.
    const float extents[3] = {s.destinationSearchRadius, s.destinationSearchHeight, s.destinationSearchRadius};
    dtPolyRef ref = 0;
    // Detour reports success with a zero reference when the box holds no polygon, so both are
    // tested. The outputs are written only after this point.
    if (dtStatusFailed(m.query->findNearestPoly(center, extents, &m.filter, &ref, nearest)) || !ref) return false;
    *poly = ref;
    *point = FromDetour(nearest);
    return true;
}

float CorridorLength(NavigationSystem::Impl& m, int slot) {
    dtCrowdAgent* ag = m.crowd->getEditableAgent(slot);
    constexpr int kMaxCorners = 32;
    float verts[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    // Gives the turning points of the straightened path inside the corridor, at most kMaxCorners
    // of them.
    const int n = ag->corridor.findCorners(verts, flags, polys, kMaxCorners, m.query, &m.filter);
    float length = 0;
    const float* from = ag->npos;
    for (int i = 0; i < n; ++i) {
        length += dtVdist(from, &verts[i * 3]);
        from = &verts[i * 3];
    }
    // When the corner list does not reach the end of the path, the rest is added as one straight
    // line. With more than 32 corners the result is therefore a lower bound.
    if (n == 0 || !(flags[n - 1] & DT_STRAIGHTPATH_END)) length += dtVdist(from, ag->corridor.getTarget());
    return length;
}

// --- 2 build -----------------------------------------------------------------------------------------------------

NavigationSystem::NavigationSystem(World& world, NavSettings settings)
    : world_(world), settings_(settings), impl_(std::make_unique<Impl>()) {
    world_.SetService<NavigationSystem>(this);
    hook_ = world_.AddPhaseHook(FramePhase::Navigation, [this] { Update(); });
    // Agents enabled before the service existed join now (they bind at the first build).
    for (GameObject* root : world_.AllRoots())
        for (NavMeshAgent* agent : root->GetComponentsInChildren<NavMeshAgent>())
            if (agent->isActiveAndEnabled()) AddAgent(*agent);
}

// The hook captures `this`, so it is removed first. The service entry is cleared only if it still
// points here, as another system may have taken its place. Agents can outlive the system, so their
// slots are reset to keep them from indexing a crowd that is gone.
NavigationSystem::~NavigationSystem() {
    world_.RemovePhaseHook(hook_);
    if (world_.Service<NavigationSystem>() == this) world_.SetService<NavigationSystem>(nullptr);
    for (auto& ref : impl_->agents)
        if (NavMeshAgent* a = ref.Get()) a->slot_ = -1;
}

bool NavigationSystem::HasNavMesh() const { return impl_->mesh != nullptr; }

// Takes the agents out before Release, because Unbind needs the live crowd. The agents stay
// registered and keep their destinations, and the tile cache is kept too, so a later build can
// pick all of this up again.
void NavigationSystem::ClearNavMesh() {
    for (auto& ref : impl_->agents)
        if (NavMeshAgent* a = ref.Get()) Unbind(*a);
    impl_->Release();
    impl_->slots.clear();
    stats_ = {};
}

// Replaces the navmesh with one built from `mapRoot`, or from the active roots when it is null.
// The old mesh is dropped first, so after a failure there is no mesh and the agents are off it.
// The steps are: collect triangles, take or build the tile data, create mesh, query and crowd,
// then bind the agents.
bool NavigationSystem::BuildNavMesh(GameObject* mapRoot) {
    ClearNavMesh();
    NavGeometry geometry;
    if (mapRoot) {
        CollectGeometry(*mapRoot, settings_.includeObstacles, geometry);
    } else {
        for (const GameObject* root : world_.AllRoots())
            if (root->activeSelf()) CollectGeometry(*root, settings_.includeObstacles, geometry);
    }
    const std::string where = mapRoot ? "'" + mapRoot->name() + "'" : "the scene";

    unsigned char* data = nullptr;
    int dataSize = 0;
    std::string error;
    Impl& m = *impl_;
    const bool reused = TakeCachedTile(geometry, &data, &dataSize);
    bool ok = reused || BuildNavTile(settings_, geometry, &data, &dataSize, stats_, error);
    // Copies the bytes while this function still owns them, before the mesh takes them over. The
    // geometry can be moved from here because nothing below reads it.
    if (ok && !reused) CacheTile(std::move(geometry), data, dataSize);
    if (ok) {
        m.mesh = dtAllocNavMesh();
        // DT_TILE_FREE_DATA passes ownership on success: the mesh then frees the data itself.
        ok = m.mesh && dtStatusSucceed(m.mesh->init(data, dataSize, DT_TILE_FREE_DATA));
        if (!ok) {
            dtFree(data); // the mesh takes the data only when the tile is added
            error = "Detour rejected the navmesh data";
        }
    }
    if (ok) {
        m.query = dtAllocNavMeshQuery();
        m.crowd = dtAllocCrowd();
        ok = m.query && m.crowd && dtStatusSucceed(m.query->init(m.mesh, 2048)) &&
             m.crowd->init(settings_.maxAgents, settings_.maxAgentRadius, m.mesh);
        if (!ok) error = "out of memory for the navmesh queries";
    }
    if (!ok) {
        // Any of the three objects may still be null at this point; Detour's free functions accept
        // that.
        m.Release();
        stats_ = {};
        world_.log().Error("Navigation: building the navmesh of " + where + " failed: " + error);
        return false;
    }
    SetAvoidanceConfigs(*m.crowd);
    // One entry per possible crowd agent, so the index returned by addAgent can be used directly.
    m.slots.assign(static_cast<size_t>(settings_.maxAgents), Ref<NavMeshAgent>());
    m.crowdFullReported = false;
    if (reused)
        world_.log().Info("Navigation: navmesh of " + where + " reused (" + std::to_string(stats_.polygons) +
                          " polygons)");
    else
        world_.log().Info("Navigation: navmesh of " + where + " built: " + std::to_string(stats_.polygons) +
                          " polygons from " + std::to_string(stats_.floorTriangles) + " floor and " +
                          std::to_string(stats_.obstacleTriangles) + " obstacle triangles");
    // Bind every enabled agent again where it stands; destinations are looked up on the new mesh.
    const std::vector<Ref<NavMeshAgent>> agents = m.agents;
    // Walks a copy, so the loop does not depend on the registered list staying unchanged while
    // agents bind and move their objects.
    for (const auto& ref : agents) {
        if (NavMeshAgent* a = ref.Get()) {
            // Polygon references belong to the mesh that issued them; zero makes ApplyDestination
            // look the point up again.
            a->destinationPoly_ = 0;
            Bind(*a, a->transform()->position());
        }
    }
    return true;
}

// On a hit, fills `data` with a fresh copy that the caller owns and restores the stats of that
// build. The geometry is compared in full, so a moved box or a different triangle order is a miss.
bool NavigationSystem::TakeCachedTile(const NavGeometry& geometry, unsigned char** data, int* dataSize) {
    auto& cache = impl_->tileCache;
    auto hit = std::find_if(cache.begin(), cache.end(), [&](const CachedNavTile& t) { return t.geometry == geometry; });
    if (hit == cache.end()) return false;
    // Moves the hit to the back and keeps the order of the others: [A, B, C] with a hit on B
    // becomes [A, C, B]. `hit` then refers to another tile, which is why back() is read below.
    std::rotate(hit, hit + 1, cache.end()); // now the most recently used
    const CachedNavTile& tile = cache.back();
    *dataSize = static_cast<int>(tile.data.size());
    *data = static_cast<unsigned char*>(dtAlloc(tile.data.size(), DT_ALLOC_PERM));
    // Counts as a miss, so the caller goes on to a normal build.
    if (!*data) return false;
    std::copy(tile.data.begin(), tile.data.end(), *data);
    stats_ = tile.stats;
    return true;
}

void NavigationSystem::CacheTile(NavGeometry geometry, const unsigned char* data, int dataSize) {
    auto& cache = impl_->tileCache;
    if (settings_.cachedTiles <= 0) return;
    // The front is the least recently used tile, since hits are rotated to the back and new tiles
    // are added there.
    if (cache.size() >= static_cast<size_t>(settings_.cachedTiles)) cache.erase(cache.begin());
    cache.push_back({std::move(geometry), std::vector<unsigned char>(data, data + dataSize), stats_});
}

bool NavigationSystem::SamplePosition(const Vec3& position, float maxDistance, Vec3* hit) const {
    // The negated comparison turns away NaN as well as zero and negative distances.
    if (!impl_->query || !(maxDistance > 0)) return false;
    float center[3], nearest[3];
    ToDetour(position, center);
    const float extents[3] = {maxDistance, maxDistance, maxDistance};
    dtPolyRef ref = 0;
    if (dtStatusFailed(impl_->query->findNearestPoly(center, extents, &impl_->filter, &ref, nearest)) || !ref)
        return false;
    // The search area is a box, whose corners lie farther away than its sides: with maxDistance 2
    // a point up to about 3.46 away could be found. This check cuts the box down to a sphere.
    if (dtVdist(center, nearest) > maxDistance) return false;
    if (hit) *hit = FromDetour(nearest);
    return true;
}

int NavigationSystem::BoundAgentCount() const {
    int n = 0;
    // An agent that was destroyed while bound is not counted, even before Update has freed its
    // crowd slot.
    for (const auto& ref : impl_->slots) n += ref.Get() ? 1 : 0;
    return n;
}

// --- 3 agents ----------------------------------------------------------------------------------------------------

void NavigationSystem::AddAgent(NavMeshAgent& agent) {
    Impl& m = *impl_;
    // Registering twice keeps a single entry. The agent stays listed even if the bind below fails,
    // so the next BuildNavMesh tries it again.
    if (std::find(m.agents.begin(), m.agents.end(), &agent) == m.agents.end()) m.agents.emplace_back(&agent);
    Bind(agent, agent.transform()->position());
}

void NavigationSystem::RemoveAgent(NavMeshAgent& agent) {
    Unbind(agent);
    auto& list = impl_->agents;
    // Also sweeps out entries whose agent no longer exists.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&agent](const Ref<NavMeshAgent>& r) { return !r.Get() || r.Get() == &agent; }),
               list.end());
}

// Puts the agent into the crowd at the mesh point nearest `position` and snaps its object there.
// `position` is an object position, so baseOffset is subtracted for the search and added back for
// the write. On false the agent is off-mesh, whatever it was before.
bool NavigationSystem::Bind(NavMeshAgent& agent, const Vec3& position) {
    // Frees the old slot first, so an agent can bind again even when the crowd was full with it
    // in.
    Unbind(agent);
    Impl& m = *impl_;
    if (!m.crowd) return false;
    float center[3], nearest[3];
    ToDetour(position - Vec3(0, agent.baseOffset, 0), center);
    const float extents[3] = {settings_.bindSearchRadius, settings_.bindSearchHeight, settings_.bindSearchRadius};
    dtPolyRef ref = 0;
    if (dtStatusFailed(m.query->findNearestPoly(center, extents, &m.filter, &ref, nearest)) || !ref) return false;
    const dtCrowdAgentParams params = MakeAgentParams(agent, settings_, agent.speed);
    const int slot = m.crowd->addAgent(nearest, &params);
    if (slot < 0) {
        if (!m.crowdFullReported)
            world_.log().Warning("Navigation: the crowd is full (maxAgents " + std::to_string(settings_.maxAgents) +
                                 "); agent '" + agent.gameObject()->name() + "' stays off the navmesh");
        // Limits the warning to one per built mesh; BuildNavMesh clears the flag.
        m.crowdFullReported = true;
        return false;
    }
    m.slots[static_cast<size_t>(slot)] = Ref<NavMeshAgent>(&agent);
    agent.slot_ = slot;
    Transform* t = agent.transform();
    t->SetPosition(FromDetour(nearest) + Vec3(0, agent.baseOffset, 0));
    // Without this, the snap made above would look like an outside move in the next Update and
    // trigger another bind.
    agent.lastWrittenPosition_ = t->position();
    // A newly added crowd agent has no target, so an existing destination has to be sent again.
    agent.destinationDirty_ = agent.hasDestination_;
    // A time far in the past makes the next request a full search, whatever repathInterval is.
    agent.lastFullPlan_ = -1e9;
    return true;
}

void NavigationSystem::Unbind(NavMeshAgent& agent) {
    Impl& m = *impl_;
    // Once the mesh is released there is no crowd to leave, and only the agent's own fields are
    // reset.
    if (agent.slot_ >= 0 && m.crowd) {
        m.crowd->removeAgent(agent.slot_);
        m.slots[static_cast<size_t>(agent.slot_)].Reset();
    }
    agent.slot_ = -1;
    agent.velocityOverride_ = false;
}

// Hands a dirty destination to the crowd. It may leave the flag set, in which case Update calls
// again next frame. Needs a bound agent, as it uses the slot unchecked.
void NavigationSystem::ApplyDestination(NavMeshAgent& a, double now) {
    Impl& m = *impl_;
    // The reference is zero after a rebuild, and the point is then snapped to the new mesh. If no
    // mesh is near it, the destination is dropped and the agent stops.
    if (!a.destinationPoly_ || !m.mesh->isValidPolyRef(static_cast<dtPolyRef>(a.destinationPoly_))) {
        dtPolyRef poly = 0;
        Vec3 point;
        if (!FindDestinationPoint(m, settings_, a.destination_, &poly, &point)) {
            a.hasDestination_ = false;
            a.destinationDirty_ = false;
            m.crowd->resetMoveTarget(a.slot_);
            return;
        }
        a.destinationPoly_ = poly;
        a.destination_ = point;
    }
    float target[3];
    ToDetour(a.destination_, target);
    dtCrowdAgent* ag = m.crowd->getEditableAgent(a.slot_);
    switch (ag->targetState) {
    case DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE:
    case DT_CROWDAGENT_TARGET_WAITING_FOR_PATH:
        // A new request would throw the queued search away; hand this destination over once the path is in.
        return;
    case DT_CROWDAGENT_TARGET_VALID:
        // The crowd already has this target (within a millimetre at metre scale), so no request is
        // needed.
        if (dtVdistSqr(ag->targetPos, target) < 1e-6f) {
            a.destinationDirty_ = false;
            return;
        }
        // A destination that moves a little each frame slides the path's end along the mesh; a full search
        // runs when the slide is blocked and at most every repathInterval otherwise.
        if (now - a.lastFullPlan_ < settings_.repathInterval) {
            ag->corridor.moveTargetPosition(target, m.query, &m.filter);
            const float* end = ag->corridor.getTarget();
            // The slide stops at walls, so the end is compared with the wanted point. Only the
            // horizontal distance counts, with a tolerance of 0.01 units.
            if (dtVdist2DSqr(end, target) < 1e-4f) {
                // The crowd's own record of the target is updated along with the corridor;
                // otherwise the two would disagree about where the path ends.
                dtVcopy(ag->targetPos, target);
                ag->targetRef = ag->corridor.getLastPoly();
                a.destinationDirty_ = false;
                return;
            }
        }
        break;
    default:
        break;
    }
    // Reached when there is no valid path yet, when the slide fell short, or when repathInterval
    // has passed since the last full search.
    m.crowd->requestMoveTarget(a.slot_, static_cast<dtPolyRef>(a.destinationPoly_), target);
    a.lastFullPlan_ = now;
    a.destinationDirty_ = false;
}

// True when the agent has a finished path whose remaining length is within stoppingDistance. A
// destination not yet handed over does not count, because the crowd's path still leads to the old
// one.
bool NavigationSystem::ShouldBrake(const NavMeshAgent& a) {
    if (!(a.stoppingDistance > 0) || !a.hasDestination_ || a.destinationDirty_) return false;
    Impl& m = *impl_;
    const dtCrowdAgent* ag = m.crowd->getAgent(a.slot_);
    if (ag->targetState != DT_CROWDAGENT_TARGET_VALID) return false;
    // The straight distance never exceeds the path's length, so most frames stop here.
    if (dtVdist(ag->npos, ag->targetPos) > a.stoppingDistance) return false;
    return CorridorLength(m, a.slot_) <= a.stoppingDistance;
}

// --- 4 frame update ------------------------------------------------------------------------------------------

void NavigationSystem::Update() {
    Impl& m = *impl_;
    // Works in three steps: a first pass brings outside changes into the crowd, the crowd moves
    // its agents once, and a second pass writes the results to the objects. The slot index is the
    // crowd index throughout.
    if (!m.crowd) return;
    const float dt = world_.time().deltaTime;
    const int slotCount = static_cast<int>(m.slots.size());
    // With no time passing the crowd is not stepped, but pending velocity overrides are still
    // dropped so they do not carry over to a later frame.
    if (!(dt > 0)) {
        for (auto& ref : m.slots)
            if (NavMeshAgent* a = ref.Get()) a->velocityOverride_ = false;
        return;
    }
    const double now = world_.time().time;
    for (int i = 0; i < slotCount; ++i) {
        Ref<NavMeshAgent>& ref = m.slots[static_cast<size_t>(i)];
        NavMeshAgent* a = ref.Get();
        if (!a) {
            if (ref.LifeBlock()) { // destroyed without leaving: free its crowd slot
                m.crowd->removeAgent(i);
                ref.Reset();
            }
            continue;
        }
        if (glm::distance(a->transform()->position(), a->lastWrittenPosition_) > kMovedEpsilon) {
            // Bind removes the agent first, so on failure slot i is empty and there is nothing
            // left to steer.
            if (!Bind(*a, a->transform()->position())) continue;
            if (a->slot_ != i) continue; // it took another slot; it is handled there or next frame
        }
        // Comes before ShouldBrake, which ignores the path while the destination is dirty.
        if (a->destinationDirty_) ApplyDestination(*a, now);
        // A top speed of zero makes the agent brake within its acceleration while it keeps its
        // path, so it can walk on once the condition ends.
        const float maxSpeed = (a->isStopped || ShouldBrake(*a)) ? 0.0f : a->speed;
        dtCrowdAgentParams params = MakeAgentParams(*a, settings_, maxSpeed);
        if (a->velocityOverride_) {
            // With no acceleration the crowd keeps the velocity exactly as set and integrates it along the mesh.
            params.maxAcceleration = 0;
            ToDetour(a->overrideVelocity_, m.crowd->getEditableAgent(i)->vel);
        }
        // This also ends an override: next frame the normal acceleration differs from the stored
        // zero and is sent again.
        if (!SameParams(params, m.crowd->getAgent(i)->params)) m.crowd->updateAgentParameters(i, &params);
    }

    m.crowd->update(dt, nullptr);

    for (int i = 0; i < slotCount; ++i) {
        NavMeshAgent* a = m.slots[static_cast<size_t>(i)].Get();
        if (!a) continue;
        // Cleared after the step, so an override lasts for exactly one crowd update.
        a->velocityOverride_ = false;
        const dtCrowdAgent* ag = m.crowd->getAgent(i);
        // Only agents walking on the mesh surface are written back; in other crowd states the
        // object stays where it is.
        if (!ag->active || ag->state != DT_CROWDAGENT_STATE_WALKING) continue;
        Transform* t = a->transform();
        t->SetPosition(FromDetour(ag->npos) + Vec3(0, a->baseOffset, 0));
        const float vx = ag->vel[0], vz = ag->vel[2];
        if (a->angularSpeed > 0 && vx * vx + vz * vz > kTurnMinSpeed * kTurnMinSpeed) {
            Vec3 euler = t->eulerAngles();
            // Yaw 0 faces +z and grows towards +x: a velocity of (1, 0) in x and z gives atan2(1,
            // 0), which is 90 degrees.
            const float wanted = glm::degrees(std::atan2(vx, vz));
            const float step = a->angularSpeed * dt;
            // Limits the turn to one frame's share: 120 degrees per second at dt 0.02 allows 2.4
            // degrees, and smaller differences are closed at once.
            euler.y += std::clamp(DeltaAngle(euler.y, wanted), -step, step);
            t->SetEulerAngles(euler);
        }
        // Read back from the Transform rather than taken from the crowd, so rounding in the
        // Transform is not mistaken for an outside move next frame.
        a->lastWrittenPosition_ = t->position();
    }
}

} // namespace engine
