#pragma once
// Memory that the kit has freed, given back to the system, by one rule. The allocator keeps what the kit frees for
// later use, and Python builds a result's objects in memory of its own: while a long list of the node's records
// becomes Python objects, the records it lets go of would stay with the process beside them. Given back in steps as
// they go, they lower the peak of a large result by 12 to 16 %. Nowhere else: memory given back costs its page
// faults when it is used again (up to a fifth of a 2 MB reply's time), and giving it back once per call, after the
// reply is read or after a list is converted in C++, lowers no peak. The figures compare make bench's lines of the
// large replies (bench/rpc_replies.py) as built with the same lines from a build without the steps, whose
// release_freed_memory_step returns at once (an edit of memory.cpp): the lines "...: peak memory" for the peak, the
// 2 MB replies' lines "..., collector off" and "..., collector on" for the time.
#include <cstddef>

namespace velmo::runtime {

/// While a list is taken apart element by element, its freed memory is given back after every this many elements:
/// at least MIN_RELEASE_INTERVAL, and for a long list so many that it happens at most MAX_RELEASES times (each time
/// walks all the memory the allocator holds free).
inline constexpr std::size_t MIN_RELEASE_INTERVAL = 1024;
inline constexpr std::size_t MAX_RELEASES = 8;

/// Called once `released` of the `count` elements of a list taken apart in order have been let go: gives the memory
/// the process has freed back to the system where the allocator can (malloc_trim), at the steps of the rule above.
/// Never fails.
void release_freed_memory_step(std::size_t released, std::size_t count) noexcept;

}  // namespace velmo::runtime
