#pragma once
// The module's own fixed texts: names, documentation, the messages of its argument checks, and the messages of
// its error boundary.
namespace velmo::extension::messages {

inline constexpr const char* MODULE_NAME = "_velmo_py_cdk";
inline constexpr const char* MODULE_DOC = "The Velmo Python CDK module";
inline constexpr const char* EXCEPTION_QUALIFIED_NAME = "velmo_py_cdk.VelmoException";
inline constexpr const char* EXCEPTION_ATTRIBUTE = "VelmoException";
inline constexpr const char* EXCEPTION_TYPE_FAILED = "Failed to initialize new exception type.";
inline constexpr const char* EXCEPTION_CALL_FAILED = "Failed to create a VelmoException instance.";
inline constexpr const char* UNKNOWN_CATEGORY = "Unknown";
inline constexpr const char* NOT_A_MODULE = "the execution slot was given an object that is not a module";
inline constexpr const char* JSON_TOO_DEEP = "JSON nesting is deeper than {} levels";
inline constexpr const char* EXPECTED_DICT_FROM_RECORD = "Expected a dict from the record's serialization";
inline constexpr const char* UNEXPECTED_EXCEPTION = "unexpected C++ exception: ";

// Value classes. Texts with "{}" are filled in order by text::fill; the codes of the argument checks are
// core/error/error_codes.hpp's.
inline constexpr const char* PUBKEY_LENGTH = "Invalid public key length: must be 32 bytes, got {}";
inline constexpr const char* HASH_LENGTH = "Invalid hash length: must be 32 bytes, got {}";
inline constexpr const char* SIGNATURE_LENGTH = "Invalid signature length: must be 64 bytes, got {}";
inline constexpr const char* PUBKEY_EMPTY_TEXT = "Empty string cannot be parsed as PublicKey";

// Free functions.
inline constexpr const char* SEED_LENGTH = "Invalid seed length: must be 32 bytes, got {}";
inline constexpr const char* KEYPAIR_LENGTH = "Invalid keypair length: must be 64 bytes, got {}";

// Keyring objects.
inline constexpr const char* KEYRING_KEYPAIR_LENGTH = "Keypair must be 64 bytes, got {}";
inline constexpr const char* KEYRING_SIGNATURE_LENGTH = "Invalid signature length: expected 64 bytes, got {}";
inline constexpr const char* ACCOUNT_INDEX_NOT_FOUND = "Account index {} not found";

// The RPC client.
inline constexpr const char* INVALID_SIGNATURE_FORMAT = "Invalid signature format: {}";
inline constexpr const char* INVALID_JSON = "Invalid JSON: {}";
// How get_secret_sharing_pubkey renders its error: the exception type's name, then the mapped text.
inline constexpr const char* NAMED_EXCEPTION_HEAD = "{}: ";

// The program classes.
inline constexpr const char* PROGRAM_PATH_EMPTY = "Program path cannot be empty";
inline constexpr const char* PROGRAM_KEYPAIR_LENGTH = "Program keypair must be 64 bytes";
inline constexpr const char* PROGRAM_KEYPAIR_MISMATCH =
    "keypair bytes do not specify same pubkey as derived from their secret key";
inline constexpr const char* DEPLOYMENT_CONSUMED_SETTINGS =
    "ProgramDeployment for '{}' has already been consumed. Create a new deployment to continue.";
inline constexpr const char* DEPLOYMENT_CONSUMED_DEPLOY =
    "ProgramDeployment for '{}' has already been consumed. The deployment can only be used once.";
inline constexpr const char* INVOCATION_CONSUMED = "Invocation has been consumed";

// Configuration.
inline constexpr const char* LOCALNET = "localnet";
inline constexpr const char* DEFAULT_BALANCE_UNIT = "VMO";

}  // namespace velmo::extension::messages
