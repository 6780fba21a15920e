#pragma once
// Ristretto255 group operations (RFC 9496) over libsodium: the prime-order group behind secret encryption to the
// network's threshold key.
#include <array>
#include <cstddef>
#include <optional>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

inline constexpr std::size_t RISTRETTO255_POINT_BYTES = 32;
inline constexpr std::size_t RISTRETTO255_SCALAR_BYTES = 32;
/// Random bytes taken for one scalar; reducing 512 bits modulo the group order leaves no usable bias.
inline constexpr std::size_t RISTRETTO255_WIDE_SCALAR_BYTES = 64;

/// A compressed point (its canonical 32-byte encoding).
using Ristretto255Point = std::array<Byte, RISTRETTO255_POINT_BYTES>;
/// A scalar below the group order, little-endian. Secret: it wipes itself.
using Ristretto255Scalar = SecretArray<RISTRETTO255_SCALAR_BYTES>;

/// Whether 32 bytes are the canonical encoding of a group element. The identity (32 zero bytes) is one.
[[nodiscard]] bool ristretto255_is_valid_point(const Ristretto255Point& point);

/// Whether the point is the identity element, whose encoding is 32 zero bytes.
[[nodiscard]] bool ristretto255_is_identity(const Ristretto255Point& point);

/// A uniformly random scalar: 64 bytes from the operating system's secure source, reduced modulo the group
/// order (the wide reduction of RFC 9496). It is zero with probability about 2^-252.
Ristretto255Scalar ristretto255_scalar_random();

/// scalar × B, B the base point. Absent when the result is the identity, that is when the scalar is zero
/// modulo the group order.
[[nodiscard]] std::optional<Ristretto255Point> ristretto255_scalarmult_base(const Ristretto255Scalar& scalar);

/// scalar × point. Absent when the point is not a valid encoding or the result is the identity.
/// The result is a shared secret when the scalar is, so it comes back in a wiping buffer.
[[nodiscard]] std::optional<SecretArray<RISTRETTO255_POINT_BYTES>> ristretto255_scalarmult(
    const Ristretto255Point& point, const Ristretto255Scalar& scalar);

}  // namespace velmo::crypto
