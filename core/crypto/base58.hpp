#pragma once
// Base58 with the Bitcoin alphabet: the text form of keys, signatures and hashes.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/crypto/bytes.hpp"

namespace velmo::crypto {

inline constexpr std::string_view BASE58_ALPHABET = "123456789ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz";

/// The bytes read as one big-endian number written in base 58, most significant digit first, with one "1" in
/// front for every leading zero byte. The empty input gives the empty text.
std::string base58_encode(ByteView bytes);

/// Room enough for base58_encode_to to write the text of `size` bytes in (log(256) / log(58) < 1.38, with room for
/// the digits the encoder works with before it drops leading zeros).
constexpr std::size_t base58_room(std::size_t size) noexcept { return size * 138 / 100 + 10; }

/// Writes the text of base58_encode(bytes) to the front of `out`, which holds at least base58_room(bytes.size())
/// characters, and returns its length. Allocates nothing for up to 64 bytes (keys and signatures).
std::size_t base58_encode_to(ByteView bytes, std::span<char> out);

/// Decodes `text` into the front of `out` and returns the number of bytes written (leading "1" characters give
/// leading zero bytes and count). Returns nullopt when a character is outside the alphabet or when the value
/// needs more than out.size() bytes; `out` then holds unspecified bytes. Callers that need an exact size compare
/// the returned length themselves, which keeps "not base58" apart from "wrong size".
[[nodiscard]] std::optional<std::size_t> base58_decode_into(std::string_view text, std::span<Byte> out);

}  // namespace velmo::crypto
