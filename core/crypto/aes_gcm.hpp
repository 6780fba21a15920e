#pragma once
// AES-256-GCM over OpenSSL 3. The sealed form is the ciphertext followed by the 16-byte tag (the layout of the
// keyring's key blob after its salt and nonce).
#include <array>
#include <cstddef>
#include <optional>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

inline constexpr std::size_t AES256_GCM_KEY_BYTES = 32;
inline constexpr std::size_t AES_GCM_NONCE_BYTES = 12;
inline constexpr std::size_t AES_GCM_TAG_BYTES = 16;

using Aes256GcmKey = SecretArray<AES256_GCM_KEY_BYTES>;
using AesGcmNonce = std::array<Byte, AES_GCM_NONCE_BYTES>;

/// The ciphertext of `plaintext` followed by its tag. Absent when OpenSSL reports a failure.
[[nodiscard]] std::optional<Bytes> aes256_gcm_encrypt(ByteView plaintext, ByteView associated_data,
                                                      const AesGcmNonce& nonce, const Aes256GcmKey& key);

/// Opens `sealed` (ciphertext, then tag). Absent when it is shorter than a tag, when authentication fails or
/// when OpenSSL reports a failure; no unauthenticated plaintext is ever returned.
[[nodiscard]] std::optional<SecretBytes> aes256_gcm_decrypt(ByteView sealed, ByteView associated_data,
                                                            const AesGcmNonce& nonce, const Aes256GcmKey& key);

}  // namespace velmo::crypto
