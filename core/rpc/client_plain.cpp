// The operations that send one request and take a value out of its result, in the order of the interface.
#include "core/rpc/conversions.hpp"
#include "core/rpc/result_types.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/request_account_records.hpp"
#include "core/rpc/request_transaction_records.hpp"

namespace velmo::rpc {

// Sends the key as its base58 text and returns the response's value member; per RESEND_RULES, the
// request may go again on a fresh connection.
std::uint64_t HttpRpcClient::get_balance(const ledger::Pubkey& pubkey) {
    using namespace messages::get_balance;
    return call_with<GetBalanceResponse>("getBalance", GetBalanceRequest{0, pubkey.to_string()}).value;
}

// Passes no minimum slot, so the node is asked for its height with no slot to reach first.
std::uint64_t HttpRpcClient::get_block_height() { return get_block_height_with_config(std::nullopt); }

std::uint64_t HttpRpcClient::get_block_height_with_config(std::optional<std::uint64_t> min_context_slot) {
    using messages::get_block_height::RequestBlockHeightConfig;
    // The result is decoded as a bare number, with no wrapper record around it.
    return call_with<std::uint64_t>("getBlockHeight", RequestBlockHeightConfig{0, min_context_slot});
}

std::uint64_t HttpRpcClient::get_transaction_count() {
    using namespace messages::get_transaction_count;
    return call_with<GetTransactionCountResponse>("getTransactionCount", GetTransactionCountRequest{}).value;
}

std::uint64_t HttpRpcClient::get_minimum_balance_for_rent_exemption(std::uint64_t data_length) {
    using messages::get_minimum_balance_for_rent_exemption::GetMinimumBalanceForRentExemptionRequest;
    // data_length goes into the record unchanged, and the result is a bare number of kelvin.
    return call_with<std::uint64_t>("getMinimumBalanceForRentExemption",
                                    GetMinimumBalanceForRentExemptionRequest{0, data_length});
}

types::Subscription HttpRpcClient::get_subscription(const ledger::Pubkey& subscriber, std::string_view nonce) {
    using namespace messages::get_subscription;
    // The nonce view is copied into an owned string for the record.
    const GetSubscriptionRequest request{0, subscriber.to_string(), std::string(nonce)};
    // Only the wire record's subscription member is converted; a conversion error is thrown after
    // the node has already answered.
    return convert_subscription(call_with<GetSubscriptionResponse>("getSubscription", request).subscription);
}

types::EpochInfo HttpRpcClient::get_epoch_info() {
    using namespace messages::get_epoch_info;
    // "config" is always sent, as {"minContextSlot": null}.
    const GetEpochInfoRequest request{0, GetEpochInfoConfig{}};
    // The whole decoded response, not one member of it, goes to convert_epoch_info.
    return convert_epoch_info(call_with<EpochInfoResponse>("getEpochInfo", request));
}

types::FeeResponse HttpRpcClient::get_fee_for_message(std::string_view message) {
    using namespace messages::get_fee_for_message;
    const GetFeeForMessageRequest request{0, std::string(message)};
    // The fee response is built from the decoded value member alone.
    return {call_with<GetFeeForMessageResponse>("getFeeForMessage", request).value};
}

types::GetWorkflowLineageResponse HttpRpcClient::get_workflow_lineage(const types::GetWorkflowLineageRequest& request) {
    using messages::get_workflow_lineage::GetWorkflowLineageRequest;
    // The kit's request is copied field by field into the wire record, and the result decodes
    // straight into the kit's response type with no conversion step.
    const GetWorkflowLineageRequest wire{0, request.signature, request.max_depth, request.include_events};
    return call_with<types::GetWorkflowLineageResponse>("getWorkflowLineage", wire);
}

std::string HttpRpcClient::get_health() {
    // getHealth's result is read as a bare string, the node's health text as it is.
    return call_with<std::string>("getHealth", messages::get_health::GetHealthRequest{});
}

types::ValidatorHealth HttpRpcClient::get_validator_health() {
    return call_with<types::ValidatorHealth>("getValidatorHealth",
                                             messages::get_validator_health::GetValidatorHealthRequest{});
}

std::vector<types::ConnectedNode> HttpRpcClient::get_connected_full_nodes() {
    using namespace messages::get_connected_full_nodes;
    // The decoded response is itself the list, so it goes to convert_list whole.
    auto nodes = call_with<GetConnectedFullNodesResponse>("getConnectedFullNodes", GetConnectedFullNodesRequest{});
    // Nodes keep the node's order; the first one that fails to convert ends the operation with no
    // list.
    return convert_list(std::move(nodes), convert_connected_node);
}

ledger::ConfigHashPrefix HttpRpcClient::get_config_hash_prefix() {
    using namespace messages::get_recent_validator_config_hash;
    // Only the config_hash_prefix member of the decoded record is returned.
    return call_with<GetRecentValidatorConfigHashResponse>("getRecentValidatorConfigHash",
                                                           GetRecentValidatorConfigHashRequest{})
        .config_hash_prefix;
}

std::vector<std::uint64_t> HttpRpcClient::get_blocks(std::uint64_t start_height,
                                                     std::optional<std::uint64_t> end_height) {
    using messages::get_blocks::GetBlocksRequest;
    // An absent end_height leaves the upper bound to the node.
    return call_with<std::vector<std::uint64_t>>("getBlocks", GetBlocksRequest{0, start_height, end_height});
}

std::vector<types::ValidatorAccountInfo> HttpRpcClient::get_validator_accounts(bool use_frozen) {
    using namespace messages::get_validator_accounts;
    auto response = call_with<GetValidatorAccountsResponse>("getValidatorAccounts",
                                                            GetValidatorAccountsRequest{0, use_frozen});
    // The list sits in the response's value member; it is moved out and converted in order.
    return convert_list(std::move(response.value), convert_validator_account_info);
}

std::vector<types::RexInfoAndDuties> HttpRpcClient::get_rex_requests(const ledger::Pubkey& creator,
                                                                     std::optional<std::string> nonce) {
    using namespace messages::get_rex_requests;
    // The optional nonce is taken by value so that it can be moved into the record.
    const GetRexRequestsRequest request{0, creator.to_string(), std::move(nonce)};
    return convert_list(call_with<GetRexRequestsResponse>("getRexRequests", request).rex_requests,
                        convert_rex_info_and_duties);
}

std::vector<std::uint64_t> HttpRpcClient::get_rex_missed_duties(const ledger::Pubkey& creator,
                                                                std::string_view nonce) {
    using namespace messages::get_rex_missed_duties;
    const GetRexMissedDutiesRequest request{0, creator.to_string(), std::string(nonce)};
    // Only the list of proposal rounds is returned, in the node's order.
    return call_with<GetRexMissedDutiesResponse>("getRexMissedDuties", request).missed_duties_at_proposal_rounds;
}

std::vector<types::ClusterNodeInfo> HttpRpcClient::get_cluster_nodes() {
    using messages::get_cluster_nodes::GetClusterNodesResponse;
    // There is no request record here: write_null_params writes the params, and decode_result
    // decodes the reply directly, without the ResultTypes check of decode.
    ReplyResult reply = request("getClusterNodes", write_null_params<json::TextSink>);
    auto response = decode_result<GetClusterNodesResponse>(reply);
    // The nodes list is moved out, and each entry is converted by convert_cluster_node_info.
    return convert_list(std::move(response.nodes), convert_cluster_node_info);
}

std::vector<std::uint32_t> HttpRpcClient::get_connected_validators() {
    return call_with<std::vector<std::uint32_t>>("getConnectedValidators",
                                                 messages::get_connected_validators::GetConnectedValidatorsRequest{});
}

}  // namespace velmo::rpc
