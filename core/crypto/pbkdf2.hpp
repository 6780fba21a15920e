#pragma once
// PBKDF2 (RFC 8018) with HMAC-SHA256 and HMAC-SHA512 over OpenSSL 3.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

/// `length` bytes derived from `password` and `salt` with `iterations` rounds. Absent when OpenSSL reports a
/// failure (an iteration count of 0, a length of 0, or a failure inside the library). The password goes last,
/// like every key.
[[nodiscard]] std::optional<SecretBytes> pbkdf2_hmac_sha256(std::size_t length, ByteView salt,
                                                            std::uint32_t iterations, ByteView password);
[[nodiscard]] std::optional<SecretBytes> pbkdf2_hmac_sha512(std::size_t length, ByteView salt,
                                                            std::uint32_t iterations, ByteView password);

}  // namespace velmo::crypto
