/*
 * Checks sequence lengths against the compact-u16 limit and writes the prefix bytes.
 */
#include "core/ledger/short_vec.hpp"

namespace velmo::ledger {

std::uint16_t checked_compact_u16_len(std::size_t length) {
    if (length > COMPACT_U16_MAX_LEN) throw SerializeError::length_larger_than_u16();
    return static_cast<std::uint16_t>(length);
}

// Example: for 300, the loop first emits 0xAC, which is the low seven bits 0x2C plus the
// continuation bit. Then 300 >> 7 = 2 stops the loop, so the output is AC 02.
void encode_compact_u16(std::uint16_t value, crypto::Bytes& out) {
    unsigned rest = value;
    while (rest >= 0x80) {
        out.push_back(static_cast<crypto::Byte>((rest & 0x7F) | 0x80));
        rest >>= 7;
    }
    out.push_back(static_cast<crypto::Byte>(rest));
}

}  // namespace velmo::ledger
