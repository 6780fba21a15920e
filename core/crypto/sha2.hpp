#pragma once
// SHA-256, SHA-512 and HMAC-SHA512 over OpenSSL 3. None can fail for in-memory input; an OpenSSL failure (out
// of memory inside the library) is a broken invariant and throws Panic.
#include <array>
#include <cstddef>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

inline constexpr std::size_t SHA256_BYTES = 32;
inline constexpr std::size_t SHA512_BYTES = 64;
inline constexpr std::size_t HMAC_SHA512_BYTES = SHA512_BYTES;

using Sha256Digest = std::array<Byte, SHA256_BYTES>;
using Sha512Digest = std::array<Byte, SHA512_BYTES>;
/// HMAC output is key material in every use we have (BIP-32 style derivation), so it wipes itself.
using HmacSha512Mac = SecretArray<HMAC_SHA512_BYTES>;

Sha256Digest sha256(ByteView message);
Sha512Digest sha512(ByteView message);
HmacSha512Mac hmac_sha512(ByteView message, ByteView key);

}  // namespace velmo::crypto
