// The methods about subscriptions, workflows and REX requests (subscriptions.hpp): their operations and the
// conversion of a subscription.
#include "core/rpc/subscriptions.hpp"

#include <string>
#include <utility>

#include "core/rpc/conversions.hpp"
#include "core/rpc/http_rpc_client.hpp"

namespace velmo::rpc {

namespace {

// Rebuilds a shared-family instruction as the kit's record by moving its program id and data over
// unchanged.
types::SubscriptionInstruction convert_subscription_instruction(wire::Instruction instruction) {
    // Each account meta is rebuilt member by member, and the accounts keep their order.
    auto accounts = convert_list(std::move(instruction.accounts), [](wire::AccountMeta meta) {
        return types::SubscriptionAccountMeta{std::move(meta.pubkey), meta.is_signer, meta.is_writable};
    });
    return {std::move(instruction.program_id), std::move(accounts), std::move(instruction.data)};
}

}  // namespace

// The static_cast maps the kind by value. Both Kind enums come from the one template, so
// Persistent and OneShot have the same values in each family. timestamp_range is copied as it is.
types::Subscription convert_subscription(wire::Subscription subscription) {
    // The kinds of both families come from one declaration (detail::SubscriptionFamily).
    return {static_cast<types::SubscriptionKind>(subscription.kind),
            std::move(subscription.topic),
            convert_list(std::move(subscription.instructions), convert_subscription_instruction),
            std::move(subscription.subscriber),
            std::move(subscription.event_account),
            subscription.timestamp_range};
}

types::Subscription HttpRpcClient::get_subscription(const ledger::Pubkey& subscriber, std::string_view nonce) {
    using namespace wire::get_subscription;
    const GetSubscriptionRequest request{0, subscriber.to_string(), std::string(nonce)};
    // Only the subscription is returned; the reply's version and context are dropped.
    return convert_subscription(call_with<GetSubscriptionResponse>("getSubscription", request).subscription);
}

std::vector<types::TriggeredTransaction> HttpRpcClient::get_triggered_transactions(
    const ledger::Pubkey& subscription_account, std::optional<std::uint32_t> limit) {
    using wire::get_triggered_transactions::GetTriggeredTransactionsResponse;
    // No request record: the account's text, then the limit as decimal text (never a JSON number).
    const auto write_params = [&](json::TextSink& sink) {
        // The array length is declared before writing. With limit 50 the params are [account,
        // "50"], and with no limit only [account] is sent.
        sink.begin_array(limit ? 2 : 1);
        sink.string(subscription_account.to_string());
        if (limit) sink.string(std::to_string(*limit));
        sink.end_array();
    };
    // request and decode are used instead of call_with because the params are written by hand
    // rather than from a request record.
    ReplyResult reply = request("getTriggeredTransactions", write_params);
    // Only the transactions are returned, and the reply's version is dropped.
    return decode<GetTriggeredTransactionsResponse>(reply).transactions;
}

types::GetWorkflowLineageResponse HttpRpcClient::get_workflow_lineage(const types::GetWorkflowLineageRequest& request) {
    using wire::get_workflow_lineage::GetWorkflowLineageRequest;
    // The version is always 0. An absent max_depth or include_events is passed on as absent.
    const GetWorkflowLineageRequest record{0, request.signature, request.max_depth, request.include_events};
    return call_with<types::GetWorkflowLineageResponse>("getWorkflowLineage", record);
}

std::vector<types::RexInfoAndDuties> HttpRpcClient::get_rex_requests(const ledger::Pubkey& creator,
                                                                     std::optional<std::string> nonce) {
    using namespace wire::get_rex_requests;
    // An absent nonce stays absent in the request.
    const GetRexRequestsRequest request{0, creator.to_string(), std::move(nonce)};
    return call_with<GetRexRequestsResponse>("getRexRequests", request).rex_requests;
}

std::vector<std::uint64_t> HttpRpcClient::get_rex_missed_duties(const ledger::Pubkey& creator,
                                                                std::string_view nonce) {
    using namespace wire::get_rex_missed_duties;
    const GetRexMissedDutiesRequest request{0, creator.to_string(), std::string(nonce)};
    // The rounds come back in the node's order, with repeats kept.
    return call_with<GetRexMissedDutiesResponse>("getRexMissedDuties", request).missed_duties_at_proposal_rounds;
}

}  // namespace velmo::rpc
