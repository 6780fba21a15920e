#pragma once
// Double to u64 the way the kit's delays and amounts need it: truncated toward zero and saturating. A plain cast
// of a value outside u64 is undefined, and such values do occur (an infinite power, a huge rent minimum).
#include <cstdint>

namespace velmo::program {

/// `value` truncated toward zero; 2^64 and above give the largest u64, NaN and negatives 0.
[[nodiscard]] constexpr std::uint64_t saturating_u64(double value) noexcept {
    constexpr double TWO_TO_THE_64 = 18446744073709551616.0;
    if (!(value > 0.0)) return 0;
    if (value >= TWO_TO_THE_64) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

}  // namespace velmo::program
