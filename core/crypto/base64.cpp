#include "core/crypto/base64.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace velmo::crypto {
namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char PADDING = '=';
constexpr std::size_t GROUP_BYTES = 3;
constexpr std::size_t GROUP_CHARACTERS = 4;

char digit(std::uint32_t group, int shift) { return ALPHABET[(group >> shift) & 0x3F]; }

}  // namespace

std::string base64_encode(ByteView bytes) {
    // Sized once: ceil(n / 3) groups of four, no overflow for any n that fits in memory.
    std::string text((bytes.size() / GROUP_BYTES + (bytes.size() % GROUP_BYTES != 0)) * GROUP_CHARACTERS, PADDING);
    std::size_t out = 0;
    std::size_t i = 0;
    for (; i + GROUP_BYTES <= bytes.size(); i += GROUP_BYTES) {
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2];
        text[out++] = digit(group, 18);
        text[out++] = digit(group, 12);
        text[out++] = digit(group, 6);
        text[out++] = digit(group, 0);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        const std::uint32_t group = std::uint32_t{bytes[i]} << 16 | (rest == 2 ? std::uint32_t{bytes[i + 1]} << 8 : 0);
        text[out++] = digit(group, 18);
        text[out++] = digit(group, 12);
        if (rest == 2) text[out] = digit(group, 6);
    }
    return text;
}

}  // namespace velmo::crypto
