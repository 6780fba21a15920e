#pragma once
// The fixed texts of secret encryption.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmo::secret::messages {

inline std::string threshold_key_not_hex(std::string_view decoder_text) {
    return "Threshold public key is not valid hex: " + std::string(decoder_text);
}

inline std::string threshold_key_wrong_length(std::size_t decoded_length) {
    return "Threshold public key must be 32 bytes, got " + std::to_string(decoded_length);
}

inline constexpr std::string_view SECRET_EMPTY = "Secret cannot be empty";

inline std::string secret_too_long(std::size_t max_length, std::size_t length) {
    return "Secret exceeds maximum length of " + std::to_string(max_length) + " bytes (got " +
           std::to_string(length) + " bytes)";
}

inline constexpr std::string_view INVALID_THRESHOLD_KEY = "Invalid threshold public key";
inline constexpr std::string_view KEY_DERIVATION_FAILED = "Failed to derive DKG session key";
inline constexpr std::string_view ENCRYPTION_FAILED = "Threshold encryption failed";

/// Broken invariant: r is never zero after the retry and PK is a valid non-identity element of a prime-order
/// group, so r × PK cannot be the identity.
inline constexpr std::string_view SHARED_SECRET_IS_IDENTITY = "threshold key exchange gave the identity point";

}  // namespace velmo::secret::messages
