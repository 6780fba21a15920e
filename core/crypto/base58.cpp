#include "core/crypto/base58.hpp"

#include <array>
#include <cstdint>
#include <utility>

namespace velmo::crypto {
namespace {

constexpr std::int8_t NOT_BASE58 = -1;

constexpr std::array<std::int8_t, 256> make_digit_table() {
    std::array<std::int8_t, 256> table{};
    table.fill(NOT_BASE58);
    for (std::size_t i = 0; i < BASE58_ALPHABET.size(); ++i) {
        table[static_cast<unsigned char>(BASE58_ALPHABET[i])] = static_cast<std::int8_t>(i);
    }
    return table;
}
constexpr auto DIGIT_VALUE = make_digit_table();

// Decodes into `out`, least significant byte first, and returns the length; nullopt as base58_decode_into.
// Leading "1" characters are zero digits of the number and add leading zero bytes afterwards.
std::optional<std::size_t> decode_reversed(std::string_view text, std::span<Byte> out) {
    std::size_t len = 0;
    for (const char ch : text) {
        const std::int8_t digit = DIGIT_VALUE[static_cast<unsigned char>(ch)];
        if (digit == NOT_BASE58) return std::nullopt;
        unsigned carry = static_cast<unsigned>(digit);
        for (std::size_t i = 0; i < len; ++i) {
            carry += static_cast<unsigned>(out[i]) * 58U;
            out[i] = static_cast<Byte>(carry & 0xFFU);
            carry >>= 8;
        }
        while (carry > 0) {
            if (len == out.size()) return std::nullopt;
            out[len++] = static_cast<Byte>(carry & 0xFFU);
            carry >>= 8;
        }
    }
    for (const char ch : text) {
        if (ch != BASE58_ALPHABET[0]) break;
        if (len == out.size()) return std::nullopt;
        out[len++] = 0;
    }
    return len;
}

}  // namespace

std::string base58_encode(ByteView bytes) {
    std::size_t zeros = 0;
    while (zeros < bytes.size() && bytes[zeros] == 0) ++zeros;
    // log(256) / log(58) < 1.37, so this many digits always suffice for the number part.
    std::string digits((bytes.size() - zeros) * 138 / 100 + 1, '\0');
    std::size_t len = 0;  // digits in use, least significant first
    for (std::size_t i = zeros; i < bytes.size(); ++i) {
        unsigned carry = bytes[i];
        for (std::size_t j = 0; j < len; ++j) {
            carry += static_cast<unsigned>(static_cast<unsigned char>(digits[j])) << 8;
            digits[j] = static_cast<char>(carry % 58U);
            carry /= 58U;
        }
        while (carry > 0) {
            digits[len++] = static_cast<char>(carry % 58U);
            carry /= 58U;
        }
    }
    std::string text(zeros + len, BASE58_ALPHABET[0]);
    for (std::size_t j = 0; j < len; ++j) {
        text[zeros + j] = BASE58_ALPHABET[static_cast<unsigned char>(digits[len - 1 - j])];
    }
    return text;
}

std::optional<std::size_t> base58_decode_into(std::string_view text, std::span<Byte> out) {
    const auto len = decode_reversed(text, out);
    if (len) {
        for (std::size_t i = 0, j = *len; i + 1 < j; ++i, --j) std::swap(out[i], out[j - 1]);
    }
    return len;
}

}  // namespace velmo::crypto
