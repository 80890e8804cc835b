/*
 * Records a routine's waits and errors in its promise and destroys the coroutine frame it owns.
 */
#include "engine/core/routine.h"

namespace engine {

void Routine::promise_type::unhandled_exception() { error = std::current_exception(); }

std::suspend_always Routine::promise_type::await_transform(Routine&& child) {
    // Release empties child, so its destructor leaves the frame to this wait.
    wait = RoutineWait{RoutineWait::Kind::Child, 0, {}, child.Release()};
    return {};
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

} // namespace engine
