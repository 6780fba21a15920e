// The delay between polls: growth, cap, saturation and jitter, with the jitter factor fixed where a row needs it.
#include <gtest/gtest.h>

#include <cstdint>
#include <future>
#include <set>
#include <string_view>
#include <vector>

#include "core/program/backoff.hpp"

namespace {

using velmo::program::calculate_backoff;
using velmo::program::jitter_factor;
using velmo::program::JITTER_STEPS;
using velmo::program::JitterSource;

constexpr std::uint64_t BASE = 50;
constexpr std::uint64_t CAP = 1000;

JitterSource fixed(double factor) {
    return [factor] { return factor; };
}

/// A source for rows without jitter, which must not draw.
double never_drawn() {
    ADD_FAILURE() << "jitter drawn for a delay without jitter";
    return 1.0;
}

TEST(BackoffTest, GrowsFromTheBaseUpToTheCap) {
    // The published delays for base 50 and cap 1000, attempts 0 to 22.
    const std::vector<std::uint64_t> expected = {50,  57,  66,  76,  87,  100, 115, 133, 152, 175, 202, 232,
                                                 267, 307, 353, 406, 467, 538, 618, 711, 818, 941, 1000};
    for (std::uint32_t attempt = 0; attempt < expected.size(); ++attempt) {
        SCOPED_TRACE(attempt);
        EXPECT_EQ(calculate_backoff(attempt, BASE, CAP, false, never_drawn), expected[attempt]);
    }
}

TEST(BackoffTest, EdgesOfTheRange) {
    struct Case {
        std::string_view name;
        std::uint32_t attempt;
        std::uint64_t base;
        std::uint64_t cap;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"capped-for-good", 23, BASE, CAP, 1000},
        // 50 x 1.15^350 is about 8.8e22: past u64, saturated, then capped.
        {"saturated-then-capped", 350, BASE, CAP, 1000},
        {"saturated-no-cap", 350, BASE, UINT64_MAX, UINT64_MAX},
        // 1.15^(2^32 - 1) is infinite.
        {"infinite-power", UINT32_MAX, BASE, CAP, 1000},
        {"zero-base", 30, 0, CAP, 0},
        // An infinite power times a zero base is NaN, which gives 0.
        {"zero-base-infinite-power", UINT32_MAX, 0, CAP, 0},
        {"zero-cap", 0, BASE, 0, 0},
        {"largest-base", 0, UINT64_MAX, UINT64_MAX, UINT64_MAX},
        {"base-two-to-the-63", 0, std::uint64_t{1} << 63, UINT64_MAX, std::uint64_t{1} << 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calculate_backoff(c.attempt, c.base, c.cap, false, never_drawn), c.expected);
    }
}

TEST(BackoffTest, JitterScalesTheCappedDelay) {
    // Expected values: Python's int(capped * factor), which truncates IEEE doubles the same way.
    struct Case {
        std::string_view name;
        std::uint32_t attempt;
        std::uint64_t cap;
        double factor;
        std::uint64_t expected;
    };
    const Case cases[] = {
        {"first-low", 0, CAP, 0.7, 35},
        {"first-middle", 0, CAP, 1.0, 50},
        {"first-high", 0, CAP, 1.3, 65},
        {"truncated-low", 1, CAP, 0.7, 39},
        {"truncated-high", 1, CAP, 1.3, 74},
        {"below-cap-high", 21, CAP, 1.3, 1223},
        {"capped-low", 22, CAP, 0.7, 700},
        {"capped-middle", 22, CAP, 1.0, 1000},
        // The cap comes first: a jittered delay may pass it by 30 %.
        {"capped-high", 350, CAP, 1.3, 1300},
        {"saturated-low", 350, UINT64_MAX, 0.7, 12912720851596685312ULL},
        {"saturated-high", 350, UINT64_MAX, 1.3, UINT64_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(calculate_backoff(c.attempt, BASE, c.cap, true, fixed(c.factor)), c.expected);
    }
}

TEST(BackoffTest, JitterRangeIncludesBothEnds) {
    EXPECT_EQ(jitter_factor(0), 0.7);
    EXPECT_EQ(jitter_factor(JITTER_STEPS / 2), 1.0);
    EXPECT_EQ(jitter_factor(JITTER_STEPS), 1.3);
}

std::vector<std::uint64_t> thread_delays(std::size_t count) {
    std::vector<std::uint64_t> delays;
    for (std::size_t i = 0; i < count; ++i) delays.push_back(calculate_backoff(30, BASE, CAP, true));
    return delays;
}

TEST(BackoffTest, ThreadGeneratorsDrawWithinTheRangeAndApart) {
    const std::vector<std::uint64_t> here = thread_delays(10000);
    for (const std::uint64_t delay : here) {
        ASSERT_GE(delay, 700U);
        ASSERT_LE(delay, 1300U);
    }
    EXPECT_GT(std::set<std::uint64_t>(here.begin(), here.end()).size(), 100U);
    // Each thread seeds its own generator: two threads do not repeat each other.
    auto first = std::async(std::launch::async, thread_delays, 64);
    auto second = std::async(std::launch::async, thread_delays, 64);
    EXPECT_NE(first.get(), second.get());
}

}  // namespace
