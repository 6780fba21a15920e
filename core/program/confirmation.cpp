#include "core/program/confirmation.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/program/backoff.hpp"
#include "core/program/messages.hpp"
#include "core/rpc/accounts.hpp"
#include "core/rpc/http_rpc_client.hpp"

namespace velmo::program {

namespace {

enum class Poll { Done, Retry };

/// A wait's time-out, with the last poll's failed request as its cause when the last poll failed: the time-out's
/// text does not say why.
error::VelmoError timed_out(std::string message, const std::optional<error::VelmoError>& last_failure = std::nullopt) {
    error::VelmoError error = error::VelmoError::rpc({std::nullopt, 0, std::move(message)});
    if (last_failure) error.set_cause(*last_failure);
    return error;
}

/// The loop every wait shares: poll; on Retry sleep the backoff of the attempt and poll again, up to
/// max_attempts sleeps, then throw `time_out()`. Returns false, without another request or sleep, once `stop` is
/// requested.
template <class PollOnce, class TimeOut>
bool poll_with_backoff(const WaitSettings& settings, runtime::Clock& clock, const std::stop_token& stop,
                       PollOnce poll_once, TimeOut time_out) {
    for (std::uint32_t attempt = 0;; ++attempt) {
        if (stop.stop_requested()) return false;
        if (poll_once() == Poll::Done) return true;
        if (attempt >= settings.max_attempts) throw time_out();
        const std::uint64_t delay_ms =
            calculate_backoff(attempt, settings.backoff_base_ms, settings.backoff_max_ms, true);
        // The delay is capped before the jitter, so it fits a signed 64-bit count of milliseconds unless the cap
        // itself does not; such a cap sleeps the longest time there is.
        const auto delay = delay_ms > static_cast<std::uint64_t>(runtime::Milliseconds::max().count())
                               ? runtime::Milliseconds::max()
                               : runtime::Milliseconds(static_cast<runtime::Milliseconds::rep>(delay_ms));
        if (!clock.sleep_for(delay, stop)) return false;
    }
}

/// What one status poll of a signature saw.
struct StatusPoll {
    /// Set when the request failed: the client's error.
    std::optional<error::VelmoError> failure;
    /// The first status of the reply, when the request succeeded and the reply has one.
    std::optional<rpc::types::SignatureStatus> status;
};

/// Asks for the status of `signature` alone; only the first entry of the reply counts.
StatusPoll poll_signature_status(rpc::HttpRpcClient& client, const ledger::Signature& signature) {
    try {
        rpc::types::SignatureStatuses statuses = client.get_signature_statuses({signature});
        if (statuses.empty() || !statuses.front()) return {};
        return {std::nullopt, std::move(statuses.front())};
    } catch (const error::VelmoError& failure) {
        return {failure, std::nullopt};
    }
}

}  // namespace

void wait_for_transaction_confirmation(rpc::HttpRpcClient& client, const ledger::Signature& signature,
                                       const WaitSettings& settings, runtime::Clock& clock) {
    std::string_view last_error;
    std::optional<error::VelmoError> last_failure;
    const auto poll_once = [&] {
        StatusPoll poll = poll_signature_status(client, signature);
        last_failure = std::move(poll.failure);
        if (last_failure) {
            last_error = messages::FAILED_TO_GET_SIGNATURE_STATUS;  // the request's own error is the cause alone
        } else if (!poll.status) {
            last_error = messages::TRANSACTION_NOT_YET_PROCESSED;
        } else if (poll.status->err) {  // an error fails the wait even when the status says executed
            throw error::VelmoError::transaction(messages::transaction_failed(*poll.status->err));
        } else if (poll.status->executed) {
            return Poll::Done;
        } else {
            last_error = messages::TRANSACTION_WAITING_FOR_CONFIRMATION;
        }
        return Poll::Retry;
    };
    const auto time_out = [&] {
        return timed_out(messages::transaction_timed_out(settings.max_attempts, last_error), last_failure);
    };
    (void)poll_with_backoff(settings, clock, {}, poll_once, time_out);
}

bool wait_for_chunk_processed(rpc::HttpRpcClient& client, const ledger::Signature& signature,
                              std::uint64_t chunk_index, const WaitSettings& settings, runtime::Clock& clock,
                              std::stop_token stop) {
    std::string last_error;
    const auto poll_once = [&] {
        const StatusPoll poll = poll_signature_status(client, signature);
        if (poll.failure) {
            last_error = messages::failed_to_get_chunk_status(poll.failure->text());
        } else if (!poll.status) {
            last_error = messages::TRANSACTION_NOT_YET_PROCESSED;
        } else if (poll.status->err) {
            throw error::VelmoError::transaction(
                messages::chunk_failed(chunk_index, signature.to_string(), *poll.status->err));
        } else if (poll.status->executed) {
            return Poll::Done;
        } else {
            last_error = messages::CHUNK_WAITING_FOR_CONFIRMATION;
        }
        return Poll::Retry;
    };
    const auto time_out = [&] {
        return timed_out(messages::chunk_timed_out(chunk_index, settings.max_attempts, last_error));
    };
    return poll_with_backoff(settings, clock, stop, poll_once, time_out);
}

void wait_for_buffer_ready_solana(rpc::HttpRpcClient& client, const ledger::Pubkey& program_pubkey,
                                  std::uint64_t program_length, LoaderType loader_type,
                                  const WaitSettings& settings, runtime::Clock& clock,
                                  const std::optional<ledger::Signature>& created_by) {
    const std::uint64_t expected_size = program_length > UINT64_MAX - PROGRAM_ACCOUNT_HEADER_BYTES
                                            ? UINT64_MAX
                                            : program_length + PROGRAM_ACCOUNT_HEADER_BYTES;
    const ledger::Pubkey& loader_id = loader_program(loader_type).id;
    std::optional<error::VelmoError> last_failure;
    const auto poll_once = [&] {
        last_failure.reset();
        try {
            if (const std::optional<rpc::types::AccountInfo> account = client.find_account_info(program_pubkey)) {
                return account->owner == loader_id && account->space >= expected_size ? Poll::Done : Poll::Retry;
            }
        } catch (const error::VelmoError& failure) {
            last_failure = failure;
            return Poll::Retry;
        }
        // No account yet: a creation that failed on chain (a payer that cannot pay) would leave none for good.
        if (created_by) {
            StatusPoll poll = poll_signature_status(client, *created_by);
            if (poll.status && poll.status->err) {
                throw error::VelmoError::transaction(messages::transaction_failed(*poll.status->err));
            }
            last_failure = std::move(poll.failure);
        }
        return Poll::Retry;
    };
    const auto time_out = [&] { return timed_out(messages::buffer_timed_out(settings.max_attempts), last_failure); };
    (void)poll_with_backoff(settings, clock, {}, poll_once, time_out);
}

}  // namespace velmo::program
