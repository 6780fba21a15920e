#pragma once
// Password encryption of one secret key: PBKDF2-HMAC-SHA256 (100,000 rounds, random 16-byte salt) gives an
// AES-256-GCM key; the key blob is salt, nonce, ciphertext and tag.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/crypto/aes_gcm.hpp"
#include "core/crypto/bytes.hpp"
#include "core/ledger/keypair.hpp"

namespace velmo::keyring {

inline constexpr std::size_t KEY_SALT_BYTES = 16;
inline constexpr std::uint32_t KEY_PBKDF2_ROUNDS = 100'000;
inline constexpr std::size_t KEY_BLOB_NONCE_OFFSET = KEY_SALT_BYTES;
inline constexpr std::size_t KEY_BLOB_CIPHERTEXT_OFFSET = KEY_BLOB_NONCE_OFFSET + crypto::AES_GCM_NONCE_BYTES;
/// Salt, nonce and tag: the shortest blob worth opening.
inline constexpr std::size_t KEY_BLOB_MIN_BYTES = KEY_BLOB_CIPHERTEXT_OFFSET + crypto::AES_GCM_TAG_BYTES;
/// A blob as written: 76 bytes.
inline constexpr std::size_t KEY_BLOB_BYTES = KEY_BLOB_MIN_BYTES + ledger::KEYPAIR_SECRET_KEY_BYTES;

using KeySalt = std::array<crypto::Byte, KEY_SALT_BYTES>;

/// The AES-256-GCM key for `password` (its UTF-8 bytes) and `salt`. Throws VelmoError Encryption
/// messages::FAILED_TO_CREATE_ENCRYPTION_KEY if the derivation fails.
crypto::Aes256GcmKey derive_key(std::string_view password, const KeySalt& salt);

/// The 76-byte blob of the key pair's 32-byte secret key, under a fresh salt and nonce. Throws VelmoError
/// Encryption messages::FAILED_TO_CREATE_ENCRYPTION_KEY or FAILED_TO_ENCRYPT_KEYPAIR.
crypto::Bytes encrypt_keypair(const ledger::Keypair& signing_key, std::string_view password);

/// The signing key sealed in `blob`. Throws VelmoError Encryption messages::INVALID_ENCRYPTED_DATA for a blob
/// shorter than KEY_BLOB_MIN_BYTES, Password messages::INVALID_PASSWORD when it does not authenticate, and
/// Encryption messages::INVALID_ENCRYPTED_DATA for an authentic plaintext that is not a 32-byte secret key.
ledger::Keypair decrypt_keypair(crypto::ByteView blob, std::string_view password);

}  // namespace velmo::keyring
