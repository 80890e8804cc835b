/*
 * Reads the steady clock in seconds, so time never runs backwards.
 */
#include "engine/core/time.h"

#include <chrono>

namespace engine {

double RealClock::Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace engine
