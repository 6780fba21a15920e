#include "core/runtime/memory.hpp"

#include <malloc.h>

namespace velmo::runtime {

void release_freed_memory() noexcept { (void)malloc_trim(0); }

}  // namespace velmo::runtime
