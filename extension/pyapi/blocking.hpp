#pragma once
// The blocking call of a service method. By the time it runs, the binder has copied every argument out of
// Python into C++ values; `execute_async` makes the shared pool if this is the first blocking call of the
// process, then runs the one kit operation to completion. An operation that fans out takes the pool and
// submits its parallel parts there; any other runs on the calling thread. The interpreter lock stays held
// throughout, so blocking calls of the process never overlap, and the operation touches no Python object.
#include <type_traits>

#include "core/runtime/worker_pool.hpp"

namespace velmo::pyapi {

template <class Operation>
decltype(auto) execute_async(Operation&& operation) {
    runtime::WorkerPool& pool = runtime::get_shared_runtime();
    if constexpr (std::is_invocable_v<Operation, runtime::WorkerPool&>) {
        return operation(pool);
    } else {
        return operation();
    }
}

}  // namespace velmo::pyapi
