#pragma once
// Memory that the kit has freed, given back to the system. The allocator keeps what the kit frees for later use;
// after a large reply (its text, its located values, the node's records once converted), that can be many times
// what the caller keeps, and it would stay with the process while Python builds the result's objects in memory of
// its own.
#include <cstddef>

namespace velmo::runtime {

/// The freed bytes from which giving them back is worth its cost (a walk over the allocator's free lists).
inline constexpr std::size_t LARGE_RELEASE_BYTES = std::size_t{1} << 20;

/// Gives the memory the process has freed back to the system where the allocator can (malloc_trim). Never fails.
void release_freed_memory() noexcept;

}  // namespace velmo::runtime
