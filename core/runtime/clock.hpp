#pragma once
// The time and the waiting of the kit's polling loops (transaction confirmation, the deployment's waits), behind
// one seam so that C++ tests run those loops in virtual time: 350 attempts with their sleeps cost no wall time.
#include <chrono>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

namespace velmo::runtime {

using Milliseconds = std::chrono::milliseconds;

class Clock {
public:
    virtual ~Clock() = default;

    /// Milliseconds since the Unix epoch (a transaction's valid-from time).
    virtual std::int64_t now_ms() = 0;

    /// Waits `duration`, or less when `stop` is requested meanwhile (a batch of waits that ends early wakes its
    /// sleepers instead of letting them finish their sleeps). Returns false when it ended because of `stop`.
    [[nodiscard]] virtual bool sleep_for(Milliseconds duration, std::stop_token stop = {}) = 0;
};

/// The system's clock and real sleeps.
class SystemClock final : public Clock {
public:
    std::int64_t now_ms() override;
    [[nodiscard]] bool sleep_for(Milliseconds duration, std::stop_token stop = {}) override;
};

/// The process's one system clock, for operations that are not given one.
Clock& system_clock();

/// For tests: time that moves only when someone sleeps. A sleep returns at once, after adding its duration to
/// the virtual time and to the log of sleeps; a stop already requested ends it without either. Safe from any
/// number of threads (concurrent sleeps add up, as if they ran one after another).
class VirtualClock final : public Clock {
public:
    explicit VirtualClock(std::int64_t start_ms = 0) noexcept : m_now_ms(start_ms) {}

    std::int64_t now_ms() override;
    [[nodiscard]] bool sleep_for(Milliseconds duration, std::stop_token stop = {}) override;

    /// Moves the time forward without a sleep.
    void advance(Milliseconds duration);
    /// Every sleep so far, in the order they happened.
    std::vector<Milliseconds> sleeps() const;

private:
    mutable std::mutex m_mutex;
    std::int64_t m_now_ms;
    std::vector<Milliseconds> m_sleeps;
};

}  // namespace velmo::runtime
