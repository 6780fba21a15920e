#include "core/crypto/base64.hpp"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace velmo::crypto {
namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char PADDING = '=';
constexpr std::size_t GROUP_BYTES = 3;
constexpr std::size_t GROUP_CHARACTERS = 4;

// The two characters of every 12 bits: a group of three bytes is two lookups, not four.
constexpr auto DIGIT_PAIRS = [] {
    std::array<std::array<char, 2>, 1 << 12> pairs{};
    for (std::size_t bits = 0; bits < pairs.size(); ++bits) pairs[bits] = {ALPHABET[bits >> 6], ALPHABET[bits & 0x3F]};
    return pairs;
}();

// Writes the four characters of the 24 bits at the top of `bits`.
void write_group(std::uint64_t bits, char* out) {
    std::memcpy(out, DIGIT_PAIRS[(bits >> 52) & 0xFFF].data(), 2);
    std::memcpy(out + 2, DIGIT_PAIRS[(bits >> 40) & 0xFFF].data(), 2);
}

char digit(std::uint32_t group, int shift) { return ALPHABET[(group >> shift) & 0x3F]; }

}  // namespace

std::string base64_encode(ByteView bytes) {
    // Sized once: ceil(n / 3) groups of four, no overflow for any n that fits in memory.
    std::string text((bytes.size() / GROUP_BYTES + (bytes.size() % GROUP_BYTES != 0)) * GROUP_CHARACTERS, PADDING);
    char* out = text.data();
    const Byte* in = bytes.data();
    const Byte* const whole_groups_end = in + bytes.size() / GROUP_BYTES * GROUP_BYTES;
    // Two groups from each eight-byte load, while eight bytes are there to read.
    for (; whole_groups_end - in >= 8; in += 2 * GROUP_BYTES, out += 2 * GROUP_CHARACTERS) {
        std::uint64_t word = 0;
        std::memcpy(&word, in, sizeof word);
        if constexpr (std::endian::native == std::endian::little) word = __builtin_bswap64(word);
        write_group(word, out);
        write_group(word << 24, out + GROUP_CHARACTERS);
    }
    for (; in != whole_groups_end; in += GROUP_BYTES, out += GROUP_CHARACTERS) {
        write_group(std::uint64_t{in[0]} << 56 | std::uint64_t{in[1]} << 48 | std::uint64_t{in[2]} << 40, out);
    }
    const std::size_t rest = bytes.size() % GROUP_BYTES;
    if (rest > 0) {
        const std::uint32_t group = std::uint32_t{in[0]} << 16 | (rest == 2 ? std::uint32_t{in[1]} << 8 : 0);
        out[0] = digit(group, 18);
        out[1] = digit(group, 12);
        if (rest == 2) out[2] = digit(group, 6);
    }
    return text;
}

}  // namespace velmo::crypto
