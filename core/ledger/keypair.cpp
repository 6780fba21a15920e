/*
 * Makes key pairs from a random seed, a given seed or the 64-byte form through the Ed25519
 * helpers, and signs with the stored 64-byte secret key.
 */
#include "core/ledger/keypair.hpp"

#include "core/crypto/random.hpp"

namespace velmo::ledger {

Keypair::Keypair(crypto::Ed25519KeyPair&& pair) noexcept : m_keypair(pair.secret_key), m_pubkey(pair.public_key) {}

Keypair Keypair::generate() {
    crypto::Ed25519Seed seed;
    // generate fills a seed and then goes through from_seed, so random and given seeds derive the
    // pair the same way.
    crypto::random_bytes(seed.span());
    return from_seed(seed.span());
}

Keypair Keypair::from_seed(std::span<const crypto::Byte, KEYPAIR_SECRET_KEY_BYTES> seed) {
    return Keypair(crypto::ed25519_keypair_from_seed(seed));
}

Keypair Keypair::from_bytes(crypto::ByteView bytes) { return Keypair(crypto::ed25519_keypair_from_bytes(bytes)); }

Signature Keypair::try_sign_message(crypto::ByteView message) const {
    return Signature(crypto::ed25519_sign(message, m_keypair));
}

}  // namespace velmo::ledger
