#pragma once
// Ed25519 (RFC 8032, pure: no pre-hash, no context) over libsodium.
#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <span>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"

namespace velmo::crypto {

inline constexpr std::size_t ED25519_SEED_BYTES = 32;
inline constexpr std::size_t ED25519_PUBLIC_KEY_BYTES = 32;
/// libsodium's secret key form: the 32-byte seed followed by the 32-byte public key. It is also the 64-byte
/// key-pair form of the ledger layer.
inline constexpr std::size_t ED25519_SECRET_KEY_BYTES = 64;
inline constexpr std::size_t ED25519_SIGNATURE_BYTES = 64;

using Ed25519Seed = SecretArray<ED25519_SEED_BYTES>;
using Ed25519SecretKey = SecretArray<ED25519_SECRET_KEY_BYTES>;
using Ed25519PublicKey = std::array<Byte, ED25519_PUBLIC_KEY_BYTES>;
using Ed25519Signature = std::array<Byte, ED25519_SIGNATURE_BYTES>;

struct Ed25519KeyPair {
    Ed25519PublicKey public_key;
    Ed25519SecretKey secret_key;  // seed then public key
};

/// Why 64 bytes do not form a key pair. Texts are the Ed25519 facility's own: "signature error: " followed by the
/// check that failed.
class Ed25519KeypairError : public std::exception {
public:
    enum class Kind : std::uint8_t { WrongLength, InvalidPublicKey, MismatchedKeypair };
    explicit Ed25519KeypairError(Kind kind) noexcept : m_kind(kind) {}
    Kind kind() const noexcept { return m_kind; }
    const char* what() const noexcept override;

private:
    Kind m_kind;
};

/// The key pair whose secret key is `seed` (RFC 8032 section 5.1.5).
Ed25519KeyPair ed25519_keypair_from_seed(std::span<const Byte, ED25519_SEED_BYTES> seed);

/// A key pair from its 64-byte form (seed, then public key). Checks, in this order: the length is 64
/// (WrongLength), the public half decodes as a compressed Edwards point (InvalidPublicKey), and it equals the
/// key derived from the seed (MismatchedKeypair). Throws Ed25519KeypairError naming the failed check.
Ed25519KeyPair ed25519_keypair_from_bytes(ByteView bytes);

/// Whether 32 bytes decode as a compressed Edwards point: y (reduced modulo p, as RFC 8032 decoders that accept
/// non-canonical y do) must have a matching x. Small-order and mixed-order points pass; this is a decoding check,
/// not a subgroup check.
[[nodiscard]] bool ed25519_public_key_is_valid(const Ed25519PublicKey& public_key);

/// The detached signature of `message`. Deterministic: the same key and bytes always give the same signature.
Ed25519Signature ed25519_sign(ByteView message, const Ed25519SecretKey& secret_key);

/// Strict verification (libsodium's crypto_sign_verify_detached): besides the RFC 8032 equation it refuses a
/// non-canonical S (S >= L, the malleated twin of a valid signature), an R or public key of small order, and a
/// non-canonical public key encoding. So a signature verifies for at most one encoding of (R, S).
[[nodiscard]] bool ed25519_verify(const Ed25519Signature& signature, ByteView message, const Ed25519PublicKey& public_key);

}  // namespace velmo::crypto
