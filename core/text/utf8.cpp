#include "core/text/utf8.hpp"

#include <cstddef>
#include <cstdint>

#include <unicode/utf8.h>

namespace velmo::text {

namespace {

constexpr std::string_view REPLACEMENT_CHARACTER = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

const std::uint8_t* units_of(std::string_view bytes) noexcept {
    return reinterpret_cast<const std::uint8_t*>(bytes.data());
}

}  // namespace

bool is_utf8(std::string_view bytes) noexcept {
    const std::uint8_t* units = units_of(bytes);
    const auto length = static_cast<std::ptrdiff_t>(bytes.size());
    std::ptrdiff_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        U8_NEXT(units, i, length, c);
        if (c < 0) return false;
    }
    return true;
}

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t index) noexcept {
    const auto start = static_cast<std::ptrdiff_t>(index);
    std::ptrdiff_t next = start;
    UChar32 c = 0;
    U8_NEXT(units_of(bytes), next, static_cast<std::ptrdiff_t>(bytes.size()), c);
    return c < 0 ? 0 : static_cast<std::size_t>(next - start);
}

std::string utf8_lossy(std::string_view bytes) {
    const std::uint8_t* units = units_of(bytes);
    const auto length = static_cast<std::ptrdiff_t>(bytes.size());
    std::string text;
    text.reserve(bytes.size());
    std::ptrdiff_t i = 0;
    while (i < length) {
        const std::ptrdiff_t start = i;
        UChar32 c = 0;
        U8_NEXT(units, i, length, c);
        if (c < 0) {
            text += REPLACEMENT_CHARACTER;
        } else {
            text.append(bytes.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
        }
    }
    return text;
}

}  // namespace velmo::text
