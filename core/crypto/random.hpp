#pragma once
// Secure random bytes from the operating system, through libsodium.
#include <span>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

/// Fills `out` with secure random bytes. Cannot fail once libsodium is initialised.
void random_bytes(std::span<Byte> out);

}  // namespace velmo::crypto
