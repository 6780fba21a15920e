#pragma once
// Hexadecimal text: lower-case on output, digits of either case on input.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

/// Why a text is not hexadecimal. what() is the codec's own text, which the threshold-key message embeds:
/// "Odd number of digits", or "Invalid character {} at position {}" with the character in single quotes (control
/// and other unprintable characters escaped as "\n", "\u{7f}" and the like) and its zero-based byte position.
class HexDecodeError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t { OddLength, InvalidCharacter };
    static HexDecodeError odd_length();
    static HexDecodeError invalid_character(unsigned char ch, std::size_t position);
    Kind kind() const noexcept { return m_kind; }

private:
    HexDecodeError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind m_kind;
};

std::string hex_encode(ByteView bytes);

/// Decodes pairs of hex digits. Throws HexDecodeError: an odd length is reported first, then the first
/// character outside 0-9, a-f, A-F.
Bytes hex_decode(std::string_view text);

}  // namespace velmo::crypto
