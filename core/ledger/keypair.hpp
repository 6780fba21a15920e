#pragma once
// Keypair: an Ed25519 signing key. Its 64-byte form, the form stored in files and passed across the
// Python boundary, is the 32-byte secret key followed by the 32-byte public key.
#include <cstddef>
#include <span>

#include "core/crypto/bytes.hpp"
#include "core/crypto/ed25519.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"

namespace velmo::ledger {

inline constexpr std::size_t KEYPAIR_SECRET_KEY_BYTES = crypto::ED25519_SEED_BYTES;
inline constexpr std::size_t KEYPAIR_BYTES = crypto::ED25519_SECRET_KEY_BYTES;

/// `Signer` has this one implementation, so it is the key pair itself rather than a virtual interface;
/// `Signers` (signer.hpp) is the ordered set of key pairs. The secret is wiped when the key pair goes.
class Keypair {
public:
    /// `Keypair::new`: a fresh key pair whose secret key is 32 bytes from the OS's secure random source.
    /// Cannot fail.
    static Keypair generate();
    /// The key pair whose secret key is `seed`.
    static Keypair from_seed(std::span<const crypto::Byte, KEYPAIR_SECRET_KEY_BYTES> seed);
    /// From the 64-byte form. Throws crypto::Ed25519KeypairError when the length is not 64, when bytes 32-63 are
    /// not a compressed Edwards point, or when they differ from the key derived from bytes 0-31 (checked in
    /// that order).
    static Keypair from_bytes(crypto::ByteView bytes);

    const Pubkey& pubkey() const noexcept { return m_pubkey; }
    /// The 32-byte secret key (a view into this key pair; do not keep it beyond its life).
    crypto::ByteView secret() const noexcept { return m_keypair.view().first(KEYPAIR_SECRET_KEY_BYTES); }
    /// The 64-byte form: secret key, then public key.
    const crypto::SecretArray<KEYPAIR_BYTES>& to_bytes() const noexcept { return m_keypair; }

    /// The Ed25519 signature of exactly `message`. Never fails; a failure of the signer would be a broken
    /// invariant ("signature operation failed").
    Signature try_sign_message(crypto::ByteView message) const;

private:
    explicit Keypair(crypto::Ed25519KeyPair&& pair) noexcept;

    crypto::Ed25519SecretKey m_keypair;
    Pubkey m_pubkey;
};

}  // namespace velmo::ledger
