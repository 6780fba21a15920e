#pragma once
// The module's own fixed texts: names, documentation, the messages of its argument checks and the codes they
// carry, and the messages of its error boundary.
#include <cstdint>

namespace velmo::extension::messages {

inline constexpr const char* MODULE_NAME = "_velmo_py_cdk";
inline constexpr const char* MODULE_DOC = "The Velmo Python CDK module";
inline constexpr const char* EXCEPTION_QUALIFIED_NAME = "velmo_py_cdk.VelmoException";
inline constexpr const char* EXCEPTION_ATTRIBUTE = "VelmoException";
inline constexpr const char* EXCEPTION_TYPE_FAILED = "Failed to initialize new exception type.";
inline constexpr const char* EXCEPTION_CALL_FAILED = "Failed to create a VelmoException instance.";
inline constexpr const char* UNKNOWN_CATEGORY = "Unknown";
inline constexpr const char* NOT_A_MODULE = "the execution slot was given an object that is not a module";
inline constexpr const char* JSON_TOO_DEEP = "JSON nesting is deeper than 128 levels";
inline constexpr const char* UNEXPECTED_EXCEPTION = "unexpected C++ exception: ";

// Codes of the argument checks raised with new_err_with_code.
inline constexpr std::uint32_t CODE_SEED_LENGTH = 1001;
inline constexpr std::uint32_t CODE_VALUE_LENGTH = 1002;     // a key, hash, signature or key pair of the wrong size
inline constexpr std::uint32_t CODE_UNPARSABLE_TEXT = 1003;  // base58 text; an unreadable key-pair file
inline constexpr std::uint32_t CODE_MALFORMED_FILE = 1004;   // a key-pair file that is not an array of bytes
inline constexpr std::uint32_t CODE_SIGNATURE_LENGTH = 2000;
inline constexpr std::uint32_t CODE_INDEX_NOT_FOUND = 2001;

// Value classes. Texts with "{}" are filled in order by json::fill.
inline constexpr const char* PUBKEY_LENGTH = "Invalid public key length: must be 32 bytes, got {}";
inline constexpr const char* HASH_LENGTH = "Invalid hash length: must be 32 bytes, got {}";
inline constexpr const char* SIGNATURE_LENGTH = "Invalid signature length: must be 64 bytes, got {}";
inline constexpr const char* PUBKEY_EMPTY_TEXT = "Empty string cannot be parsed as PublicKey";
inline constexpr const char* PUBKEY_ZERO_AFTER_DECODING = "Invalid public key length after decoding";

// Free functions.
inline constexpr const char* SEED_LENGTH = "Invalid seed length: must be 32 bytes, got {}";
inline constexpr const char* KEYPAIR_LENGTH = "Invalid keypair length: must be 64 bytes, got {}";
inline constexpr const char* KEYPAIR_FILE_UNREADABLE = "Failed to read keypair file '{}': {}";
inline constexpr const char* KEYPAIR_FILE_UNPARSABLE = "Failed to parse keypair file '{}': {}";
inline constexpr const char* KEYPAIR_FILE_LENGTH = "Invalid keypair length in file '{}': must be 64 bytes, got {}";

// Keyring objects.
inline constexpr const char* KEYRING_KEYPAIR_LENGTH = "Keypair must be 64 bytes, got {}";
inline constexpr const char* KEYRING_SIGNATURE_LENGTH = "Invalid signature length: expected 64 bytes, got {}";
inline constexpr const char* ACCOUNT_INDEX_NOT_FOUND = "Account index {} not found";

// Configuration.
inline constexpr const char* LOCALNET = "localnet";
inline constexpr const char* DEFAULT_BALANCE_UNIT = "VMO";
/// The fixed URL of PyConfig.from_dict when the dict names none: the local node's endpoint.
inline constexpr const char* LOCAL_NODE_URL = "http://127.0.0.1:4104";

}  // namespace velmo::extension::messages
