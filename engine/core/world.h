#pragma once
// World: the context of one running game (no hidden globals). It owns the scene's objects, the clock, the log,
// the type registry and the services that modules attach (physics, navigation, rendering...), and runs the
// frame loop:
//   1 input  2 fixed steps (FixedUpdate, physics step, contacts)  3 Start  4 Update  5 routines and delayed calls
//   6 navigation  7 animators  8 tweens  9 LateUpdate  10 deferred destroys, end of frame (store)  11 rendering
// Modules plug into the phases with AddPhaseHook; the core knows none of them.
// In the background (SetApplicationPaused(true)) a frame runs only the Background hooks: no clock, no
// component, routine, physics, agent, animator or tween advances until the application comes back.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/scheduler.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/core/type_registry.h"

namespace engine {

enum class FramePhase {
    Input,       // events, touches, gestures
    FixedStep,   // after each FixedUpdate round: the physics step and its contact callbacks
    Navigation,  // agents move their objects
    Animation,   // animators
    Tweens,      // tween engine
    EndOfFrame,  // after deferred destroys: the store's write
    Render,      // 3D, then UI
    Background,  // instead of all the above while the application is in the background: window events,
                 // network transfers, the store
    Count
};

struct WorldSettings {
    FrameClock* clock = nullptr; // null: a simulated clock at 1/60 s per frame
    float fixedDeltaTime = 0.02f; // seconds of game time per fixed step
};

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    Log& log() { return log_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    TypeRegistry& registry() { return registry_; }
    // Every random draw of the game goes through this generator (the program seeds it with --seed).
    Random& random() { return random_; }

    // Services: one object per type, owned elsewhere (the module that created it).
    template <class T> void SetService(T* service) { services_[typeid(T)] = service; }
    template <class T> T* Service() const {
        auto it = services_.find(typeid(T));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // --- objects -------------------------------------------------------------------------------------------
    // Creates an active object at the origin, as the last root or the last child of `parent` (local origin).
    GameObject* CreateGameObject(const std::string& name, Transform* parent = nullptr);
    // Deferred: the object (or component) goes after this frame's LateUpdate; with a delay, after that many
    // seconds of game time. Destroying a Transform destroys its object.
    void Destroy(Object* object, float delay = 0);
    void DestroyImmediate(Object* object);
    void DontDestroyOnLoad(GameObject* object);

    // Root objects of the scene in scene order (objects kept across loads are not part of the scene).
    std::vector<GameObject*> SceneRoots() const;
    // Every root, kept ones included, in creation order.
    const std::vector<GameObject*>& AllRoots() const { return roots_; }
    // Destroys every root object not kept across loads, at once (a scene load).
    void UnloadScene();
    // First component of the given kind on an active object, searching roots in order, depth-first.
    Component* FindObject(const std::function<bool(Component*)>& match) const;
    template <class T> T* FindObjectOfType() const {
        return dynamic_cast<T*>(FindObject([](Component* c) { return dynamic_cast<T*>(c) != nullptr; }));
    }
    GameObject* FindGameObject(const std::string& path) const;
    size_t ObjectCount() const { return objects_.size(); }

    // Creation batches (scene and prefab loading): components added inside a batch get their Awake and
    // OnEnable when the outermost batch ends, in rank order. Batches nest.
    void BeginCreateBatch();
    void EndCreateBatch();

    // --- frame loop ----------------------------------------------------------------------------------------
    using PhaseHook = std::function<void()>;
    int AddPhaseHook(FramePhase phase, PhaseHook hook);
    void RemovePhaseHook(int id);
    // Runs one frame (in the background, only the Background hooks).
    void Frame();

    // Going to the background (true) or coming back (false): logged, then OnApplicationPause on every component
    // of every active object; nothing when the state does not change. The first frame back lasts as long as the
    // last one before (the time away counts nowhere), so the game resumes exactly where it stopped.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    // OnApplicationQuit on every component of every active object (disabled ones included), then every object
    // is destroyed (OnDisable, OnDestroy). The world stays usable but empty.
    void Quit();
    bool isQuitting() const { return quitting_; }
    // Asks the program's main loop to stop after this frame.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }

    // Routines and delayed calls by name; behaviours reach them through their own StartRoutine and Invoke.
    Scheduler& scheduler() { return scheduler_; }
    const Scheduler& scheduler() const { return scheduler_; }

    // Internal to the core: component attach, enable changes, activation.
    void OnComponentAttached(Component& c);
    void OnEnabledChanged(Component& c);
    void OnActiveChanged(GameObject& go);
    void OnParentChanged(Transform& t, Transform* oldParent);

private:
    struct DelayedDestroy;

    void MergePending();
    void DeliverAwakeEnable(std::vector<Component*>& components);
    void RunFixedUpdate();
    void QueueStart(Component& c);
    void RunStart();
    void RunUpdate(bool late);
    void RunHooks(FramePhase phase);
    void RunDeferredDestroys();
    void DestroyObjectNow(GameObject& go);
    void DestroyComponentNow(Component& c);
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out) const;
    void RemoveFromLifecycle(Component& c);
    void UpdateHierarchyActive(GameObject& go, std::vector<Component*>& enabled, std::vector<Component*>& disabled);

    Log log_;
    Time time_;
    TypeRegistry registry_;
    Random random_;
    Scheduler scheduler_;
    std::unique_ptr<FrameClock> ownedClock_;
    FrameClock* clock_;
    double lastClock_ = 0;
    bool clockStarted_ = false;
    bool resuming_ = false;
    double lastRealDelta_ = 0;
    double fixedAccumulator_ = 0;

    std::unordered_map<std::type_index, void*> services_;
    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;

    struct LifeEntry {
        Component* component; // null once destroyed, until compaction
        int rank;
        uint64_t seq;
    };
    // For each per-frame callback, the components whose class overrides it, by (rank, creation order), so a
    // frame visits only components that have work.
    struct TickList {
        std::vector<LifeEntry> entries;
        size_t dead = 0;
    };
    enum TickListIndex { kFixedUpdaters, kUpdaters, kLateUpdaters, kTickListCount };
    TickList lists_[kTickListCount];
    std::vector<Component*> pendingList_; // created since the last merge, with a tick
    // Components that got OnEnable before their Start: the next Start pass looks at these only. Handles, so a
    // component destroyed before its Start just reads as gone.
    struct StartEntry {
        Ref<Component> component;
        int rank;
        uint64_t seq;
    };
    static constexpr size_t kStartQueueCapacity = 256;
    std::vector<StartEntry> startQueue_;
    std::vector<StartEntry> startRun_; // the pass under way
    size_t startQueueCompactAt_ = kStartQueueCapacity;
    uint64_t nextSeq_ = 1;
    int batchDepth_ = 0;
    std::vector<Component*> batch_;

    std::vector<Ref<Object>> destroyQueue_;
    std::vector<std::unique_ptr<DelayedDestroy>> delayedDestroys_;

    struct Hook {
        int id;
        PhaseHook fn;
    };
    std::vector<Hook> hooks_[static_cast<int>(FramePhase::Count)];
    int nextHookId_ = 1;

    bool paused_ = false;
    bool quitting_ = false;
    bool quitRequested_ = false;
};

} // namespace engine
