#pragma once
// HKDF-SHA256 (RFC 5869), extract then expand, over OpenSSL 3's EVP_KDF.
#include <cstddef>
#include <optional>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

inline constexpr std::size_t HKDF_SHA256_HASH_BYTES = 32;
/// RFC 5869 caps the output at 255 hash blocks.
inline constexpr std::size_t HKDF_SHA256_OUTPUT_BYTES_MAX = 255 * HKDF_SHA256_HASH_BYTES;

/// `length` bytes of output keying material. Absent when OpenSSL reports a failure (a length of 0 or above
/// HKDF_SHA256_OUTPUT_BYTES_MAX among them). The input key material goes last, like every key.
[[nodiscard]] std::optional<SecretBytes> hkdf_sha256(std::size_t length, ByteView info, ByteView salt,
                                                     ByteView input_key_material);

}  // namespace velmo::crypto
