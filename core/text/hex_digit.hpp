#pragma once
// Hexadecimal digits both ways: the value of one digit of either case (hex texts, JSON's \u escapes and URLs'
// percent escapes), and the lower-case digits that the kit writes.
#include <string_view>

namespace velmo::text {

/// The digit of each value 0 to 15, lower case.
inline constexpr std::string_view LOWER_HEX_DIGITS = "0123456789abcdef";

/// 0 to 15 for '0'-'9', 'a'-'f' and 'A'-'F'; -1 for any other character.
[[nodiscard]] constexpr int hex_digit_value(char c) noexcept {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace velmo::text
