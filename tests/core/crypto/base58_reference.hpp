#pragma once
// The schoolbook base58 algorithm, one digit or byte at a time: slow but plainly right, the oracle for the limb
// code of the kit's codec (its unit tests and its fuzz target).
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/crypto/base58.hpp"

namespace velmo::crypto::test {

inline std::string reference_encode(ByteView bytes) {
    std::vector<unsigned> digits;  // least significant first
    for (const Byte byte : bytes) {
        unsigned carry = byte;
        for (unsigned& digit : digits) {
            carry += digit * 256;
            digit = carry % 58;
            carry /= 58;
        }
        for (; carry > 0; carry /= 58) digits.push_back(carry % 58);
    }
    std::string text;
    for (std::size_t i = 0; i < bytes.size() && bytes[i] == 0; ++i) text += '1';
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) text += BASE58_ALPHABET[*it];
    return text;
}

/// The decoded bytes, or nullopt for a character outside the alphabet or a value longer than `capacity` bytes.
inline std::optional<Bytes> reference_decode(std::string_view text, std::size_t capacity) {
    Bytes bytes;  // least significant first
    for (const char ch : text) {
        const std::size_t digit = BASE58_ALPHABET.find(ch);
        if (digit == std::string_view::npos) return std::nullopt;
        unsigned carry = static_cast<unsigned>(digit);
        for (Byte& byte : bytes) {
            carry += byte * 58U;
            byte = static_cast<Byte>(carry);
            carry >>= 8;
        }
        for (; carry > 0; carry >>= 8) bytes.push_back(static_cast<Byte>(carry));
    }
    for (std::size_t i = 0; i < text.size() && text[i] == '1'; ++i) bytes.push_back(0);
    if (bytes.size() > capacity) return std::nullopt;
    return Bytes(bytes.rbegin(), bytes.rend());
}

}  // namespace velmo::crypto::test
