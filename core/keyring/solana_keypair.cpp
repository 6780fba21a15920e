/*
 * Joins the keyring's active secret key and its public key into one crypto::SecretArray, secret
 * bytes first. It then hands that array to ledger::Keypair::from_bytes, and an Ed25519 key-pair
 * failure from that call becomes an invalid-input VelmoError.
 */
#include "core/keyring/solana_keypair.hpp"

#include <string>

#include "core/crypto/ed25519.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/error/velmo_error.hpp"
#include "core/keyring/messages.hpp"

namespace velmo::keyring {

ledger::Keypair convert_keyring_to_solana_keypair(const Keyring& keyring) {
    const SecretKey secret = keyring.keypair_bytes();
    const ledger::Pubkey& pubkey = keyring.pubkey();
    crypto::SecretArray<ledger::KEYPAIR_BYTES> bytes;
    // This reads KEYPAIR_SECRET_KEY_BYTES bytes of keypair_bytes(), so that value must be at least
    // that long.
    for (std::size_t i = 0; i < ledger::KEYPAIR_SECRET_KEY_BYTES; ++i) bytes[i] = secret[i];
    for (std::size_t i = 0; i < ledger::PUBKEY_BYTES; ++i) bytes[ledger::KEYPAIR_SECRET_KEY_BYTES + i] = pubkey.bytes()[i];
    try {
        return ledger::Keypair::from_bytes(bytes.view());
    } catch (const crypto::Ed25519KeypairError& failure) {
        throw error::VelmoError::invalid_input(messages::fill(messages::SOLANA_KEYPAIR_FAILED, {failure.what()}));
    }
}

}  // namespace velmo::keyring
