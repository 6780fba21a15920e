#pragma once
// The deployment's waits: each polls the node until a transaction has executed, or until the program account is
// ready, sleeping a growing, jittered delay (calculate_backoff) between polls on the given clock.
//
// A wait polls at most max_attempts + 1 times and sleeps max_attempts times: never before the first poll, never
// after the last. A failed status request never ends a wait by itself; only the attempt limit does, with
// VelmoError Rpc (code 0, no status) naming max_attempts. The transaction and buffer waits, whose texts leave the
// reason out, give that error the last poll's failed request as its cause (VelmoError::cause) where the last poll
// had one; a poll that the node answered ("not yet" included) has none. A transaction that the chain reports as
// failed ends a signature wait at once with VelmoError Transaction. Anything but a VelmoError from the client
// (Panic, std::bad_alloc) passes through unchanged.
#include <cstdint>
#include <optional>
#include <stop_token>

#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/program/loader_type.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/runtime/clock.hpp"

namespace velmo::program {

/// What the loader adds in front of a program in its account: the program account of a program of L bytes is
/// ready once it holds at least L + 48 bytes.
inline constexpr std::uint64_t PROGRAM_ACCOUNT_HEADER_BYTES = 48;

/// The pacing of every wait.
struct WaitSettings {
    /// The number of sleeps a wait may make.
    std::uint32_t max_attempts = 350;
    /// The delay after the first poll, before jitter.
    std::uint64_t backoff_base_ms = 50;
    /// The cap of a delay, applied before jitter.
    std::uint64_t backoff_max_ms = 1000;
};

/// Waits until the transaction of `signature` has executed. Each poll asks for the status of this one signature:
/// a failed request, no status and a status not yet executed are retried (the last of these is named in the
/// time-out); a status with an error fails. Throws VelmoError Transaction messages::transaction_failed or Rpc
/// messages::transaction_timed_out.
void wait_for_transaction_confirmation(rpc::HttpRpcClient& client, const ledger::Signature& signature,
                                       const WaitSettings& settings, runtime::Clock& clock);

/// The same wait for the transaction that wrote chunk `chunk_index`, with the chunk in its texts and the failed
/// request's own text in its record: VelmoError Transaction messages::chunk_failed or Rpc
/// messages::chunk_timed_out. When `stop` is requested it ends without another request or sleep and
/// returns false (a batch that has failed drops its other waits this way); true once the chunk has executed.
[[nodiscard]] bool wait_for_chunk_processed(rpc::HttpRpcClient& client, const ledger::Signature& signature,
                                            std::uint64_t chunk_index, const WaitSettings& settings,
                                            runtime::Clock& clock, std::stop_token stop = {});

/// Waits until the account `program_pubkey` belongs to the loader of `loader_type` and holds at least
/// `program_length` + 48 bytes. A failed request, an account that does not exist yet, another owner and a smaller
/// account are all retried. When the account does not exist and `created_by` names the transaction that creates it,
/// the poll also asks for that transaction's status: an error there ends the wait at once (a failed status request,
/// which is then the poll's failed request, or no status is retried). Throws VelmoError Transaction
/// messages::transaction_failed or Rpc messages::buffer_timed_out.
void wait_for_buffer_ready_solana(rpc::HttpRpcClient& client, const ledger::Pubkey& program_pubkey,
                                  std::uint64_t program_length, LoaderType loader_type,
                                  const WaitSettings& settings, runtime::Clock& clock,
                                  const std::optional<ledger::Signature>& created_by = std::nullopt);

}  // namespace velmo::program
