#pragma once
// libsodium must be initialised once before use (it picks its fastest implementations and opens the random
// source). Every wrapper over libsodium calls this first.
#include <sodium/core.h>

#include "core/panic.hpp"

namespace velmo::crypto {

/// Initialises libsodium on the first call; a function-local static, so concurrent first calls are safe.
/// Throws Panic if libsodium cannot start (no usable random source), which no later call could recover from.
inline void ensure_sodium_initialized() {
    static const int status = sodium_init();
    if (status < 0) throw Panic("libsodium could not be initialised");
}

}  // namespace velmo::crypto
