// Sending transactions and airdrops (sending.hpp), and waiting until the chain has run them.
#include "core/rpc/sending.hpp"

#include <optional>
#include <span>
#include <string>

#include "core/crypto/base64.hpp"
#include "core/error/velmo_error.hpp"
#include "core/rpc/conversions.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/messages.hpp"
#include "core/text/fill.hpp"

namespace velmo::rpc {

namespace {

using wire::send_transaction::SendTransactionConfig;
using wire::send_transaction::SendTransactionRequest;
using wire::send_transaction::TransactionEncoding;

// What one lookup of the confirmation loop concluded.
std::optional<types::ConfirmedTransaction> confirmed_by(const types::TransactionResponse& fetched,
                                                        std::string_view signature) {
    // The error first: a failed transaction is reported as soon as it is seen, whatever its block height.
    if (fetched.meta.err) return types::ConfirmedTransaction{std::string(signature), false, fetched.meta.err};
    // A transaction that has no error counts as executed only once its block height is nonzero. A
    // height of 0 means no block yet, so the loop keeps looking.
    if (fetched.block_height != 0) return types::ConfirmedTransaction{std::string(signature), true, std::nullopt};
    // The lookup found neither an error nor a block height, so nothing is decided yet and the
    // caller waits for the next attempt.
    return std::nullopt;
}

// The time-out keeps the last lookup's error, when that lookup failed, as its cause: its own text does not say why.
[[noreturn]] void throw_confirmation_timeout(std::uint32_t attempts, std::string_view signature,
                                             std::optional<error::VelmoError> last_failure) {
    // The attempt count and the signature fill the CONFIRMATION_TIMED_OUT text; with 3 attempts
    // the message carries "3".
    error::VelmoError timed_out =
        client_error(text::fill(messages::CONFIRMATION_TIMED_OUT, {std::to_string(attempts), signature}));
    // The cause is attached only when the final attempt threw. If that lookup succeeded but
    // decided nothing, last_failure was reset and the time-out has no cause.
    if (last_failure) timed_out.set_cause(std::move(*last_failure));
    throw timed_out;
}

}  // namespace

// The entry's own slot is dropped in favour of the reply's context slot. A TransactionError
// becomes its display text, and no error stays absent.
types::SignatureStatus convert_signature_status(wire::get_signature_statuses::GetIndividualSignatureStatus status,
                                                std::uint64_t context_slot) {
    std::optional<std::string> err;
    if (status.err) err = status.err->to_string();
    return {context_slot, status.executed, std::move(err)};
}

// Without options, SendOptions defaults apply. The encoding is always Base64 so that it matches
// base64_encode, and minContextSlot is never sent.
ledger::Signature HttpRpcClient::send_transaction(crypto::ByteView transaction,
                                                  const std::optional<SendOptions>& options) {
    const SendOptions chosen = options.value_or(SendOptions{});
    const SendTransactionRequest request{
        0, crypto::base64_encode(transaction),
        SendTransactionConfig{TransactionEncoding::Base64, chosen.max_retries, std::nullopt, chosen.skip_preflight,
                              chosen.wait_for_execution}};
    // The node answers with bare text. parse_signature turns it into a Signature and fails with
    // INVALID_SIGNATURE_FORMAT when the text is not one.
    const auto signature = call_with<std::string>("sendTransaction", request);
    return parse_signature(signature, messages::INVALID_SIGNATURE_FORMAT);
}

ledger::Signature HttpRpcClient::request_airdrop(const ledger::Pubkey& pubkey, std::uint64_t kelvins) {
    using wire::request_airdrop::RequestAirdropRequest;
    const auto signature =
        call_with<std::string>("requestAirdrop", RequestAirdropRequest{0, pubkey.to_string(), kelvins});
    return parse_signature(signature, messages::INVALID_SIGNATURE_FORMAT);
}

// Every status carries the reply's context slot. The optional wrapper never holds nothing here,
// because the reading already refuses null elements.
types::SignatureStatuses HttpRpcClient::get_signature_statuses(const std::vector<ledger::Signature>& signatures) {
    using namespace wire::get_signature_statuses;
    auto response = call_with<GetSignatureStatusesResponse>(
        "getSignatureStatuses", GetSignatureStatusesRequest{0, base58_texts(std::span(signatures)), std::nullopt});
    const std::uint64_t slot = response.context.slot;
    return convert_list(std::move(response.value), [slot](GetIndividualSignatureStatus status) {
        return std::optional(convert_signature_status(std::move(status), slot));
    });
}

types::IsBlockhashValidResponse HttpRpcClient::is_blockhash_valid(const ledger::Hash& blockhash) {
    using namespace wire::is_blockhash_valid;
    const auto response =
        call_with<IsBlockhashValidResponse>("isBlockhashValid", IsBlockhashValidRequest{0, blockhash.to_string()});
    // Only the context slot and the flag are kept; the reply's other members are dropped.
    return {response.context.slot, response.value};
}

types::FeeResponse HttpRpcClient::get_fee_for_message(std::string_view message) {
    using namespace wire::get_fee_for_message;
    const GetFeeForMessageRequest request{0, std::string(message)};
    // The context slot is discarded, and a null fee stays absent in the result.
    return {call_with<GetFeeForMessageResponse>("getFeeForMessage", request).value};
}

types::ConfirmedTransaction HttpRpcClient::confirm_transaction(std::string_view signature,
                                                               const std::optional<ConfirmationSettings>& settings) {
    const ConfirmationSettings limits = settings.value_or(ConfirmationSettings{});
    // The signature is checked before any request, so malformed text fails at once with
    // INVALID_SIGNATURE and uses no attempts.
    const ledger::Signature parsed = parse_signature(signature, messages::INVALID_SIGNATURE);
    std::optional<error::VelmoError> last_failure;
    // With max_attempts 0 the loop runs no lookup and the method throws the time-out with no
    // cause. With 3 attempts and interval_ms 500 there are at most 3 lookups and 2 sleeps of 500
    // ms each.
    for (std::uint32_t attempt = 0; attempt < limits.max_attempts; ++attempt) {
        // The wait comes only between lookups, never before the first or after the last.
        if (attempt > 0) {
            // Nothing can stop this wait early: the sleep's result tells nothing here.
            (void)m_clock.sleep_for(runtime::Milliseconds(limits.interval_ms));
        }
        try {
            // Null: the node does not show the transaction yet, which is no failure.
            if (const std::optional<types::TransactionResponse> fetched = find_transaction(parsed)) {
                if (auto confirmed = confirmed_by(*fetched, signature)) return std::move(*confirmed);
            }
            // A successful lookup that decides nothing clears the earlier failure, so a later
            // time-out never blames an error that an older attempt raised.
            last_failure.reset();
        } catch (const error::VelmoError& failure) {
            // Whatever failed (the exchange, the reply), the next lookup may succeed; only the attempt limit ends the
            // loop.
            last_failure = failure;
        }
    }
    // Reached only after every attempt ended undecided.
    throw_confirmation_timeout(limits.max_attempts, signature, std::move(last_failure));
}

types::ConfirmedTransaction HttpRpcClient::send_and_confirm_transaction(
    crypto::ByteView transaction, const std::optional<SendAndConfirmSettings>& settings) {
    std::optional<SendOptions> options;
    std::optional<ConfirmationSettings> limits;
    if (settings) {
        // waitForExecution is always false here. Without settings, both parts fall back to their
        // own defaults.
        options = SendOptions{settings->max_retries, settings->skip_preflight, false};
        limits = ConfirmationSettings{settings->max_attempts, settings->interval_ms};
    }
    // The transaction is sent first, and a sending failure propagates without any confirmation
    // attempt. The returned signature is turned back into text and parsed again by
    // confirm_transaction.
    return confirm_transaction(send_transaction(transaction, options).to_string(), limits);
}

types::ConfirmedTransaction HttpRpcClient::request_airdrop_and_confirm(const ledger::Pubkey& pubkey,
                                                                       std::uint64_t kelvins) {
    // Confirmation always uses the default ConfirmationSettings, because this method takes no
    // limits.
    return confirm_transaction(request_airdrop(pubkey, kelvins).to_string());
}

}  // namespace velmo::rpc
