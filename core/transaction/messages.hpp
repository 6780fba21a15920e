#pragma once
// The fixed texts of the kit's transaction builder.
#include <string>
#include <string_view>

namespace velmo::transaction::messages {

inline constexpr std::string_view ARRAY_TOO_LARGE = "Array too large (max 32767 items)";
inline constexpr std::string_view INVALID_SIGNATURE_LENGTH = "Invalid signature length";
/// Refused rather than written as truncated one-byte header counts and indexes.
inline constexpr std::string_view ACCOUNT_KEYS_TOO_LARGE =
    "Account key list too large (max 255 signer keys and 256 keys in all)";

inline std::string account_not_found(std::string_view key) { return "Account not found: " + std::string(key); }

inline std::string program_id_not_found(std::string_view key) {
    return "Program ID not found in accounts: " + std::string(key);
}

}  // namespace velmo::transaction::messages
