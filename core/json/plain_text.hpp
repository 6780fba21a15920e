#pragma once
// The bytes that stand in a JSON string as they are, which the reader and the writer both skip over in runs: the
// run of such bytes is found sixteen or eight at a time, as most strings of a reply or a request (keys, base58 and
// base64 texts) are nothing else.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velmo::json {

/// Printable ASCII and the delete character, but the quote and the backslash.
inline constexpr std::array<bool, 256> PLAIN_STRING_BYTES = [] {
    std::array<bool, 256> plain{};
    for (std::size_t byte = 0x20; byte < 0x80; ++byte) plain[byte] = byte != '"' && byte != '\\';
    return plain;
}();

/// The end of the run of PLAIN_STRING_BYTES that starts at `begin`, at most `end`.
[[nodiscard]] inline const char* plain_run_end(const char* begin, const char* end) noexcept {
    constexpr std::uint64_t ONES = 0x0101010101010101;
    constexpr std::uint64_t HIGHS = 0x8080808080808080;
    const char* p = begin;
#if defined(__SSE2__)
    // Sixteen bytes a step, and the first byte that ends the run found exactly: a short key ends in one step.
    constexpr std::ptrdiff_t VECTOR_BYTES = sizeof(__m128i);
    const __m128i quotes = _mm_set1_epi8('"');
    const __m128i backslashes = _mm_set1_epi8('\\');
    const __m128i spaces = _mm_set1_epi8(0x20);
    for (; end - p >= VECTOR_BYTES; p += VECTOR_BYTES) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The comparison is signed: bytes from 0x80 up are negative, so "below 0x20" takes them too.
        const __m128i escaped = _mm_or_si128(_mm_cmpeq_epi8(bytes, quotes), _mm_cmpeq_epi8(bytes, backslashes));
        const __m128i run_ends = _mm_or_si128(escaped, _mm_cmplt_epi8(bytes, spaces));
        const auto found = static_cast<unsigned>(_mm_movemask_epi8(run_ends));
        if (found != 0) return p + std::countr_zero(found);
    }
#endif
    for (; end - p >= static_cast<std::ptrdiff_t>(sizeof(std::uint64_t)); p += sizeof(std::uint64_t)) {
        std::uint64_t word = 0;
        std::memcpy(&word, p, sizeof word);
        // Whether any byte is below 0x20, a quote, a backslash or not ASCII (each test of the bit trick is exact for
        // "any byte"; the byte loop below then finds which).
        const std::uint64_t quote = word ^ (ONES * '"');
        const std::uint64_t backslash = word ^ (ONES * '\\');
        const std::uint64_t special = ((word - ONES * 0x20) & ~word) | ((quote - ONES) & ~quote) |
                                      ((backslash - ONES) & ~backslash) | word;
        if ((special & HIGHS) != 0) break;
    }
    while (p != end && PLAIN_STRING_BYTES[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

}  // namespace velmo::json
