/*
 * Holds every user-facing error text of the keyring code as constexpr string_views, grouped by the
 * part that raises it. Texts without "{}" are used as they stand, for instance through
 * keyring_error(text). The others go through fill or keyring_error(pattern, values), which put the
 * values into the placeholders from left to right.
 */
#pragma once
// The fixed texts of keyrings, mnemonics, keyring files and providers. A text with "{}" takes its values
// through `fill`, in order.
#include <string_view>

#include "core/json/fill.hpp"

namespace velmo::keyring::messages {

using json::fill;

// Keyring
inline constexpr std::string_view ACTIVE_KEYPAIR_MUST_EXIST = "Active keypair must exist";
// Takes one value, the missing index.
inline constexpr std::string_view KEYPAIR_INDEX_NOT_FOUND = "Keypair index {} not found";
inline constexpr std::string_view KEYPAIR_NOT_FOUND = "Keypair not found";

// Mnemonics and derivation
inline constexpr std::string_view INVALID_MNEMONIC_STRENGTH = "Invalid mnemonic strength: {}. Must be 128 or 256.";
// Wraps a reason, which the mnemonic checker fills with one of the three MNEMONIC_ texts below
// after filling that text itself.
inline constexpr std::string_view INVALID_MNEMONIC = "Invalid mnemonic: {}";
// The value is the zero-based position of the first word not found in the list.
inline constexpr std::string_view MNEMONIC_INVALID_WORD = "invalid word in phrase with index {}";
// Filled with the count of words found after splitting at white space.
inline constexpr std::string_view MNEMONIC_INVALID_WORD_COUNT = "invalid number of words in phrase: {}";
inline constexpr std::string_view MNEMONIC_INVALID_CHECKSUM = "invalid checksum";
inline constexpr std::string_view CANNOT_PARSE_PATH = "Cannot parse path";
inline constexpr std::string_view PATH_OUTSIDE_SCHEME = "derivation path outside the kit's scheme";
inline constexpr std::string_view SOLANA_KEYPAIR_FAILED = "Failed to create Solana keypair from 32+32 bytes: {}";

// Key encryption
inline constexpr std::string_view FAILED_TO_CREATE_ENCRYPTION_KEY = "Failed to create encryption key";
inline constexpr std::string_view FAILED_TO_ENCRYPT_KEYPAIR = "Failed to encrypt keypair";
inline constexpr std::string_view INVALID_ENCRYPTED_DATA = "Invalid encrypted data";
// The in-memory provider uses this for any password that does not match, so a wrong password gives
// no further detail.
inline constexpr std::string_view INVALID_PASSWORD = "Invalid password";

// Keyring files
inline constexpr std::string_view FAILED_TO_OPEN_FILE = "Failed to open keyring file: {}";
inline constexpr std::string_view FAILED_TO_READ_FILE = "Failed to read keyring file: {}";
inline constexpr std::string_view FAILED_TO_PARSE_FILE = "Failed to parse keyring file: {}";
inline constexpr std::string_view FAILED_TO_SERIALIZE = "Failed to serialize keyring: {}";
inline constexpr std::string_view FAILED_TO_CREATE_FILE = "Failed to create keyring file: {}";
inline constexpr std::string_view FAILED_TO_WRITE_FILE = "Failed to write keyring file: {}";
inline constexpr std::string_view FAILED_TO_LOCK_FILE = "Failed to lock keyring file: {}";
// Stored data that disagree: someone with write access to the file changed it without the password.
inline constexpr std::string_view PUBKEY_DOES_NOT_MATCH =
    "Keyring file has been changed: the stored public key of keypair {} is not the one of its secret key";
inline constexpr std::string_view MNEMONIC_DOES_NOT_MATCH =
    "Keyring file has been changed: its mnemonic does not give its first keypair";

// Providers
inline constexpr std::string_view INVALID_KEYRING_NAME = "Invalid keyring name: {}";
// Filled with the keyring name as the caller gave it, as are the neighbouring invalid-name and
// already-exists texts.
inline constexpr std::string_view KEYRING_NOT_FOUND = "Keyring not found: {}";
inline constexpr std::string_view KEYRING_ALREADY_EXISTS = "Keyring already exists: {}";
inline constexpr std::string_view FAILED_TO_READ_DIRECTORY = "Failed to read keyring directory: {}";
inline constexpr std::string_view FAILED_TO_READ_DIRECTORY_ENTRY = "Failed to read directory entry: {}";
inline constexpr std::string_view KEYRING_HAS_NO_KEYPAIRS = "Keyring has no keypairs";
// The FILE_ and MEMORY_ forms both take the index first and the keyring name second; only the
// FILE_ form quotes the name.
inline constexpr std::string_view FILE_KEYPAIR_NOT_FOUND = "Keypair with index {} not found in keyring '{}'";
inline constexpr std::string_view MEMORY_KEYPAIR_NOT_FOUND = "Keypair {} not found in keyring {}";
// Takes only the index, not the keyring name.
inline constexpr std::string_view KEYPAIR_ALREADY_EXISTS = "Keypair with index {} already exists";
inline constexpr std::string_view NO_MNEMONIC = "Keyring does not have a mnemonic phrase";
// Filled with the length that was given; the expected 32 is fixed in the text.
inline constexpr std::string_view INVALID_SECRET_KEY_LENGTH = "Invalid secret key length: expected 32 bytes, got {}";
// Used when recovering from a phrase, in place of the detailed INVALID_MNEMONIC reason.
inline constexpr std::string_view INVALID_BIP39_PHRASE = "Invalid BIP39 mnemonic phrase";
// Indices are unsigned 32-bit: the index after the highest one must not wrap to 0 and overwrite pair 0.
inline constexpr std::string_view NO_INDEX_AFTER_HIGHEST = "No keypair index left after {}";

}  // namespace velmo::keyring::messages
