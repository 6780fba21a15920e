// What the binding layer's blocking calls are handed: the kit's shared runtime, made by the first blocking call of
// the process (never at import). When it cannot be made, the call raises the panic exception
// (runtime::SHARED_RUNTIME_FAILED) and the next blocking call tries again.
#include "core/runtime/worker_pool.hpp"
#include "extension/pyapi/blocking.hpp"

namespace velmo::pyapi {

void prepare_blocking_call() { (void)runtime::get_shared_runtime(); }

}  // namespace velmo::pyapi
