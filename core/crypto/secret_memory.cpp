/*
 * Thin noexcept wrappers over libsodium's wipe and constant-time compare, which skip the library
 * call for empty input.
 */
#include "core/crypto/secret_memory.hpp"

#include <sodium/utils.h>

namespace velmo::crypto {

void wipe(void* data, std::size_t size) noexcept {
    if (size > 0) sodium_memzero(data, size);
}

bool constant_time_equal(ByteView a, ByteView b) noexcept {
    if (a.size() != b.size()) return false;
    return a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace velmo::crypto
