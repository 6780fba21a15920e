/*
 * Trims the heap when released is a multiple of max(1024, count / 8): for 100000 elements, every
 * 12500.
 */
#include "core/runtime/memory.hpp"

#include <algorithm>

#include <malloc.h>

namespace velmo::runtime {

void release_freed_memory_step(std::size_t released, std::size_t count) noexcept {
    const std::size_t interval = std::max(MIN_RELEASE_INTERVAL, count / MAX_RELEASES);
    if (released % interval == 0) (void)malloc_trim(0);
}

}  // namespace velmo::runtime
