#pragma once
// Scheduler: the world's routines and delayed calls by name, run once per frame right after Update.
//   Routines (routine.h) belong to a behaviour: they run at once up to their first wait, then resume when the
//   wait is due; they stop when the behaviour's object is deactivated or destroyed, or the behaviour is
//   destroyed, never when it is only disabled.
//   A delayed call runs a registered method of a component after some seconds of game time; only destroying
//   the component, or a cancel, stops it. Each call has its own timer.
// Nothing scheduled in a frame's run resumes or fires in the same run.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/routine.h"

namespace engine {

class Behaviour;
class Component;
class GameObject;
class Log;
struct Time;
class TypeRegistry;

class Scheduler {
public:
    // `time`, `log` and `registry` are the world's; they outlive the scheduler.
    Scheduler(const Time& time, Log& log, const TypeRegistry& registry);
    ~Scheduler();
    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

    // --- routines ----------------------------------------------------------------------------------------------
    // Runs `routine` up to its first wait and keeps it for `owner`; on an inactive object nothing starts (a
    // warning is logged) and the handle is null.
    RoutineHandle StartRoutine(Behaviour& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutines(const Behaviour& owner);
    // Every routine whose owner sits on `object` (its deactivation or destruction).
    void StopRoutinesOf(const GameObject& object);
    size_t RunningRoutineCount() const;

    // --- delayed calls -----------------------------------------------------------------------------------------
    // Calls `method` of `target` once `delay` seconds of game time have passed (< 0 counts as 0), never in the
    // frame of the call.
    void ScheduleInvoke(Component& target, const std::string& method, float delay);
    // Cancels the target's pending calls of `method`, or all of them when `method` is null.
    void CancelInvoke(const Component& target, const std::string* method);
    bool IsInvoking(const Component& target, const std::string& method) const;

    // Resumes the routines whose wait is due, then fires the delayed calls that are due.
    void Run();
    // Drops every routine and delayed call without running them (the world's end).
    void Clear();

private:
    struct RoutineEntry;
    struct InvokeEntry;

    void ResumeRoutines();
    void FreeEndedRoutines();
    void FireDueInvokes();

    const Time& time_;
    Log& log_;
    const TypeRegistry& registry_;
    std::vector<std::unique_ptr<RoutineEntry>> routines_;
    uint64_t nextRoutineId_ = 1;
    std::vector<std::unique_ptr<InvokeEntry>> invokes_;
};

} // namespace engine
