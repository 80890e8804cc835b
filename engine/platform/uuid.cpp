/*
 * Makes random UUIDs with libuuid; the 37-byte buffer includes the terminating null.
 */
#include "engine/platform/uuid.h"

#include <uuid/uuid.h>

namespace engine {

std::string NewUuidV4() {
    uuid_t bytes;
    uuid_generate_random(bytes);
    char text[37];
    uuid_unparse_lower(bytes, text);
    return std::string(text, 36);
}

} // namespace engine
