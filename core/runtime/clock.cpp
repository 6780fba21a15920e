#include "core/runtime/clock.hpp"

#include <algorithm>
#include <condition_variable>
#include <thread>

namespace velmo::runtime {

namespace {

// The longest wait made at once, about 73 years: the waits add their duration to the current time in nanoseconds,
// which a longer one (Milliseconds::max(), the longest delay a poll can ask for) would overflow.
constexpr Milliseconds LONGEST_WAIT = std::chrono::duration_cast<Milliseconds>(std::chrono::nanoseconds::max() / 2);

}  // namespace

std::int64_t SystemClock::now_ms() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration_cast<Milliseconds>(since_epoch).count();
}

bool SystemClock::sleep_for(Milliseconds duration, std::stop_token stop) {
    duration = std::min(duration, LONGEST_WAIT);
    if (!stop.stop_possible()) {
        std::this_thread::sleep_for(duration);
        return true;
    }
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    // Nothing notifies `wake`: the wait ends at the time-out or when stop is requested, whichever comes first.
    (void)wake.wait_for(lock, stop, duration, [] { return false; });
    return !stop.stop_requested();
}

Clock& system_clock() {
    static SystemClock clock;
    return clock;
}

std::int64_t VirtualClock::now_ms() {
    const std::lock_guard lock(m_mutex);
    return m_now_ms;
}

bool VirtualClock::sleep_for(Milliseconds duration, std::stop_token stop) {
    if (stop.stop_requested()) return false;
    const std::lock_guard lock(m_mutex);
    m_now_ms += duration.count();
    m_sleeps.push_back(duration);
    return true;
}

void VirtualClock::advance(Milliseconds duration) {
    const std::lock_guard lock(m_mutex);
    m_now_ms += duration.count();
}

std::vector<Milliseconds> VirtualClock::sleeps() const {
    const std::lock_guard lock(m_mutex);
    return m_sleeps;
}

}  // namespace velmo::runtime
