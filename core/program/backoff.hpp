#pragma once
// The delay between two polls of a wait: it grows by 15 % an attempt from a base, is capped, then jittered so that
// the waits of one batch do not poll in step.
#include <cstdint>
#include <functional>

namespace velmo::program {

inline constexpr double BACKOFF_GROWTH = 1.15;
inline constexpr double JITTER_MIN = 0.7;
inline constexpr double JITTER_MAX = 1.3;
/// A jitter draw is one of JITTER_STEPS + 1 evenly spaced points from JITTER_MIN to JITTER_MAX, both ends
/// included (2^53 steps: as fine as a double between 0 and 1).
inline constexpr std::uint64_t JITTER_STEPS = std::uint64_t{1} << 53;

/// Gives one jitter factor in [JITTER_MIN, JITTER_MAX]; tests pass fixed factors.
using JitterSource = std::function<double()>;

/// The factor of draw `step` (0 to JITTER_STEPS): JITTER_MIN at 0, JITTER_MAX at JITTER_STEPS, exactly.
[[nodiscard]] double jitter_factor(std::uint64_t step) noexcept;

/// A factor drawn uniformly from [JITTER_MIN, JITTER_MAX] by the calling thread's own generator, which is seeded
/// from the operating system's secure random source on the thread's first draw.
[[nodiscard]] double thread_jitter_factor();

/// The delay in milliseconds to sleep after poll number `attempt`: base_ms x 1.15^attempt (the power by squaring,
/// lowest bit first), truncated to u64 (saturating), capped at cap_ms; with `jitter`, that capped delay times one
/// factor from `source`, truncated. The cap comes before the jitter, so a jittered delay lies between 70 % and
/// 130 % of the capped one.
[[nodiscard]] std::uint64_t calculate_backoff(std::uint32_t attempt, std::uint64_t base_ms, std::uint64_t cap_ms,
                                              bool jitter, const JitterSource& source = thread_jitter_factor);

}  // namespace velmo::program
