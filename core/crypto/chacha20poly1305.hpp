#pragma once
// ChaCha20-Poly1305 in its IETF form (RFC 8439: 96-bit nonce, 32-bit block counter) over libsodium.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

inline constexpr std::size_t CHACHA20POLY1305_IETF_KEY_BYTES = 32;
inline constexpr std::size_t CHACHA20POLY1305_IETF_NONCE_BYTES = 12;
inline constexpr std::size_t CHACHA20POLY1305_IETF_TAG_BYTES = 16;
/// The 32-bit block counter bounds one message to 2^32 - 1 blocks of 64 bytes.
inline constexpr std::uint64_t CHACHA20POLY1305_IETF_MESSAGE_BYTES_MAX = 64ULL * ((1ULL << 32) - 1);

using ChaCha20Poly1305Key = SecretArray<CHACHA20POLY1305_IETF_KEY_BYTES>;
using ChaCha20Poly1305Nonce = std::array<Byte, CHACHA20POLY1305_IETF_NONCE_BYTES>;

/// The encrypted message followed by its 16-byte tag, authenticating `additional_data` too. Absent when the
/// message is longer than CHACHA20POLY1305_IETF_MESSAGE_BYTES_MAX or the cipher reports a failure.
/// A nonce must never be used twice with one key.
[[nodiscard]] std::optional<Bytes> chacha20poly1305_ietf_encrypt(ByteView message, ByteView additional_data,
                                                                 const ChaCha20Poly1305Nonce& nonce,
                                                                 const ChaCha20Poly1305Key& key);

}  // namespace velmo::crypto
