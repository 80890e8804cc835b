/*
 * Keeps two lists, running coroutines and delayed calls by method name, and moves both on once per
 * frame. A routine runs at once when started; after that each Run resumes the due ones, frees the
 * dead ones and then fires the due calls. Stopping, cancelling and ending only set a dead flag,
 * and the entries are erased after the loops, so a routine or called method may start or stop
 * others while a loop is under way. Entries are held by pointer, so a reference to one survives
 * growth of its vector.
 */
#include "engine/core/scheduler.h"

// Sections: routine chains | scheduler: routines | scheduler: delayed calls | the frame's run

#include <algorithm>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/core/type_registry.h"

namespace engine {

struct Scheduler::RoutineEntry {
    uint64_t id = 0;
    Routine::Handle handle;
    Ref<Behaviour> owner;
    // Only compared by address, not dereferenced.
    const GameObject* ownerObject = nullptr;
    bool dead = false;
};

struct Scheduler::InvokeEntry {
    Ref<Component> target;
    std::string method;
    double due = 0;    // game time
    int64_t frame = 0; // frame of the call: it never fires in that frame
    bool dead = false;
};

// --- routine chains ------------------------------------------------------------------------------------------
// A routine that awaits another holds the child's frame in its wait; the chain is resumed from its innermost
// child outwards.

namespace {
using Handle = Routine::Handle;

// Rebuilds a handle typed with the routine's promise, so that the child's own wait and error can
// be read.
Handle ChildOf(Handle h) { return Handle::from_address(h.promise().wait.child.address()); }

void DestroyChain(Handle h) {
    if (!h) return;
    auto& p = h.promise();
    // The child goes first, because its handle lives in this frame's promise, which destroy()
    // frees.
    if (p.wait.kind == RoutineWait::Kind::Child && p.wait.child) DestroyChain(ChildOf(h));
    h.destroy();
}

void StampWait(Handle h, const Time& t) {
    auto& p = h.promise();
    // Seconds count from the moment the routine suspends: a wait of 2 game seconds begun at time
    // 10 is due at 12.
    p.waitFrame = t.frameCount;
    if (p.wait.kind == RoutineWait::Kind::GameSeconds) p.due = t.time + p.wait.seconds;
    else if (p.wait.kind == RoutineWait::Kind::RealSeconds) p.due = t.unscaledTime + p.wait.seconds;
}

bool WaitIsDue(Handle h, const Time& t) {
    auto& p = h.promise();
    // Even a wait of 0 seconds stamped in frame 5 holds until frame 6.
    if (t.frameCount <= p.waitFrame) return false;
    switch (p.wait.kind) {
    case RoutineWait::Kind::Frame: return true;
    // Many small frame steps can sum to a hair under the due time; the slack saves the wait from
    // lasting one frame more.
    case RoutineWait::Kind::GameSeconds: return t.time + kTimeEpsilon >= p.due;
    case RoutineWait::Kind::RealSeconds: return t.unscaledTime + kTimeEpsilon >= p.due;
    // An unset condition counts as met; a set one is polled once per tick.
    case RoutineWait::Kind::Until: return !p.wait.until || p.wait.until();
    case RoutineWait::Kind::Child: return false;
    }
    return false;
}

void LogRoutineError(const std::exception_ptr& error, Log& log) {
    // Rethrowing is the way to reach the exception's type. The pointer must not be null, which
    // ResumeChain checks.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        log.Error(std::string("Routine ended by an exception: ") + e.what());
    } catch (...) {
        log.Error("Routine ended by an exception");
    }
}

// Resumes `h` and, when it then awaits a child routine, runs the child at once. True when `h` has ended.
bool ResumeChain(Handle h, const Time& t, Log& log) {
    // Each further turn means a child ended without leaving `h` suspended, so several children
    // that finish at once all run within one frame.
    for (;;) {
        h.resume();
        auto& p = h.promise();
        if (h.done()) {
            // A failed routine counts as ended: the error is logged here and a parent awaiting it
            // carries on as after a normal end.
            if (p.error) LogRoutineError(p.error, log);
            return true;
        }
        if (p.wait.kind != RoutineWait::Kind::Child) {
            StampWait(h, t);
            return false;
        }
        Handle child = ChildOf(h);
        // The child is now waiting. `h` keeps its Child wait, through which TickChain finds the
        // child next frame.
        if (!ResumeChain(child, t, log)) return false;
        child.destroy();
        // Drops the handle of the destroyed child; otherwise DestroyChain could destroy it a
        // second time.
        p.wait = {};
    }
}

// Advances `h` by one frame. True when it has ended.
bool TickChain(Handle h, const Time& t, Log& log) {
    auto& p = h.promise();
    // Only the innermost routine has a wait that can fall due, so the call goes down to it first.
    // When a child ends, its parent resumes in the same frame.
    if (p.wait.kind == RoutineWait::Kind::Child) {
        Handle child = ChildOf(h);
        if (!TickChain(child, t, log)) return false;
        child.destroy();
        p.wait = {};
        return ResumeChain(h, t, log);
    }
    if (!WaitIsDue(h, t)) return false;
    return ResumeChain(h, t, log);
}
} // namespace

// --- scheduler: routines -------------------------------------------------------------------------------------

Scheduler::Scheduler(const Time& time, Log& log, const TypeRegistry& registry)
    : time_(time), log_(log), registry_(registry) {}

Scheduler::~Scheduler() { Clear(); }

RoutineHandle Scheduler::StartRoutine(Behaviour& owner, Routine routine) {
    if (!routine) return {};
    if (!owner.gameObject()->activeInHierarchy()) {
        log_.Warning("Routine couldn't be started because the object '" + owner.gameObject()->name() + "' is inactive");
        return {};
    }
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId_++;
    // From here the scheduler owns the coroutine frame and must destroy it.
    entry->handle = routine.Release();
    entry->owner = Ref<Behaviour>(&owner);
    entry->ownerObject = owner.gameObject();
    RoutineEntry* raw = entry.get();
    // Listed before its first run, so code inside the routine can already stop it through its
    // owner.
    routines_.push_back(std::move(entry));
    const RoutineHandle handle{raw->id};
    // A routine that ends without waiting is only marked; its frame is freed in the next Run.
    if (ResumeChain(raw->handle, time_, log_)) raw->dead = true;
    return handle;
}

// Ids start at 1, so id 0 matches nothing. A routine that stops itself still runs on to its next
// suspension, since its frame is not freed here.
void Scheduler::StopRoutine(RoutineHandle handle) {
    for (auto& r : routines_)
        if (r->id == handle.id) r->dead = true;
}

void Scheduler::StopRoutines(const Behaviour& owner) {
    for (auto& r : routines_)
        if (r->owner.Get() == &owner) r->dead = true;
}

void Scheduler::StopRoutinesOf(const GameObject& object) {
    for (auto& r : routines_)
        if (r->ownerObject == &object) r->dead = true;
}

size_t Scheduler::RunningRoutineCount() const {
    return static_cast<size_t>(std::count_if(routines_.begin(), routines_.end(), [](const auto& r) { return !r->dead; }));
}

// --- scheduler: delayed calls --------------------------------------------------------------------------------

void Scheduler::ScheduleInvoke(Component& target, const std::string& method, float delay) {
    auto e = std::make_unique<InvokeEntry>();
    e->target = Ref<Component>(&target);
    e->method = method;
    // A delay of 0.5 at time 4 is due at 4.5; a delay of -1 is due at 4.
    e->due = time_.time + std::max(0.0f, delay);
    e->frame = time_.frameCount;
    invokes_.push_back(std::move(e));
}

void Scheduler::CancelInvoke(const Component& target, const std::string* method) {
    for (auto& e : invokes_)
        if (e->target.Get() == &target && (!method || e->method == *method)) e->dead = true;
}

bool Scheduler::IsInvoking(const Component& target, const std::string& method) const {
    return std::any_of(invokes_.begin(), invokes_.end(), [&](const auto& e) {
        return !e->dead && e->target.Get() == &target && e->method == method;
    });
}

// --- the frame's run -----------------------------------------------------------------------------------------

void Scheduler::Run() {
    // Routines go first, so a cancel made by a routine takes effect before the calls of the same
    // frame fire.
    ResumeRoutines();
    FreeEndedRoutines();
    FireDueInvokes();
}

void Scheduler::Clear() {
    // The entries hold plain coroutine handles, which free nothing by themselves, so the frames
    // must be destroyed before the list is cleared.
    for (auto& r : routines_)
        if (r->handle) DestroyChain(r->handle);
    routines_.clear();
    invokes_.clear();
}

// Routines started while this runs are left for the next frame: they have just run to their first wait.
void Scheduler::ResumeRoutines() {
    // The count is fixed up front, and nothing erases entries during the loop, so indices stay
    // valid while new routines are appended.
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineEntry& r = *routines_[i];
        if (r.dead) continue;
        if (!r.owner || !r.owner->gameObject()->activeInHierarchy()) {
            // An inactive object ends the routine for good; activating the object again does not
            // resume it.
            r.dead = true;
            continue;
        }
        if (TickChain(r.handle, time_, log_)) r.dead = true;
    }
}

// Frames of ended or stopped routines are freed here, never while one of them runs.
void Scheduler::FreeEndedRoutines() {
    for (auto& r : routines_) {
        if (r->dead && r->handle) {
            DestroyChain(r->handle);
            r->handle = {};
        }
    }
    // Erasing is left until the frames are destroyed, as the entry holds the handle needed for
    // that.
    std::erase_if(routines_, [](const auto& r) { return r->dead; });
}

void Scheduler::FireDueInvokes() {
    const size_t n = invokes_.size();
    for (size_t i = 0; i < n; ++i) {
        InvokeEntry& e = *invokes_[i];
        if (e.dead) continue;
        Component* target = e.target.Get();
        // A call whose target is gone is dropped without an error.
        if (!target) {
            e.dead = true;
            continue;
        }
        // A zero-delay call made in frame 5 is first allowed in frame 6, even though its due time
        // has already come.
        if (time_.frameCount <= e.frame || time_.time + kTimeEpsilon < e.due) continue;
        // Marked before the call, so that inside the method IsInvoking no longer counts this
        // entry, and a call the method schedules anew is a separate entry.
        e.dead = true;
        if (!registry_.Call(*target, e.method))
            log_.Error("Trying to Invoke method: " + (target->Type() ? target->Type()->name : std::string("?")) + "." +
                       e.method + " couldn't be called.");
    }
    std::erase_if(invokes_, [](const auto& e) { return e->dead; });
}

} // namespace engine
