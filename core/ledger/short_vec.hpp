#pragma once
// Compact-u16 (`short_vec`): the length prefix of every sequence in a message or transaction (Part 1.102).
// 7 bits a byte, least significant group first, the high bit set on every byte but the last.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/crypto/bytes.hpp"

namespace velmo::ledger {

inline constexpr std::size_t COMPACT_U16_MAX_BYTES = 3;
/// The longest sequence a compact-u16 prefix can count.
inline constexpr std::size_t COMPACT_U16_MAX_LEN = 65535;

/// The serializer's error: a sequence too long for its compact-u16 prefix ("length larger than u16").
class SerializeError : public std::runtime_error {
public:
    static SerializeError length_larger_than_u16() { return SerializeError("length larger than u16"); }

private:
    explicit SerializeError(const std::string& text) : std::runtime_error(text) {}
};

/// Why bytes are not a canonical compact-u16. Texts follow the chain's decoder.
class ShortVecDecodeError : public std::runtime_error {
public:
    enum class Kind : std::uint8_t {
        TooShort,            // the input ends while a continuation bit is set (or is empty)
        Alias,               // a zero byte after the first: the value has a shorter encoding
        ByteThreeContinues,  // the third byte has its continuation bit set
        Overflow,            // the third byte's bits push the value past 65535
    };
    static ShortVecDecodeError too_short(std::size_t len);
    static ShortVecDecodeError alias();
    static ShortVecDecodeError byte_three_continues();
    static ShortVecDecodeError overflow(std::uint32_t value);
    Kind kind() const noexcept { return m_kind; }

private:
    ShortVecDecodeError(Kind kind, const std::string& text) : std::runtime_error(text), m_kind(kind) {}
    Kind m_kind;
};

/// The number of bytes of the compact-u16 form of `value`: 1 below 128, 2 below 16384, else 3.
constexpr std::size_t compact_u16_len(std::uint16_t value) noexcept {
    return value < 0x80 ? 1 : value < 0x4000 ? 2 : 3;
}

/// The length of a sequence as a compact-u16 count; throws SerializeError when it exceeds 65535.
std::uint16_t checked_compact_u16_len(std::size_t length);

/// Appends the compact-u16 form of `value` to `out`.
void encode_compact_u16(std::uint16_t value, crypto::Bytes& out);

struct CompactU16 {
    std::uint16_t value;
    std::size_t bytes_read;
};

/// Reads one compact-u16 from the front of `input`. Only the canonical (shortest) form is accepted; throws
/// ShortVecDecodeError otherwise. Bytes after the value are not looked at.
CompactU16 decode_compact_u16(crypto::ByteView input);

}  // namespace velmo::ledger
