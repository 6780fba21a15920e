// The clock seam: real sleeps end early when stopped; virtual sleeps cost no wall time and are logged.
#include <gtest/gtest.h>

#include <chrono>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/runtime/clock.hpp"

namespace velmo::runtime {
namespace {

using namespace std::chrono_literals;

// Without a stop request the real clock sleeps the full span and returns true.
TEST(SystemClock, SleepsTheWholeDurationWhenNotStopped) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(system_clock().sleep_for(20ms));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 20ms);
}

// A stop request makes the sleep return false. The 10s bound is loose so that slow scheduling
// cannot fail the test.
TEST(SystemClock, AStopRequestEndsASleepEarly) {
    // The longest sleep too: a poll's delay saturates at Milliseconds::max(), and its wait must neither overflow
    // into an instant return nor outlast its stop.
    for (const Milliseconds duration : {Milliseconds(std::chrono::hours(1)), Milliseconds::max()}) {
        SCOPED_TRACE(duration.count());
        std::stop_source stop;
        // Requests the stop 20ms after the sleep begins.
        std::thread stopper([&] {
            std::this_thread::sleep_for(20ms);
            stop.request_stop();
        });
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(system_clock().sleep_for(duration, stop.get_token()));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        // Joined each round so that `stop` outlives the thread that uses it.
        stopper.join();
    }
}

TEST(SystemClock, NowIsMillisecondsSinceTheUnixEpoch) {
    const auto expected = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
    // Allows one second between reading the two clocks.
    EXPECT_NEAR(static_cast<double>(system_clock().now_ms()), static_cast<double>(expected), 1000.0);
}

// Starts at 1'000 ms. Each one-hour sleep adds 3'600'000 ms and one log entry at once. advance()
// moves the time forward without logging.
TEST(VirtualClock, SleepsAdvanceTimeAtOnceAndAreLogged) {
    VirtualClock clock(1'000);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 350; ++i) EXPECT_TRUE(clock.sleep_for(std::chrono::hours(1)));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
    EXPECT_EQ(clock.now_ms(), 1'000 + 350LL * 3'600'000);
    EXPECT_EQ(clock.sleeps().size(), 350u);
    clock.advance(5ms);
    EXPECT_EQ(clock.now_ms(), 1'000 + 350LL * 3'600'000 + 5);
    EXPECT_EQ(clock.sleeps().size(), 350u);
}

// A default clock starts at 0. A token already stopped makes sleep_for return false before any
// time passes or any entry is logged.
TEST(VirtualClock, AStoppedSleepNeitherAdvancesNorLogs) {
    VirtualClock clock;
    std::stop_source stop;
    stop.request_stop();
    EXPECT_FALSE(clock.sleep_for(100ms, stop.get_token()));
    EXPECT_EQ(clock.now_ms(), 0);
    EXPECT_TRUE(clock.sleeps().empty());
}

// 8 threads × 100 sleeps × 1ms must add up to exactly 800 ms and 800 entries, so no concurrent
// sleep is lost.
TEST(VirtualClock, ConcurrentSleepsAddUp) {
    VirtualClock clock;
    std::vector<std::thread> sleepers;
    for (int t = 0; t < 8; ++t) {
        sleepers.emplace_back([&] {
            for (int i = 0; i < 100; ++i) (void)clock.sleep_for(1ms);
        });
    }
    for (auto& sleeper : sleepers) sleeper.join();
    EXPECT_EQ(clock.now_ms(), 800);
    EXPECT_EQ(clock.sleeps().size(), 800u);
}

}  // namespace
}  // namespace velmo::runtime
