// The transaction and signature queries, in the order of the interface.
#include <span>
#include <string>

#include "core/rpc/conversions.hpp"
#include "core/rpc/result_types.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/request_transaction_records.hpp"

namespace velmo::rpc {

namespace {

// The node takes a list's limit in 16 bits; a larger one is sent as its low 16 bits (65536 as 0).
std::optional<std::uint16_t> node_limit(std::optional<std::uint32_t> limit) {
    // When no limit is given, no limit reaches the config.
    if (!limit) return std::nullopt;
    // The cast keeps the low 16 bits: 70000 is sent as 70000 - 65536 = 4464.
    return static_cast<std::uint16_t>(*limit);
}

}  // namespace

types::TransactionResponse HttpRpcClient::get_transaction(const ledger::Signature& signature) {
    using namespace messages::get_transaction;
    const GetTransactionRequest request{0, signature.to_string()};
    auto response = call_with<GetTransactionResponse>("getTransaction", request);
    // The transaction first: its failure ends the operation before the metadata is looked at.
    types::TransactionData transaction = convert_transaction_data(std::move(response.transaction));
    // Block height and time pass through unconverted; the converted transaction is moved into the
    // last member.
    return {response.block_height, response.block_time, convert_transaction_status_metadata(std::move(response.meta)),
            std::move(transaction)};
}

types::SignatureStatuses HttpRpcClient::get_signature_statuses(const std::vector<ledger::Signature>& signatures) {
    using namespace messages::get_signature_statuses;
    // The signatures go as base58 texts, in the caller's order.
    const GetSignatureStatusesRequest request{0, base58_texts(std::span(signatures)), std::nullopt};
    auto response = call_with<GetSignatureStatusesResponse>("getSignatureStatuses", request);
    // The slot is read before response.value is moved out, and it is captured by value so that
    // every converted status carries the reply's one slot.
    const std::uint64_t slot = response.context.slot;
    return convert_list(std::move(response.value), [slot](GetIndividualSignatureStatus status) {
        // Each status is wrapped in a present optional; a signature the node left out gets no
        // entry at all.
        return std::optional(convert_signature_status(std::move(status), slot));
    });
}

std::vector<types::TriggeredTransaction> HttpRpcClient::get_triggered_transactions(
    const ledger::Pubkey& subscription_account, std::optional<std::uint32_t> limit) {
    using messages::get_triggered_transactions::GetTriggeredTransactionsResponse;
    // No request record: the account's text, then the limit as decimal text (never a JSON number).
    const auto write_params = [&](json::TextSink& sink) {
        // The array's length is given before its elements: 2 with a limit, 1 without.
        sink.begin_array(limit ? 2 : 1);
        sink.string(subscription_account.to_string());
        // A limit of 25 goes as the text "25"; node_limit's 16-bit cut does not apply here.
        if (limit) sink.string(std::to_string(*limit));
        sink.end_array();
    };
    // decode_result decodes the reply directly, without the ResultTypes check of decode.
    ReplyResult reply = request("getTriggeredTransactions", write_params);
    return convert_list(decode_result<GetTriggeredTransactionsResponse>(reply).transactions,
                        convert_triggered_transaction);
}

std::vector<types::SignatureInfo> HttpRpcClient::get_signatures_for_address(
    const ledger::Pubkey& address, const std::optional<SignatureListConfig>& config) {
    using namespace messages::get_signatures_for_address;
    GetSignaturesForAddressRequest request{0, address.to_string(), std::nullopt};
    if (config) {
        // before and until pass unchanged; only the limit goes through node_limit.
        request.config = GetSignaturesForAddressConfig{node_limit(config->limit), config->before, config->until};
    }
    return call_with<std::vector<types::SignatureInfo>>("getSignaturesForAddress", request);
}

std::vector<types::TransactionInfo> HttpRpcClient::get_transactions(
    const std::optional<TransactionListConfig>& config) {
    using namespace messages::get_transactions;
    GetTransactionsRequest request{0, std::nullopt};
    if (config) {
        // The config's last two members are always sent absent.
        request.config = GetTransactionsConfig{node_limit(config->limit), config->before, std::nullopt, std::nullopt};
    }
    // The response's value list is converted in order by convert_transaction_info.
    return convert_list(call_with<GetTransactionsResponse>("getTransactions", request).value, convert_transaction_info);
}

}  // namespace velmo::rpc
