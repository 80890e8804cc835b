#pragma once
// Random identifiers for session keys and simulated device ids.
#include <string>

namespace engine {

// A new random version-4 UUID in its canonical form: 36 characters, lower-case hex in groups 8-4-4-4-12.
std::string NewUuidV4();

} // namespace engine
