#pragma once
// The blocking call of a service method. By the time it runs, the binder has copied every argument out of
// Python into C++ values, and run_blocking runs the one operation. The interpreter lock stays held throughout, so
// blocking calls of the process never overlap, and the operation touches no Python object.
#include <memory>

#include "extension/pyapi/instance.hpp"

namespace velmo::pyapi {

/// Defined once by the module that links this layer: runs before every blocking operation, and readies what the
/// operations of the module's library share (the kit's shared runtime, made by the first blocking call of the
/// process). What it throws is raised like a failure of the operation, and the next call runs it again.
void prepare_blocking_call();

/// Readies what blocking calls share (prepare_blocking_call), then runs `operation` to completion on the calling
/// thread, the interpreter lock held; returns its result, and lets what either throws through.
template <class Operation>
decltype(auto) run_blocking(Operation&& operation) {
    prepare_blocking_call();
    return operation();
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
    return run_blocking([&] { return operation(*service); });
}

}  // namespace velmo::pyapi
