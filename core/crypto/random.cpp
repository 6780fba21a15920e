/*
 * Fills a caller's buffer from libsodium's randombytes_buf, initialising libsodium first.
 */
#include "core/crypto/random.hpp"

#include <sodium/randombytes.h>

#include "core/crypto/sodium_init.hpp"

namespace velmo::crypto {

void random_bytes(std::span<Byte> out) {
    ensure_sodium_initialized();
    randombytes_buf(out.data(), out.size());
}

}  // namespace velmo::crypto
