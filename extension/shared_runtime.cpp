// What the binding layer is handed of the kit's runtime. Blocking calls: the kit's shared runtime, made by the first
// blocking call of the process (never at import); when it cannot be made, the call raises the panic exception
// (runtime::SHARED_RUNTIME_FAILED) and the next blocking call tries again. Converted lists: the allocator's freed
// memory given back by the kit's rule (runtime::release_freed_memory_step).
#include "core/runtime/memory.hpp"
#include "core/runtime/worker_pool.hpp"
#include "extension/pyapi/blocking.hpp"

namespace velmo::pyapi {

void prepare_blocking_call() { (void)runtime::get_shared_runtime(); }

void converted_element_released(std::size_t released, std::size_t count) noexcept {
    runtime::release_freed_memory_step(released, count);
}

}  // namespace velmo::pyapi
