#pragma once
// The confirmation of one batch of chunk writes: one wait per written chunk, all polling at the same time on
// the shared worker pool, joined on the calling thread.
#include <cstdint>
#include <memory>
#include <span>

#include "core/ledger/signature.hpp"
#include "core/program/confirmation.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"
#include "core/runtime/worker_pool.hpp"

namespace velmo::program {

/// Runs wait_for_chunk_processed for every signature of `batch` (signature j is chunk first_chunk_index + j) at
/// the same time on `pool`, and returns once all have succeeded. The first wait that fails ends the join at once
/// with its error; the other waits are then stopped where they stand: a sleeping one wakes and ends, one whose
/// status request is in flight ends when the request returns, and none of them makes another request. The waits
/// hold their own references to the client and the clock, so the ones still finishing a request after the join
/// has returned keep both alive.
///
/// The waits are blocking tasks, so they all poll at once only when `pool` has a free thread for each; with fewer,
/// the rest start as threads come free. Must not be called from a thread of `pool`.
void confirm_chunk_batch(const std::shared_ptr<rpc::HttpRpcClient>& client, std::span<const ledger::Signature> batch,
                         std::uint64_t first_chunk_index, const WaitSettings& settings,
                         const std::shared_ptr<runtime::Clock>& clock, runtime::WorkerPool& pool);

}  // namespace velmo::program
