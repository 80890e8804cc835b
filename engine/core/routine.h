#pragma once
// Routines: C++20 coroutines resumed by the frame loop. A routine waits with
//   co_await NextFrame();  co_await WaitSeconds(t);  co_await WaitRealSeconds(t);  co_await WaitUntil(pred);
//   co_await OtherRoutine();   (runs the child to its end first)
// A wait never resumes in the frame it started in; a wait of t resumes in the first frame whose clock has
// reached the wait's start plus t (game time for WaitSeconds, real time for WaitRealSeconds).
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>

namespace engine {

struct RoutineWait {
    enum class Kind { Frame, GameSeconds, RealSeconds, Until, Child };
    Kind kind = Kind::Frame;
    double seconds = 0;
    std::function<bool()> until;
    std::coroutine_handle<> child;
};

inline RoutineWait NextFrame() { return {}; }
inline RoutineWait WaitSeconds(double seconds) { return {RoutineWait::Kind::GameSeconds, seconds, {}, {}}; }
inline RoutineWait WaitRealSeconds(double seconds) { return {RoutineWait::Kind::RealSeconds, seconds, {}, {}}; }
inline RoutineWait WaitUntil(std::function<bool()> pred) {
    return {RoutineWait::Kind::Until, 0, std::move(pred), {}};
}

class Routine {
public:
    struct promise_type {
        RoutineWait wait;
        int64_t waitFrame = -1; // frame in which the current wait began
        double due = 0;         // clock value at which a timed wait ends
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(RoutineWait w) {
            wait = std::move(w);
            return {};
        }
        std::suspend_always await_transform(Routine&& child);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    explicit operator bool() const { return static_cast<bool>(handle_); }
    // Hands the coroutine frame over to the scheduler.
    Handle Release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// Identifies a started routine; 0 is none.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

} // namespace engine
