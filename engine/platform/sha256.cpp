/*
 * Hashes the bytes with OpenSSL's one-shot digest call and spells them as hex, high half first, so
 * 0xa3 becomes "a3". A failed digest gives an empty string.
 */
#include "engine/platform/sha256.h"

#include <openssl/evp.h>

namespace engine {

std::string Sha256Hex(std::string_view data) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.data(), data.size(), digest, &length, EVP_sha256(), nullptr) != 1) return {};
    static const char hex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        text += hex[digest[i] >> 4];
        text += hex[digest[i] & 0x0f];
    }
    return text;
}

} // namespace engine
