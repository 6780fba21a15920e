#pragma once
// The blocking call of a service method. By the time it runs, the binder has copied every argument out of
// Python into C++ values; `execute_async` makes the shared pool if this is the first blocking call of the
// process, then runs the one kit operation to completion. An operation that fans out takes the pool and
// submits its parallel parts there; any other runs on the calling thread. The interpreter lock stays held
// throughout, so blocking calls of the process never overlap, and the operation touches no Python object.
#include <memory>
#include <type_traits>

#include "core/runtime/worker_pool.hpp"
#include "extension/pyapi/instance.hpp"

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

namespace detail {
template <class T>
inline constexpr bool IS_SHARED_HANDLE = false;
template <class S>
inline constexpr bool IS_SHARED_HANDLE<std::shared_ptr<S>> = true;
}  // namespace detail

/// A class whose payload holds one kit service behind a shared handle, `service`, set at construction and never
/// replaced (a keyring store, an RPC client).
template <class T>
concept ServiceClass = PythonClass<T> && detail::IS_SHARED_HANDLE<decltype(T::service)>;

/// Runs `operation` on the kit service of `object` as one blocking call. The call takes its own reference to
/// the service first, so the service outlives the call even if the Python object goes meanwhile.
template <ServiceClass T, class Operation>
auto call_service(const T& object, Operation&& operation) {
    const auto service = object.service;
    return execute_async([&] { return operation(*service); });
}

}  // namespace velmo::pyapi
