#pragma once
// Compact-u16 (`short_vec`): the length prefix of every sequence in a message or transaction.
// 7 bits a byte, least significant group first, the high bit set on every byte but the last.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "core/crypto/bytes.hpp"

namespace velmo::ledger {

/// The longest sequence a compact-u16 prefix can count.
inline constexpr std::size_t COMPACT_U16_MAX_LEN = 65535;

/// The serializer's error: a sequence too long for its compact-u16 prefix ("length larger than u16").
class SerializeError : public std::runtime_error {
public:
    static SerializeError length_larger_than_u16() { return SerializeError("length larger than u16"); }

private:
    explicit SerializeError(const std::string& text) : std::runtime_error(text) {}
};

/// The number of bytes of the compact-u16 form of `value`: 1 below 128, 2 below 16384, else 3.
constexpr std::size_t compact_u16_len(std::uint16_t value) noexcept {
    return value < 0x80 ? 1 : value < 0x4000 ? 2 : 3;
}

/// The length of a sequence as a compact-u16 count; throws SerializeError when it exceeds 65535.
std::uint16_t checked_compact_u16_len(std::size_t length);

/// Appends the compact-u16 form of `value` to `out`, always in its shortest form.
void encode_compact_u16(std::uint16_t value, crypto::Bytes& out);

}  // namespace velmo::ledger
