/*
 * Builds the clock-seeded generator that the shuffle overloads without a generator argument create
 * on each call.
 */
#include "util/array_extensions.h"

#include <chrono>

namespace Pellara {

std::mt19937 PlArrayExtensions::ClockSeededGenerator() {
    const auto ticks = std::chrono::high_resolution_clock::now().time_since_epoch().count();
    return std::mt19937(static_cast<std::mt19937::result_type>(ticks));
}

} // namespace Pellara
