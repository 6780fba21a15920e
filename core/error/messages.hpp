#pragma once
// The fixed texts of the kit's error model: the display lead-ins of the 16 variants and the category names.
#include <array>
#include <string_view>

#include "core/error/velmo_error.hpp"

namespace velmo::error::messages {

/// Display lead-in of each variant, in variant order; the detail follows it. `TransactionTimeout` has no
/// detail and its text is the sentence alone.
inline constexpr std::array<std::string_view, ERROR_KIND_COUNT> LEAD_INS = {
    "I/O error: ",
    "RPC error: ",
    "Pubkey error: ",
    "Invalid blockhash format: ",
    "Keyring error: ",
    "Wallet error: ",
    "Config error: ",
    "Transaction error: ",
    "Network error: ",
    "Password error: ",
    "Encryption error: ",
    "JSON error: ",
    "BIP32 error: ",
    "Invalid input: ",
    "Serialization error: ",
    "Transaction confirmation timeout",
};

inline constexpr std::array<std::string_view, ERROR_KIND_COUNT> KIND_NAMES = {
    "Io",       "Rpc",        "ParsePubkey", "InvalidBlockhashFormat", "Keyring", "Wallet",
    "Config",   "Transaction", "Network",    "Password",               "Encryption", "Json",
    "Bip32",    "InvalidInput", "SerializationError", "TransactionTimeout",
};

inline constexpr std::array<std::string_view, 9> CATEGORY_NAMES = {
    "InvalidInput", "Network", "Wallet", "Transaction", "Program", "Config", "Auth", "NotFound", "Internal",
};

}  // namespace velmo::error::messages
