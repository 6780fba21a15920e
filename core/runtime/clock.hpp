#pragma once
// The seam between waiting code and time. Code that waits (the RPC client's confirmation loop, the deployment's
// waits and backoff) reads the time, sleeps and draws its jitter through a Clock&, so that C++ tests can run it
// in virtual time: system_clock() in the kit, a VirtualClock in tests. Several waits may run at once on the
// worker pool, so both are safe to share between threads.
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

namespace velmo::runtime {

class Clock {
public:
    virtual ~Clock() = default;

    /// Whole milliseconds since the Unix epoch.
    virtual std::int64_t now_ms() = 0;

    /// Sleeps `ms` milliseconds, or less when `stop` is requested meanwhile (or already was): a wait that is
    /// given up, a batch whose other wait failed. Returns false when the sleep was cut short.
    [[nodiscard]] virtual bool sleep_for(std::uint64_t ms, const std::stop_token& stop) = 0;

    /// A factor drawn uniformly from [low, high], both ends included (low <= high), for jittered delays.
    virtual double jitter(double low, double high) = 0;
};

/// The process's real clock: the system time (Panic "Failed to get current time" for a clock before the
/// epoch), sleeps on a steady clock, and jitter from a generator per thread, seeded from the operating system's
/// secure random source.
Clock& system_clock();

/// A clock for C++ tests. Time stands still except when a sleep moves it: a sleep returns at once, having moved
/// the time on by its length, and is recorded; a sleep whose stop was already requested returns false and moves
/// nothing. Concurrent sleepers each move the one shared time by their own length. The jitter is the point at
/// `jitter_fraction` of the range (0 its low end, 1 its high end).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t start_ms = 0) noexcept : m_now_ms(start_ms) {}

    std::int64_t now_ms() override;
    [[nodiscard]] bool sleep_for(std::uint64_t ms, const std::stop_token& stop) override;
    double jitter(double low, double high) override;

    /// The lengths of the sleeps made so far, in the order they were made.
    std::vector<std::uint64_t> sleeps() const;
    void set_jitter_fraction(double fraction);

private:
    mutable std::mutex m_mutex;
    std::int64_t m_now_ms;
    double m_jitter_fraction = 0.5;
    std::vector<std::uint64_t> m_sleeps;
};

}  // namespace velmo::runtime
