// The clock seam: the system clock's time, sleeps that a stop request cuts short, and jitter within its range;
// the virtual clock's time that only sleeps move, its record of sleeps, and its use from several threads.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/runtime/clock.hpp"

namespace velmo::runtime {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

TEST(SystemClock, NowIsTheSystemTimeInMilliseconds) {
    const auto before = std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    const std::int64_t now = system_clock().now_ms();
    const auto after = std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    EXPECT_GE(now, before.count());
    EXPECT_LE(now, after.count());
}

TEST(SystemClock, SleepsItsTimeUnlessStopped) {
    const auto start = steady_clock::now();
    EXPECT_TRUE(system_clock().sleep_for(20, std::stop_token{}));
    EXPECT_GE(steady_clock::now() - start, milliseconds(20));

    std::stop_source already;
    already.request_stop();
    EXPECT_FALSE(system_clock().sleep_for(10'000, already.get_token()));

    // A stop from another thread ends a long sleep early. If it did not, the test would still end (after ten
    // seconds) and fail on the elapsed time.
    std::stop_source stop;
    std::thread stopper([&] {
        std::this_thread::sleep_for(milliseconds(20));
        stop.request_stop();
    });
    const auto sleeping_since = steady_clock::now();
    const bool slept = system_clock().sleep_for(10'000, stop.get_token());
    stopper.join();
    EXPECT_FALSE(slept);
    EXPECT_LT(steady_clock::now() - sleeping_since, milliseconds(5'000));
}

TEST(SystemClock, JitterCoversItsRangeAndStaysInIt) {
    double lowest = std::numeric_limits<double>::infinity();
    double highest = -lowest;
    for (int i = 0; i < 10'000; ++i) {
        const double factor = system_clock().jitter(0.7, 1.3);
        lowest = std::min(lowest, factor);
        highest = std::max(highest, factor);
    }
    EXPECT_GE(lowest, 0.7);
    EXPECT_LE(highest, 1.3);
    EXPECT_LT(lowest, 0.71);
    EXPECT_GT(highest, 1.29);
    EXPECT_EQ(system_clock().jitter(1.0, 1.0), 1.0);
}

TEST(VirtualClock, OnlySleepsMoveTheTimeAndEachIsRecorded) {
    VirtualClock clock(1'700'000'000'000);
    EXPECT_EQ(clock.now_ms(), 1'700'000'000'000);
    EXPECT_TRUE(clock.sleep_for(50, std::stop_token{}));
    EXPECT_TRUE(clock.sleep_for(0, std::stop_token{}));
    EXPECT_TRUE(clock.sleep_for(1'000, std::stop_token{}));
    EXPECT_EQ(clock.now_ms(), 1'700'000'001'050);
    EXPECT_EQ(clock.sleeps(), (std::vector<std::uint64_t>{50, 0, 1'000}));

    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(clock.sleep_for(70, stop.get_token()));
    EXPECT_EQ(clock.now_ms(), 1'700'000'001'050);
    EXPECT_EQ(clock.sleeps().size(), 3U);

    EXPECT_TRUE(clock.sleep_for(std::numeric_limits<std::uint64_t>::max(), std::stop_token{}));
    EXPECT_EQ(clock.now_ms(), std::numeric_limits<std::int64_t>::max());  // saturates, never wraps
}

TEST(VirtualClock, JitterIsTheChosenPointOfTheRange) {
    VirtualClock clock;
    EXPECT_DOUBLE_EQ(clock.jitter(0.7, 1.3), 1.0);
    clock.set_jitter_fraction(0.0);
    EXPECT_DOUBLE_EQ(clock.jitter(0.7, 1.3), 0.7);
    clock.set_jitter_fraction(1.0);
    EXPECT_DOUBLE_EQ(clock.jitter(0.7, 1.3), 1.3);
}

TEST(VirtualClock, SharedBySeveralThreads) {
    VirtualClock clock;
    std::vector<std::thread> waits;
    for (int t = 0; t < 8; ++t) {
        waits.emplace_back([&clock, t] {
            for (int i = 0; i < 100; ++i) (void)clock.sleep_for(static_cast<std::uint64_t>(t + 1), std::stop_token{});
        });
    }
    for (std::thread& wait : waits) wait.join();
    EXPECT_EQ(clock.now_ms(), 100 * (1 + 2 + 3 + 4 + 5 + 6 + 7 + 8));
    EXPECT_EQ(clock.sleeps().size(), 800U);
}

}  // namespace
}  // namespace velmo::runtime
