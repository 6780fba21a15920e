#include "core/runtime/clock.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <random>

#include "core/ledger/message.hpp"

namespace velmo::runtime {

namespace {

// A deadline past this many milliseconds from now would overflow the steady clock's nanosecond count (about
// 53 days); a longer sleep sleeps that long, which no wait of the kit comes near.
constexpr std::uint64_t MAX_SLEEP_MS = std::numeric_limits<std::int64_t>::max() / 1'000'000 / 2;

class SystemClock final : public Clock {
public:
    std::int64_t now_ms() override { return ledger::current_time_millis(); }

    bool sleep_for(std::uint64_t ms, const std::stop_token& stop) override {
        std::mutex mutex;
        std::condition_variable_any wake;
        std::unique_lock lock(mutex);
        const auto length = std::chrono::milliseconds(std::min(ms, MAX_SLEEP_MS));
        // Nothing but the stop request ends the wait early: the predicate holds only once it is made.
        return !wake.wait_for(lock, stop, length, [] { return false; }) && !stop.stop_requested();
    }

    double jitter(double low, double high) override {
        thread_local std::mt19937_64 generator{std::random_device{}()};
        // The distribution's upper end is open: the next double above `high` closes it, and a draw that rounds
        // onto that end (some generators can) is taken as `high`.
        const double above_high = std::nextafter(high, std::numeric_limits<double>::infinity());
        std::uniform_real_distribution<double> factor(low, above_high);
        return std::min(factor(generator), high);
    }
};

}  // namespace

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

std::int64_t VirtualClock::now_ms() {
    const std::lock_guard lock(m_mutex);
    return m_now_ms;
}

bool VirtualClock::sleep_for(std::uint64_t ms, const std::stop_token& stop) {
    if (stop.stop_requested()) return false;
    const std::lock_guard lock(m_mutex);
    m_sleeps.push_back(ms);
    constexpr std::int64_t LATEST = std::numeric_limits<std::int64_t>::max();
    const auto step = static_cast<std::int64_t>(std::min(ms, static_cast<std::uint64_t>(LATEST)));
    m_now_ms = m_now_ms > LATEST - step ? LATEST : m_now_ms + step;  // time saturates rather than wrapping
    return true;
}

double VirtualClock::jitter(double low, double high) {
    const std::lock_guard lock(m_mutex);
    return low + m_jitter_fraction * (high - low);
}

std::vector<std::uint64_t> VirtualClock::sleeps() const {
    const std::lock_guard lock(m_mutex);
    return m_sleeps;
}

void VirtualClock::set_jitter_fraction(double fraction) {
    const std::lock_guard lock(m_mutex);
    m_jitter_fraction = fraction;
}

}  // namespace velmo::runtime
