#pragma once
// Fixed-width integers as little-endian bytes, least significant byte first: the byte order of every integer
// the kit writes into wire formats, instruction data, payloads and hash inputs.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

/// Writes the low `width` bytes of `value` at `out`, least significant first; returns the position after them.
template <class OutputIterator>
OutputIterator store_little_endian(std::uint64_t value, std::size_t width, OutputIterator out) {
    for (std::size_t i = 0; i < width; ++i) *out++ = static_cast<Byte>(value >> (8 * i));
    return out;
}

/// Appends the low `width` bytes of `value` to `out`, least significant first.
inline void append_little_endian(Bytes& out, std::uint64_t value, std::size_t width) {
    store_little_endian(value, width, std::back_inserter(out));
}

/// The unsigned integer of the `width` bytes (at most 8) at `in`, least significant first.
inline std::uint64_t load_little_endian(const Byte* in, std::size_t width) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < width; ++i) value |= static_cast<std::uint64_t>(in[i]) << (8 * i);
    return value;
}

}  // namespace velmo::crypto
