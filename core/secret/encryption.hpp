#pragma once
// Encryption of a secret to the network's threshold key: an ephemeral Ristretto255 Diffie-Hellman exchange,
// HKDF-SHA256 for a one-time key, and ChaCha20-Poly1305 bound to the creator's public key and the key's epoch.
#include <cstddef>
#include <cstdint>

#include "core/crypto/bytes.hpp"
#include "core/crypto/ristretto255.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/secret/secret_sharing_pubkey.hpp"

namespace velmo::secret {

inline constexpr std::size_t SECRET_BYTES_MAX = 65536;

/// Encrypts `secret` for `creator_pubkey` under the threshold key and epoch of `sk_pub`. Returns the payload
/// of encrypted_payload.hpp, always secret size + 125 bytes. Throws the VelmoError of `parsed_pubkey` first,
/// then those of encrypt_secret_bytes_with_epoch.
crypto::Bytes encrypt_secret(crypto::ByteView secret, const ledger::Pubkey& creator_pubkey,
                             const SecretSharingPubkey& sk_pub);

/// Encrypts `secret` to the 32-byte threshold key. Throws VelmoError InvalidInput for an empty secret
/// (messages::SECRET_EMPTY), a secret over SECRET_BYTES_MAX (messages::secret_too_long), a key that is not a
/// Ristretto255 encoding or is the identity (messages::INVALID_THRESHOLD_KEY); Encryption for a failing key
/// derivation (messages::KEY_DERIVATION_FAILED) or cipher (messages::ENCRYPTION_FAILED).
crypto::Bytes encrypt_secret_bytes_with_epoch(crypto::ByteView secret, const ledger::Pubkey& creator_pubkey,
                                              std::uint64_t epoch, const crypto::Ristretto255Point& threshold_key);

}  // namespace velmo::secret
