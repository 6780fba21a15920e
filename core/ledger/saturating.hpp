#pragma once
// Double to u64 where the kit saturates rather than fails: the deployment's funding and delays (truncated) and
// amounts given in VMO (rounded to the nearest kelvin). A plain cast of a value outside u64 is undefined, and such
// values do occur (an infinite power, a huge rent minimum, any float a caller passes).
#include <cstdint>
#include <limits>

namespace velmo::ledger {

enum class Rounding {
    TowardZero,
    Nearest,  // halves away from zero
};

/// `value` rounded to a whole number as `rounding` says; NaN and whatever rounds below 0 give 0, whatever rounds
/// to 2^64 or above gives the largest u64.
[[nodiscard]] constexpr std::uint64_t saturating_u64(double value, Rounding rounding) noexcept {
    constexpr double TWO_TO_THE_64 = 18446744073709551616.0;
    if (!(value > 0.0)) return 0;
    if (value >= TWO_TO_THE_64) return std::numeric_limits<std::uint64_t>::max();
    const std::uint64_t whole = static_cast<std::uint64_t>(value);
    // Exact: a double below 2^64 minus its integer part loses no bits. From 2^53 on it is 0, so whole + 1 stays
    // below 2^64.
    const double fraction = value - static_cast<double>(whole);
    return rounding == Rounding::Nearest && fraction >= 0.5 ? whole + 1 : whole;
}

}  // namespace velmo::ledger
