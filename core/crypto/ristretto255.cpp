/*
 * Wraps libsodium's Ristretto255 calls: it checks encoded points for validity and identity, draws
 * random scalars by wide reduction, and multiplies by the base point or by a given point. Every
 * libsodium call that needs initialisation runs after ensure_sodium_initialized. The random scalar
 * gets its initialisation through random_bytes.
 */
#include "core/crypto/ristretto255.hpp"

#include <sodium/crypto_core_ristretto255.h>
#include <sodium/crypto_scalarmult_ristretto255.h>
#include <sodium/utils.h>

#include "core/crypto/random.hpp"
#include "core/crypto/sodium_init.hpp"

namespace velmo::crypto {

// The header states these sizes on its own, and buffers of those sizes go straight to libsodium,
// so a mismatch must stop the build.
static_assert(RISTRETTO255_POINT_BYTES == crypto_core_ristretto255_BYTES);
static_assert(RISTRETTO255_POINT_BYTES == crypto_scalarmult_ristretto255_BYTES);
static_assert(RISTRETTO255_SCALAR_BYTES == crypto_core_ristretto255_SCALARBYTES);
static_assert(RISTRETTO255_SCALAR_BYTES == crypto_scalarmult_ristretto255_SCALARBYTES);
static_assert(RISTRETTO255_WIDE_SCALAR_BYTES == crypto_core_ristretto255_NONREDUCEDSCALARBYTES);

bool ristretto255_is_valid_point(const Ristretto255Point& point) {
    ensure_sodium_initialized();
    return crypto_core_ristretto255_is_valid_point(point.data()) == 1;
}

// Checks all 32 bytes against zero with libsodium's constant-time test and needs no initialisation
// call.
bool ristretto255_is_identity(const Ristretto255Point& point) {
    return sodium_is_zero(point.data(), point.size()) == 1;
}

Ristretto255Scalar ristretto255_scalar_random() {
    SecretArray<RISTRETTO255_WIDE_SCALAR_BYTES> wide;
    random_bytes(wide.span());
    Ristretto255Scalar scalar;
    // Folds the 64 random bytes modulo the group order into the 32-byte scalar; the wide buffer
    // wipes itself on return.
    crypto_core_ristretto255_scalar_reduce(scalar.data(), wide.data());
    return scalar;
}

std::optional<Ristretto255Point> ristretto255_scalarmult_base(const Ristretto255Scalar& scalar) {
    ensure_sodium_initialized();
    Ristretto255Point result{};
    // A non-zero return, which covers a product equal to the identity, becomes nullopt.
    if (crypto_scalarmult_ristretto255_base(result.data(), scalar.data()) != 0) return std::nullopt;
    return result;
}

std::optional<SecretArray<RISTRETTO255_POINT_BYTES>> ristretto255_scalarmult(const Ristretto255Point& point,
                                                                              const Ristretto255Scalar& scalar) {
    ensure_sodium_initialized();
    SecretArray<RISTRETTO255_POINT_BYTES> result;
    if (crypto_scalarmult_ristretto255(result.data(), scalar.data(), point.data()) != 0) return std::nullopt;
    return result;
}

}  // namespace velmo::crypto
