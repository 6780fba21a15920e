#include "core/ledger/short_vec.hpp"

namespace velmo::ledger {

ShortVecDecodeError ShortVecDecodeError::too_short(std::size_t len) {
    return {Kind::TooShort, "invalid length " + std::to_string(len) + ", expected more bytes"};
}
ShortVecDecodeError ShortVecDecodeError::alias() {
    return {Kind::Alias, "invalid value: alias encoding, expected strict form encoding"};
}
ShortVecDecodeError ShortVecDecodeError::byte_three_continues() {
    return {Kind::ByteThreeContinues,
            "invalid value: continue signal on byte-three, expected a terminal signal on or before byte-three"};
}
ShortVecDecodeError ShortVecDecodeError::overflow(std::uint32_t value) {
    return {Kind::Overflow, "invalid value: integer `" + std::to_string(value) + "`, expected a value in the range [0, 65535]"};
}

std::uint16_t checked_compact_u16_len(std::size_t length) {
    if (length > COMPACT_U16_MAX_LEN) throw SerializeError::length_larger_than_u16();
    return static_cast<std::uint16_t>(length);
}

void encode_compact_u16(std::uint16_t value, crypto::Bytes& out) {
    unsigned rest = value;
    while (rest >= 0x80) {
        out.push_back(static_cast<crypto::Byte>((rest & 0x7F) | 0x80));
        rest >>= 7;
    }
    out.push_back(static_cast<crypto::Byte>(rest));
}

CompactU16 decode_compact_u16(crypto::ByteView input) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < COMPACT_U16_MAX_BYTES; ++i) {
        if (i == input.size()) throw ShortVecDecodeError::too_short(i);
        const crypto::Byte byte = input[i];
        if (byte == 0 && i != 0) throw ShortVecDecodeError::alias();
        const bool done = (byte & 0x80) == 0;
        if (i == COMPACT_U16_MAX_BYTES - 1 && !done) throw ShortVecDecodeError::byte_three_continues();
        value |= static_cast<std::uint32_t>(byte & 0x7F) << (7 * i);
        if (value > COMPACT_U16_MAX_LEN) throw ShortVecDecodeError::overflow(value);
        if (done) return {static_cast<std::uint16_t>(value), i + 1};
    }
    // Unreachable: the third byte either ends the value or throws above.
    throw ShortVecDecodeError::byte_three_continues();
}

}  // namespace velmo::ledger
