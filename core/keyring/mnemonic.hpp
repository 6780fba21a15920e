#pragma once
// BIP-39 mnemonics with the English list, and key derivation from a phrase on the kit's path with SLIP-10.
// Working copies of phrases, entropy and seeds live in self-wiping buffers.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/crypto/bytes.hpp"
#include "core/crypto/secure_buffer.hpp"
#include "core/keyring/keyring.hpp"
#include "core/ledger/keypair.hpp"

namespace velmo::keyring {

inline constexpr std::uint32_t MNEMONIC_STRENGTH_12_WORDS = 128;
inline constexpr std::uint32_t MNEMONIC_STRENGTH_24_WORDS = 256;
inline constexpr std::size_t BIP39_MIN_ENTROPY_BYTES = 16;
inline constexpr std::size_t BIP39_MAX_ENTROPY_BYTES = 32;
inline constexpr std::size_t BIP39_SEED_BYTES = 64;
inline constexpr std::uint32_t BIP39_PBKDF2_ROUNDS = 2048;

using Bip39Seed = crypto::SecretArray<BIP39_SEED_BYTES>;

/// A new random 12-word phrase (128 bits of entropy). Never fails.
crypto::SecretString generate_mnemonic();

/// A new random phrase of 12 words (strength 128) or 24 words (256). Any other strength throws VelmoError
/// Keyring messages::INVALID_MNEMONIC_STRENGTH before anything is drawn.
crypto::SecretString generate_mnemonic_with_strength(std::uint32_t strength);

/// The phrase of `entropy` (16 to 32 bytes, a multiple of 4): entropy and SHA-256 checksum bits in 11-bit
/// words, joined by single blanks. Throws Panic for any other entropy length.
crypto::SecretString mnemonic_from_entropy(crypto::ByteView entropy);

/// The phrase checked as English BIP-39 and normalised: split at runs of Unicode white space, each word NFKD,
/// joined by single blanks. Throws VelmoError Keyring messages::INVALID_MNEMONIC with the checker's reason
/// (messages::MNEMONIC_INVALID_WORD for the first word not in the list, then MNEMONIC_INVALID_WORD_COUNT, then
/// MNEMONIC_INVALID_CHECKSUM).
crypto::SecretString normalize_mnemonic(std::string_view phrase);

/// Whether `phrase` passes normalize_mnemonic.
[[nodiscard]] bool is_valid_mnemonic(std::string_view phrase);

/// The 64-byte BIP-39 seed: PBKDF2-HMAC-SHA512 of the normalised phrase, salt "mnemonic" followed by the NFKD
/// passphrase, 2048 rounds. Throws as normalize_mnemonic.
Bip39Seed mnemonic_to_seed(std::string_view phrase, std::string_view passphrase);

/// The signing key at "m/44'/756'/{index}'/0'" derived from the phrase and passphrase (none: empty). Throws
/// VelmoError Keyring messages::INVALID_MNEMONIC or, for an index of 2^31 or more, messages::CANNOT_PARSE_PATH.
ledger::Keypair derive_keypair(std::string_view phrase, std::optional<std::string_view> passphrase,
                               KeypairIndex index);

/// derive_keypair at index 0.
ledger::Keypair keypair_from_mnemonic(std::string_view phrase, std::optional<std::string_view> passphrase);

/// The keyring a store makes from a phrase: pair 0 derived from `phrase` without passphrase, recording the kit's
/// path for index 0, and the phrase kept exactly as given. Throws as derive_keypair.
Keyring keyring_from_mnemonic(std::string_view name, std::string_view phrase);

}  // namespace velmo::keyring
