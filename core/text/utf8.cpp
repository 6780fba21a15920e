/*
 * UTF-8 scanning built on ICU's U8_NEXT, which advances past one sequence and yields a negative
 * code point when the bytes there are ill-formed. next_ill_formed is the core: is_utf8 asks it
 * whether any bad span exists, and utf8_lossy walks it from one bad span to the next.
 */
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

bool is_utf8(std::string_view bytes) noexcept { return !next_ill_formed(bytes, 0); }

std::size_t utf8_sequence_length(std::string_view bytes, std::size_t index) noexcept {
    const auto start = static_cast<std::ptrdiff_t>(index);
    std::ptrdiff_t next = start;
    UChar32 c = 0;
    U8_NEXT(units_of(bytes), next, static_cast<std::ptrdiff_t>(bytes.size()), c);
    // U8_NEXT has moved next past the sequence, so the distance from start is its length.
    return c < 0 ? 0 : static_cast<std::size_t>(next - start);
}

std::optional<IllFormedSequence> next_ill_formed(std::string_view bytes, std::size_t from) noexcept {
    const std::uint8_t* units = units_of(bytes);
    const auto length = static_cast<std::ptrdiff_t>(bytes.size());
    std::ptrdiff_t i = static_cast<std::ptrdiff_t>(from);
    while (i < length) {
        const std::ptrdiff_t start = i;
        UChar32 c = 0;
        U8_NEXT(units, i, length, c);
        // On failure U8_NEXT stops after the maximal invalid subpart, so [start, i) is exactly
        // that span.
        if (c < 0) return IllFormedSequence{static_cast<std::size_t>(start), static_cast<std::size_t>(i)};
    }
    return std::nullopt;
}

std::string utf8_lossy(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    std::size_t done = 0;
    // For "a\xFFb" the bad span is [1, 2). "a" is copied, then U+FFFD, and done = 2 leaves "b" for
    // the final append.
    for (auto bad = next_ill_formed(bytes, 0); bad; bad = next_ill_formed(bytes, bad->end)) {
        text.append(bytes.substr(done, bad->begin - done));
        text += REPLACEMENT_CHARACTER;
        done = bad->end;
    }
    text.append(bytes.substr(done));
    return text;
}

}  // namespace velmo::text
