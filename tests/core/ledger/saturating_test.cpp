// Double to u64 with saturation: both roundings at their edges, and every VMO amount with three decimals up to
// 100 VMO turned into its exact kelvin count (the decimal value times 10^6 is the oracle, not the double product).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/ledger/kelvin.hpp"
#include "core/ledger/saturating.hpp"

namespace velmo::ledger {
namespace {

constexpr std::uint64_t U64_MAX = std::numeric_limits<std::uint64_t>::max();
constexpr double TWO_TO_THE_64 = 18446744073709551616.0;

TEST(SaturatingU64, RoundsAndSaturatesAtTheEdges) {
    struct Case {
        const char* name;
        double value;
        std::uint64_t truncated;
        std::uint64_t nearest;
    };
    const Case cases[] = {
        {"nan", std::nan(""), 0, 0},
        {"minus-infinity", -INFINITY, 0, 0},
        {"minus-one", -1.0, 0, 0},
        {"minus-half", -0.5, 0, 0},  // away from zero is -1, which saturates to 0
        {"minus-zero", -0.0, 0, 0},
        {"zero", 0.0, 0, 0},
        {"just-below-half", 0.49999999999999994, 0, 0},
        {"half", 0.5, 0, 1},
        {"one-and-a-half", 1.5, 1, 2},
        {"two-and-a-half", 2.5, 2, 3},  // away from zero, not to even
        {"just-below-two-and-a-half", 2.4999999999999996, 2, 2},
        {"just-below-a-whole", 1000999999.9999999, 1000999999, 1001000000},
        {"whole", 42.0, 42, 42},
        {"beyond-2^53", 9007199254740994.0, 9007199254740994, 9007199254740994},
        {"largest-below-2^64", 18446744073709549568.0, 18446744073709549568u, 18446744073709549568u},
        {"2^64", TWO_TO_THE_64, U64_MAX, U64_MAX},
        {"infinity", INFINITY, U64_MAX, U64_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(saturating_u64(c.value, Rounding::TowardZero), c.truncated);
        EXPECT_EQ(saturating_u64(c.value, Rounding::Nearest), c.nearest);
    }
}

TEST(SaturatingU64, EveryThousandthOfAVmoUpTo100ComesOutAsItsExactKelvins) {
    constexpr std::uint64_t KELVIN_PER_THOUSANDTH = KELVIN_PER_VMO / 1000;
    for (std::uint64_t thousandths = 1; thousandths < 100'000; ++thousandths) {
        const double vmo = static_cast<double>(thousandths) / 1000.0;
        ASSERT_EQ(saturating_u64(vmo * KELVIN_PER_VMO_FLOAT, Rounding::Nearest), thousandths * KELVIN_PER_THOUSANDTH)
            << vmo << " VMO";
    }
}

}  // namespace
}  // namespace velmo::ledger
