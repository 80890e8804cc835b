/*
 * Drives a running game: it creates and destroys objects, decides when their components receive
 * lifecycle callbacks, and steps time through the phases of a frame. A component is numbered when
 * attached, gets Awake and OnEnable at once or when the outermost batch closes, is queued for
 * RunStart, and only then is reached by the tick passes. Tick lists stay sorted by (rank, seq) and
 * change shape only in MergePending; elsewhere a destroyed component merely leaves a null entry.
 * Callbacks can destroy, disable or create almost anything, so code that loops over them holds Ref
 * handles and checks state again at each step.
 */
#include "engine/core/world.h"

// Sections: construction | objects | activation and enable | destroy | batches | frame loop

#include <algorithm>
#include <cassert>
#include <cstdio>

namespace engine {

namespace {
// Lifecycle order: rank, then creation.
template <class Entry> bool RunsBefore(const Entry& a, const Entry& b) {
    // The pair compares rank first and seq second: (-5, 9) runs before (0, 2), and (0, 2) before
    // (0, 7). Since seq is unique per attached component, no two components tie and an unstable
    // std::sort still gives one fixed order.
    return std::pair{a.rank, a.seq} < std::pair{b.rank, b.seq};
}
} // namespace

struct World::DelayedDestroy {
    // Resetting this handle also marks the record as finished: RunDeferredDestroys erases every
    // record whose target reads as gone, whether it was queued or died earlier by other means.
    Ref<Object> target;
    double due = 0;
};

// --- construction --------------------------------------------------------------------------------------------

World::World(WorldSettings settings) : scheduler_(time_, log_, registry_) {
    if (settings.clock) {
        // A clock passed in is borrowed, so it must stay valid for as long as frames run;
        // ownedClock_ stays null in that case.
        clock_ = settings.clock;
    } else {
        ownedClock_ = std::make_unique<SimulatedClock>();
        clock_ = ownedClock_.get();
    }
    time_.fixedDeltaTime = settings.fixedDeltaTime;
    registry_.Register<Transform>("Transform");
    for (TickList& list : lists_) list.entries.reserve(1024);
    pendingList_.reserve(256);
    // RunStart swaps startQueue_ with startRun_, so both get the same capacity up front.
    startQueue_.reserve(kStartQueueCapacity);
    startRun_.reserve(kStartQueueCapacity);
}

World::~World() {
    // scheduler_ is declared before objects_ and would be destroyed after it, so it is emptied
    // here while the objects still exist.
    scheduler_.Clear();
    // Objects go without callbacks: the program calls Quit() for an orderly end.
    quitting_ = true;
    objects_.clear();
}

// --- objects -------------------------------------------------------------------------------------------------

GameObject* World::CreateGameObject(const std::string& name, Transform* parent) {
    auto owned = std::unique_ptr<GameObject>(new GameObject(*this, name));
    GameObject* go = owned.get();
    // Invariant: objects_[go->slot_] is go. DestroyObjectNow relies on it to remove an object
    // without searching.
    go->slot_ = objects_.size();
    objects_.push_back(std::move(owned));
    go->Attach(std::unique_ptr<Component>(new Transform()), typeid(Transform), 0);
    if (parent) {
        // The link is made directly rather than through OnParentChanged: the object has only its
        // Transform, so there is no component to notify. Taking the parent's state here makes a
        // child of an inactive parent start inactive.
        go->transform_->parent_ = parent;
        parent->children_.push_back(go->transform_);
        go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
    } else {
        roots_.push_back(go);
    }
    return go;
}

void World::DontDestroyOnLoad(GameObject* object) {
    if (!IsAlive(object)) return;
    // The flag goes on the root because SceneRoots tests roots only; marking any child therefore
    // keeps its whole tree. OnParentChanged clears the flag when that root is later put under a
    // parent.
    object->transform()->root()->gameObject()->persistent_ = true;
}

std::vector<GameObject*> World::SceneRoots() const {
    std::vector<GameObject*> out;
    out.reserve(roots_.size());
    for (GameObject* r : roots_)
        if (!r->persistent_) out.push_back(r);
    return out;
}

void World::UnloadScene() {
    for (GameObject* r : SceneRoots()) DestroyObjectNow(*r);
}

Component* World::FindObject(const std::function<bool(Component*)>& match) const {
    for (GameObject* r : roots_) {
        if (!r->activeInHierarchy()) continue;
        if (Component* c = r->FindComponentInChildren(match, false)) return c;
    }
    return nullptr;
}

GameObject* World::FindGameObject(const std::string& path) const {
    // For "A/B/C" the head is "A" and Transform::Find gets "B/C". If the first root named "A" has
    // no such descendant, the search goes on to the next root of that name. Without a slash, only
    // roots can match.
    const size_t slash = path.find('/');
    const std::string head = path.substr(0, slash);
    for (GameObject* r : roots_) {
        if (r->name() != head) continue;
        if (slash == std::string::npos) return r;
        if (Transform* t = r->transform()->Find(path.substr(slash + 1))) return t->gameObject();
    }
    return nullptr;
}

void World::OnComponentAttached(Component& c) {
    c.seq_ = nextSeq_++;
    if (c.type_) c.rank_ = c.type_->rank;
    // A Transform takes a sequence number but gets no lifecycle callbacks and enters no tick list.
    if (dynamic_cast<Transform*>(&c)) return;
    if (c.ticks_) {
        // listed_ means the component is in pendingList_ or, after a merge, in the tick lists. It
        // is set even inside a batch; a merge before the batch ends does no harm, because the tick
        // passes skip components that are not started.
        c.listed_ = true;
        pendingList_.push_back(&c);
    }
    if (batchDepth_ > 0) {
        batch_.push_back(&c);
        return;
    }
    std::vector<Component*> one{&c};
    DeliverAwakeEnable(one);
}

// --- activation and enable -----------------------------------------------------------------------------------

void World::DeliverAwakeEnable(std::vector<Component*>& components) {
    std::vector<Ref<Component>> refs(components.begin(), components.end());
    for (Ref<Component>& ref : refs) {
        Component* c = ref.Get();
        // A component on an inactive object gets no Awake yet. OnActiveChanged passes it here
        // again once the object becomes active.
        if (!c || !c->owner_->activeInHierarchy()) continue;
        if (!c->awoken_) {
            c->awoken_ = true;
            c->Awake();
        }
        // Awake may have destroyed the component, disabled it or deactivated its object, so
        // everything is read again. It may also have toggled the component and so delivered
        // OnEnable already, which enableSent_ reveals.
        c = ref.Get();
        if (c && c->enabled_ && !c->enableSent_ && c->owner_->activeInHierarchy()) {
            // enableSent_ pairs each OnEnable with one OnDisable. It is set, and the Start queued,
            // before the call because OnEnable may disable or destroy the component.
            c->enableSent_ = true;
            if (!c->started_) QueueStart(*c);
            c->OnEnable();
        }
    }
}

void World::OnEnabledChanged(Component& c) {
    // On an inactive object only the enabled_ flag matters; it is read when the object is
    // activated.
    if (!c.owner_->activeInHierarchy()) return;
    if (c.enabled_ && !c.enableSent_) {
        // Enabled by another component's OnDisable while its object goes: it stays down, or it would be
        // registered again (with a renderer, a crowd, ...) after its own OnDisable had taken it out.
        if (c.owner_->destroying_) return;
        if (batchDepth_ > 0) {
            // The component may already be in batch_ from its attachment. A second entry is
            // harmless, since awoken_ and enableSent_ make the second visit do nothing.
            batch_.push_back(&c);
            return;
        }
        std::vector<Component*> one{&c};
        DeliverAwakeEnable(one);
    } else if (!c.enabled_ && c.enableSent_) {
        c.enableSent_ = false;
        c.OnDisable();
    }
}

void World::UpdateHierarchyActive(GameObject& go, std::vector<Component*>& enabled, std::vector<Component*>& disabled) {
    Transform* parent = go.transform_->parent();
    // An object is active only if its own flag and its parent's effective state both are. When the
    // result does not change, the walk stops: a child switched off by its own flag stays inactive
    // when its parent turns on, and so does everything below it.
    const bool now = go.activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (now == go.activeInHierarchy_) return;
    go.activeInHierarchy_ = now;
    if (!now) scheduler_.StopRoutinesOf(go);
    for (auto& c : go.components_) {
        if (c.get() == go.transform_) continue;
        (now ? enabled : disabled).push_back(c.get());
    }
    for (Transform* child : go.transform_->children()) UpdateHierarchyActive(*child->gameObject(), enabled, disabled);
}

void World::OnActiveChanged(GameObject& go) {
    std::vector<Component*> enabled, disabled;
    UpdateHierarchyActive(go, enabled, disabled);
    // A subtree flips in one direction only, so one of the two lists is empty. Objects going
    // inactive get OnDisable at once even inside a batch; only activations are held back.
    std::vector<Ref<Component>> off(disabled.begin(), disabled.end());
    for (Ref<Component>& ref : off) {
        Component* c = ref.Get();
        if (c && c->enableSent_) {
            c->enableSent_ = false;
            c->OnDisable();
        }
    }
    // Only rank is compared, so the stable sort keeps hierarchy order, parents before children,
    // among equal ranks.
    std::stable_sort(enabled.begin(), enabled.end(), [](Component* a, Component* b) { return a->rank_ < b->rank_; });
    if (batchDepth_ > 0) {
        batch_.insert(batch_.end(), enabled.begin(), enabled.end());
        return;
    }
    DeliverAwakeEnable(enabled);
}

void World::OnParentChanged(Transform& t, Transform* oldParent) {
    GameObject* go = t.gameObject();
    // The Transform already has its new parent here. roots_ is corrected before OnActiveChanged so
    // that callbacks see a root list that matches the hierarchy; a detached object becomes the
    // last root.
    if (!oldParent && t.parent()) roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
    if (oldParent && !t.parent()) roots_.push_back(go);
    if (t.parent()) go->persistent_ = false;
    OnActiveChanged(*go);
}

// --- destroy -------------------------------------------------------------------------------------------------

void World::Destroy(Object* object, float delay) {
    if (!IsAlive(object)) return;
    if (auto* t = dynamic_cast<Transform*>(object)) object = t->gameObject();
    if (delay > 0) {
        auto d = std::make_unique<DelayedDestroy>();
        d->target = Ref<Object>(object);
        // At time 10 a delay of 2.5 gives a due time of 12.5. Inside a fixed step time_.time holds
        // the fixed time, so the delay counts from there. Zero and negative delays skip this
        // branch and go in the next sweep.
        d->due = time_.time + delay;
        delayedDestroys_.push_back(std::move(d));
        return;
    }
    destroyQueue_.emplace_back(object);
}

void World::DestroyImmediate(Object* object) {
    if (!IsAlive(object)) return;
    if (auto* t = dynamic_cast<Transform*>(object)) object = t->gameObject();
    if (auto* go = dynamic_cast<GameObject*>(object)) DestroyObjectNow(*go);
    else if (auto* c = dynamic_cast<Component*>(object)) DestroyComponentNow(*c);
}

void World::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) const {
    // Parents come before their children, so walking the result backwards visits children first,
    // as DestroyObjectNow needs.
    out.push_back(&go);
    for (Transform* child : go.transform_->children()) CollectSubtree(*child->gameObject(), out);
}

void World::RemoveFromLifecycle(Component& c) {
    batch_.erase(std::remove(batch_.begin(), batch_.end(), &c), batch_.end());
    if (!c.listed_) return;
    c.listed_ = false;
    // A component is never in both places: MergePending empties pendingList_ as it fills the tick
    // lists. Finding it here ends the job.
    auto pending = std::find(pendingList_.begin(), pendingList_.end(), &c);
    if (pending != pendingList_.end()) {
        pendingList_.erase(pending);
        return;
    }
    const uint8_t listedIn[kTickListCount] = {static_cast<uint8_t>(c.ticks_ & kTicksFixedUpdate),
                                              static_cast<uint8_t>(c.ticks_ & kTicksUpdate),
                                              static_cast<uint8_t>(c.ticks_ & kTicksLateUpdate)};
    for (int i = 0; i < kTickListCount; ++i) {
        if (!listedIn[i]) continue;
        TickList& list = lists_[i];
        // The binary search works because rank_ and seq_ must not change once listed, and null
        // entries keep their keys.
        auto it = std::lower_bound(list.entries.begin(), list.entries.end(), std::pair{c.rank_, c.seq_},
                                   [](const LifeEntry& e, const std::pair<int, uint64_t>& key) {
                                       return std::pair{e.rank, e.seq} < key;
                                   });
        if (it != list.entries.end() && it->component == &c) {
            // The entry is cleared, not erased, because a tick pass may be walking this list by
            // index. MergePending removes it later, prompted by the dead count.
            it->component = nullptr;
            ++list.dead;
        }
    }
}

void World::DestroyObjectNow(GameObject& root) {
    if (root.destroying_) return;
    std::vector<GameObject*> subtree;
    CollectSubtree(root, subtree);
    std::vector<Ref<GameObject>> objs;
    for (GameObject* go : subtree) {
        if (go->destroying_) continue;
        // Set on the whole subtree before any callback, this stops a nested destroy of the same
        // object and keeps OnEnabledChanged from enabling its components again.
        go->destroying_ = true;
        objs.emplace_back(go);
        scheduler_.StopRoutinesOf(*go);
    }
    // Callbacks may destroy or create other objects; every step re-checks through handles.
    auto componentsOf = [](const GameObject& go) {
        // Handles are copied first because a callback may add or remove components and so change
        // go.components_ under the loop.
        std::vector<Ref<Component>> comps;
        comps.reserve(go.components_.size());
        for (const auto& c : go.components_) comps.emplace_back(c.get());
        return comps;
    };
    for (auto& ref : objs) {
        const GameObject* go = ref.Get();
        if (!go) continue;
        for (auto& c : componentsOf(*go)) {
            Component* comp = c.Get();
            if (comp && comp->enableSent_) {
                comp->enableSent_ = false;
                comp->OnDisable();
            }
        }
    }
    // A separate pass, so every OnDisable in the subtree comes before the first OnDestroy.
    // Components that never got Awake get no OnDestroy.
    for (auto& ref : objs) {
        const GameObject* go = ref.Get();
        if (!go) continue;
        for (auto& c : componentsOf(*go)) {
            Component* comp = c.Get();
            if (comp && comp->awoken_) comp->OnDestroy();
        }
    }
    if (!root.IsAlive()) return;
    Transform* t = root.transform_;
    if (t->parent_) {
        auto& siblings = t->parent_->children_;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), t), siblings.end());
        t->parent_ = nullptr;
        t->Invalidate();
    } else {
        roots_.erase(std::remove(roots_.begin(), roots_.end(), &root), roots_.end());
    }
    // Free children first so no freed object is reached through a parent link.
    subtree.clear();
    // The subtree is collected again because callbacks may have added, moved or destroyed children
    // since the first walk.
    CollectSubtree(root, subtree);
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
        GameObject* go = *it;
        for (auto& c : go->components_) {
            RemoveFromLifecycle(*c);
            c->MarkDestroyed();
        }
        go->MarkDestroyed();
        const size_t slot = go->slot_;
        // The last object fills the gap: removing slot 1 of 5 moves the object from slot 4 to slot
        // 1 and updates its slot_. Hence objects_ is in no meaningful order; scene order comes
        // from roots_ and the child lists.
        if (slot != objects_.size() - 1) {
            std::swap(objects_[slot], objects_.back());
            objects_[slot]->slot_ = slot;
        }
        objects_.pop_back();
    }
}

void World::DestroyComponentNow(Component& c) {
    if (dynamic_cast<Transform*>(&c)) {
        DestroyObjectNow(*c.owner_);
        return;
    }
    Ref<Component> ref(&c);
    if (c.enableSent_) {
        c.enableSent_ = false;
        c.OnDisable();
    }
    // OnDisable may already have destroyed the component, so the handle is tested before c is
    // touched, and again after OnDestroy.
    if (ref && c.awoken_) c.OnDestroy();
    if (!ref) return;
    // Stopping routines after the callbacks also ends any that OnDisable or OnDestroy started on
    // this behaviour.
    if (auto* b = dynamic_cast<Behaviour*>(&c)) scheduler_.StopRoutines(*b);
    RemoveFromLifecycle(c);
    c.MarkDestroyed();
    auto& list = c.owner_->components_;
    // Erasing the owning pointer frees the component, so this must come last.
    list.erase(std::find_if(list.begin(), list.end(), [&](const auto& p) { return p.get() == &c; }));
}

void World::RunDeferredDestroys() {
    for (auto& d : delayedDestroys_) {
        if (d->target && time_.time + kTimeEpsilon >= d->due) {
            destroyQueue_.push_back(d->target);
            d->target.Reset();
        }
    }
    std::erase_if(delayedDestroys_, [](const auto& d) { return !d->target; });
    // Destroy callbacks may queue more; they go in the same sweep.
    for (size_t i = 0; i < destroyQueue_.size(); ++i) {
        // The handle is copied and the loop uses an index because callbacks may append to
        // destroyQueue_ and move its storage.
        Ref<Object> ref = destroyQueue_[i];
        if (Object* o = ref.Get()) DestroyImmediate(o);
    }
    destroyQueue_.clear();
}

// --- batches -------------------------------------------------------------------------------------------------

void World::BeginCreateBatch() { ++batchDepth_; }

void World::EndCreateBatch() {
    assert(batchDepth_ > 0);
    if (--batchDepth_ > 0) return;
    std::vector<Component*> batch;
    // batch_ is emptied before delivery, so a callback that opens its own batch starts with an
    // empty list.
    batch.swap(batch_);
    std::stable_sort(batch.begin(), batch.end(), [](Component* a, Component* b) { return a->rank_ < b->rank_; });
    DeliverAwakeEnable(batch);
}

// --- frame loop ----------------------------------------------------------------------------------------------

int World::AddPhaseHook(FramePhase phase, PhaseHook hook) {
    // Ids are unique across all phases and not reused, so RemovePhaseHook needs no phase.
    const int id = nextHookId_++;
    hooks_[static_cast<int>(phase)].push_back({id, std::move(hook)});
    return id;
}

void World::RemovePhaseHook(int id) {
    for (auto& list : hooks_) std::erase_if(list, [id](const Hook& h) { return h.id == id; });
}

void World::RunHooks(FramePhase phase) {
    auto& list = hooks_[static_cast<int>(phase)];
    for (size_t i = 0; i < list.size(); ++i) list[i].fn();
}

void World::MergePending() {
    // Compaction and insertion happen here, outside the tick passes, which is why those passes can
    // fix their entry count at the start.
    for (TickList& list : lists_) {
        if (list.dead == 0) continue;
        std::erase_if(list.entries, [](const LifeEntry& e) { return e.component == nullptr; });
        list.dead = 0;
    }
    if (pendingList_.empty()) return;
    size_t added[kTickListCount] = {};
    for (Component* c : pendingList_) {
        const LifeEntry entry{c, c->rank_, c->seq_};
        const bool listedIn[kTickListCount] = {(c->ticks_ & kTicksFixedUpdate) != 0, (c->ticks_ & kTicksUpdate) != 0,
                                               (c->ticks_ & kTicksLateUpdate) != 0};
        for (int i = 0; i < kTickListCount; ++i) {
            if (!listedIn[i]) continue;
            lists_[i].entries.push_back(entry);
            // One component can enter several lists, for example both Update and LateUpdate. The
            // counts let lists that gained nothing skip the sort.
            ++added[i];
        }
    }
    pendingList_.clear();
    for (int i = 0; i < kTickListCount; ++i) {
        if (!added[i]) continue;
        std::sort(lists_[i].entries.begin(), lists_[i].entries.end(), RunsBefore<LifeEntry>);
    }
}

void World::RunFixedUpdate() {
    const std::vector<LifeEntry>& list = lists_[kFixedUpdaters].entries;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].component;
        // Start runs after the fixed steps of a frame, so a new component gets its first
        // FixedUpdate in a later frame at the earliest.
        if (c && c->started_ && c->enabled_ && c->owner_->activeInHierarchy()) c->FixedUpdate();
    }
}

void World::QueueStart(Component& c) {
    if (c.startQueued_) return;
    c.startQueued_ = true;
    // Frames that never come (objects made and destroyed between two frames) must not grow the queue for ever.
    if (startRun_.empty() && startQueue_.size() >= startQueueCompactAt_) {
        std::erase_if(startQueue_, [](const StartEntry& e) { return !e.component; });
        // The threshold doubles with the surviving entries, so compaction stays rare: 300
        // survivors set it to 600, 10 leave it at 256. It waits while a pass is under way, since
        // RunStart then holds positions in startQueue_.
        startQueueCompactAt_ = std::max<size_t>(kStartQueueCapacity, 2 * startQueue_.size());
    }
    startQueue_.push_back({Ref<Component>(&c), c.rank_, c.seq_});
}

// Starts, in (rank, creation) order, the components that got OnEnable before this pass and are still startable.
// A Start that enables a component further along the order starts it in this pass; one already passed, or
// created during the pass, starts in the next frame.
void World::RunStart() {
    // A second merge in the frame lets components created by input hooks or fixed steps get Update
    // in this same frame. Those created during the Start pass wait for the next merge.
    MergePending();
    if (startQueue_.empty()) return;
    startRun_.swap(startQueue_);
    std::sort(startRun_.begin(), startRun_.end(), RunsBefore<StartEntry>);
    const uint64_t createdDuringPass = nextSeq_;
    size_t judged = 0; // entries of startQueue_ already left for the next frame
    for (size_t i = 0; i < startRun_.size(); ++i) {
        Component* c = startRun_[i].component.Get();
        if (!c) continue;
        // The mark is cleared even if the component is skipped below. One that was disabled before
        // its Start is then queued again by its next OnEnable.
        c->startQueued_ = false;
        if (c->started_ || !c->awoken_ || !c->enabled_ || !c->owner_->activeInHierarchy()) continue;
        // The key is copied because Start may destroy c and the insertions below may move
        // startRun_.
        const StartEntry at{{}, startRun_[i].rank, startRun_[i].seq};
        c->started_ = true;
        c->Start();
        // Adopt what this Start made startable further along the order.
        for (size_t j = judged; j < startQueue_.size();) {
            const StartEntry& e = startQueue_[j];
            if (e.component && e.seq < createdDuringPass && RunsBefore(at, e)) {
                auto place = std::upper_bound(startRun_.begin() + static_cast<std::ptrdiff_t>(i) + 1, startRun_.end(),
                                              e, RunsBefore<StartEntry>);
                startRun_.insert(place, std::move(startQueue_[j]));
                startQueue_.erase(startQueue_.begin() + static_cast<std::ptrdiff_t>(j));
            } else {
                ++j;
            }
        }
        // Entries left behind need no second look: the position only moves forward, so one already
        // passed stays passed.
        judged = startQueue_.size();
    }
    // An empty startRun_ also tells QueueStart that no pass is running.
    startRun_.clear();
}

void World::RunUpdate(bool late) {
    const std::vector<LifeEntry>& list = lists_[late ? kLateUpdaters : kUpdaters].entries;
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i].component;
        // State is checked at each step, so a component disabled or destroyed by an earlier one in
        // this pass is skipped.
        if (!c || !c->started_ || !c->enabled_ || !c->owner_->activeInHierarchy()) continue;
        if (late) c->LateUpdate();
        else c->Update();
    }
}

void World::Frame() {
    if (paused_) {
        RunHooks(FramePhase::Background);
        return;
    }
    const double now = clock_->Now();
    // The first frame has no earlier reading and lasts 0; a clock that runs backwards also gives
    // 0.
    double realDelta = clockStarted_ ? std::max(0.0, now - lastClock_) : 0.0;
    // The time spent in the background is not the game's: the first frame back lasts as long as the last one
    // before it, so the game goes on exactly where it stopped.
    if (resuming_) realDelta = lastRealDelta_;
    resuming_ = false;
    clockStarted_ = true;
    lastClock_ = now;
    lastRealDelta_ = realDelta;
    // The cap applies before the scale: with a maximum of 0.1 and a scale of 2, a real delta of
    // 0.5 gives 0.2. The unscaled values keep the full 0.5.
    const double gameDelta = std::min(realDelta, static_cast<double>(time_.maximumDeltaTime)) * time_.timeScale;
    time_.unscaledDeltaTime = static_cast<float>(realDelta);
    time_.unscaledTime += realDelta;
    time_.deltaTime = static_cast<float>(gameDelta);
    time_.time += gameDelta;
    ++time_.frameCount;

    MergePending();
    RunHooks(FramePhase::Input);

    fixedAccumulator_ += gameDelta;
    const double step = time_.fixedDeltaTime;
    const float frameDelta = time_.deltaTime;
    const double frameTime = time_.time;
    // With a step of 0.02 and an empty accumulator, a delta of 0.05 runs two steps and carries
    // 0.01 over. The epsilon keeps rounding from delaying a step that is due, and a step of zero
    // or less runs none instead of looping for ever.
    while (step > 0 && fixedAccumulator_ + kTimeEpsilon >= step) {
        fixedAccumulator_ -= step;
        time_.fixedTime += step;
        time_.inFixedStep = true;
        // During a step, time and deltaTime show the fixed values, so code called from it needs no
        // special case. The frame's values are put back before Start and Update.
        time_.deltaTime = static_cast<float>(step);
        time_.time = time_.fixedTime;
        RunFixedUpdate();
        RunHooks(FramePhase::FixedStep);
    }
    time_.inFixedStep = false;
    time_.deltaTime = frameDelta;
    time_.time = frameTime;

    RunStart();
    RunUpdate(false);
    scheduler_.Run();
    RunHooks(FramePhase::Navigation);
    RunHooks(FramePhase::Animation);
    RunHooks(FramePhase::Tweens);
    RunUpdate(true);
    // Running before the EndOfFrame and Render hooks means those hooks no longer find the objects
    // destroyed in this sweep.
    RunDeferredDestroys();
    RunHooks(FramePhase::EndOfFrame);
    RunHooks(FramePhase::Render);
}

void World::SetApplicationPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    // If no frame has run yet there is no earlier delta to repeat, so the first frame starts
    // normally.
    if (!paused) resuming_ = clockStarted_;
    char line[128];
    std::snprintf(line, sizeof line, "%s at frame %lld, game time %.3f s",
                  paused ? "The application goes to the background" : "The application is back",
                  static_cast<long long>(time_.frameCount), time_.time);
    log_.Info(line);
    // Handles are gathered before any callback because OnApplicationPause may create or destroy
    // objects and so change objects_.
    std::vector<Ref<Component>> targets;
    for (const auto& go : objects_) {
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components_)
            if (c.get() != go->transform_) targets.emplace_back(c.get());
    }
    for (auto& c : targets)
        if (c) c->OnApplicationPause(paused);
}

void World::Quit() {
    if (quitting_) return;
    // Set before the callbacks, so isQuitting() is true inside them and a nested Quit() returns at
    // once.
    quitting_ = true;
    std::vector<GameObject*> all;
    // Walking from the roots gives scene order, which objects_ does not keep.
    for (GameObject* r : roots_) CollectSubtree(*r, all);
    std::vector<Ref<Component>> targets;
    for (GameObject* go : all) {
        if (!go->activeInHierarchy()) continue;
        for (const auto& c : go->components_)
            if (c.get() != go->transform_) targets.emplace_back(c.get());
    }
    for (auto& c : targets)
        if (c) c->OnApplicationQuit();
    while (!roots_.empty()) DestroyObjectNow(*roots_.front());
    // Cleared last, so work scheduled by the callbacks above is dropped too.
    scheduler_.Clear();
}

} // namespace engine
