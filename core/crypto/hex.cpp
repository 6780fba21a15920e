#include "core/crypto/hex.hpp"

#include <array>
#include <cstdio>

#include "core/text/hex_digit.hpp"

namespace velmo::crypto {
namespace {

// A byte shown as the character of the same code point, quoted and escaped the way the codec's own texts show a
// character: the named escapes, "\u{..}" for control characters, the no-break space and the soft hyphen, and the
// character itself (UTF-8 encoded) otherwise.
std::string quoted_character(unsigned char ch) {
    std::string out = "'";
    switch (ch) {
        case '\0': out += "\\0"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\'': out += "\\'"; break;
        case '\\': out += "\\\\"; break;
        default:
            if (ch < 0x20 || (ch >= 0x7F && ch <= 0xA0) || ch == 0xAD) {
                std::array<char, 16> buffer{};
                std::snprintf(buffer.data(), buffer.size(), "\\u{%x}", static_cast<unsigned>(ch));
                out += buffer.data();
            } else if (ch < 0x80) {
                out += static_cast<char>(ch);
            } else {
                out += static_cast<char>(0xC0 | (ch >> 6));
                out += static_cast<char>(0x80 | (ch & 0x3F));
            }
    }
    out += '\'';
    return out;
}

}  // namespace

HexDecodeError HexDecodeError::odd_length() { return {Kind::OddLength, "Odd number of digits"}; }

HexDecodeError HexDecodeError::invalid_character(unsigned char ch, std::size_t position) {
    return {Kind::InvalidCharacter, "Invalid character " + quoted_character(ch) + " at position " + std::to_string(position)};
}

std::string hex_encode(ByteView bytes) {
    std::string text(bytes.size() * 2, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        text[2 * i] = text::LOWER_HEX_DIGITS[bytes[i] >> 4];
        text[2 * i + 1] = text::LOWER_HEX_DIGITS[bytes[i] & 0x0F];
    }
    return text;
}

Bytes hex_decode(std::string_view text) {
    if (text.size() % 2 != 0) throw HexDecodeError::odd_length();
    Bytes bytes(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto ch = static_cast<unsigned char>(text[i]);
        const int value = text::hex_digit_value(static_cast<char>(ch));
        if (value < 0) throw HexDecodeError::invalid_character(ch, i);
        bytes[i / 2] = static_cast<Byte>(i % 2 == 0 ? value << 4 : bytes[i / 2] | value);
    }
    return bytes;
}

}  // namespace velmo::crypto
