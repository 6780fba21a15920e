#pragma once
// The active pair of a keyring as a ledger-layer key pair, for code that signs with ledger key pairs.
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"

namespace velmo::keyring {

/// The 64-byte key pair (secret key, then public key) of the keyring's active pair. Throws VelmoError
/// InvalidInput messages::SOLANA_KEYPAIR_FAILED with the key-pair error's text when the halves do not form a key
/// pair, or Panic messages::ACTIVE_KEYPAIR_MUST_EXIST.
ledger::Keypair convert_keyring_to_solana_keypair(const Keyring& keyring);

}  // namespace velmo::keyring
