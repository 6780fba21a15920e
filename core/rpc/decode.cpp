/*
 * Instantiates json::from_json_value once for each result type that decode.hpp declares as an
 * extern template, so these readers are compiled in this one file and every file including the
 * header uses these definitions instead of building its own. Each line names one response record
 * of the client's methods, or, for the workflow lineage, the kit's own record. The reading rules
 * themselves live in the template. This list has to match the header's extern declarations: a type
 * declared there without its line here can leave its reader undefined at link time.
 */
#include "core/rpc/decode.hpp"

namespace velmo::json {

template rpc::messages::get_balance::GetBalanceResponse
    from_json_value<rpc::messages::get_balance::GetBalanceResponse>(nlohmann::ordered_json);
template rpc::messages::get_epoch_info::EpochInfoResponse
    from_json_value<rpc::messages::get_epoch_info::EpochInfoResponse>(nlohmann::ordered_json);
// getTransaction's reader: a null result, for a transaction the node does not have, fails here
// with the invalid-type error, which the call reports as "Failed to parse result: …".
template rpc::messages::get_transaction::GetTransactionResponse
    from_json_value<rpc::messages::get_transaction::GetTransactionResponse>(nlohmann::ordered_json);
template rpc::messages::get_account_info::AccountInfoResponse
    from_json_value<rpc::messages::get_account_info::AccountInfoResponse>(nlohmann::ordered_json);
template rpc::messages::get_all_accounts::GetAllAccountsResponse
    from_json_value<rpc::messages::get_all_accounts::GetAllAccountsResponse>(nlohmann::ordered_json);
template rpc::messages::get_rex_requests::GetRexRequestsResponse
    from_json_value<rpc::messages::get_rex_requests::GetRexRequestsResponse>(nlohmann::ordered_json);
template rpc::messages::get_subscription::GetSubscriptionResponse
    from_json_value<rpc::messages::get_subscription::GetSubscriptionResponse>(nlohmann::ordered_json);
template rpc::messages::get_transactions::GetTransactionsResponse
    from_json_value<rpc::messages::get_transactions::GetTransactionsResponse>(nlohmann::ordered_json);
// get_cluster_nodes reads this through decode_result directly, not through the client's decode
// step.
template rpc::messages::get_cluster_nodes::GetClusterNodesResponse
    from_json_value<rpc::messages::get_cluster_nodes::GetClusterNodesResponse>(nlohmann::ordered_json);
template rpc::messages::get_stake_account::GetStakeAccountResponse
    from_json_value<rpc::messages::get_stake_account::GetStakeAccountResponse>(nlohmann::ordered_json);
template rpc::messages::is_blockhash_valid::IsBlockhashValidResponse
    from_json_value<rpc::messages::is_blockhash_valid::IsBlockhashValidResponse>(nlohmann::ordered_json);
template rpc::messages::get_fee_for_message::GetFeeForMessageResponse
    from_json_value<rpc::messages::get_fee_for_message::GetFeeForMessageResponse>(nlohmann::ordered_json);
// This is the one entry that is a kit type rather than a wire record: get_workflow_lineage decodes
// the result straight into it, with no conversion afterwards.
template rpc::types::GetWorkflowLineageResponse
    from_json_value<rpc::types::GetWorkflowLineageResponse>(nlohmann::ordered_json);
template rpc::messages::get_accounts_by_owner::GetAccountsByOwnerResponse
    from_json_value<rpc::messages::get_accounts_by_owner::GetAccountsByOwnerResponse>(nlohmann::ordered_json);
template rpc::messages::get_multiple_accounts::MultipleAccountsResponse
    from_json_value<rpc::messages::get_multiple_accounts::MultipleAccountsResponse>(nlohmann::ordered_json);
template rpc::messages::get_rex_missed_duties::GetRexMissedDutiesResponse
    from_json_value<rpc::messages::get_rex_missed_duties::GetRexMissedDutiesResponse>(nlohmann::ordered_json);
template rpc::messages::get_transaction_count::GetTransactionCountResponse
    from_json_value<rpc::messages::get_transaction_count::GetTransactionCountResponse>(nlohmann::ordered_json);
template rpc::messages::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse
    from_json_value<rpc::messages::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse>(
        nlohmann::ordered_json);
template rpc::messages::get_signature_statuses::GetSignatureStatusesResponse
    from_json_value<rpc::messages::get_signature_statuses::GetSignatureStatusesResponse>(nlohmann::ordered_json);
template rpc::messages::get_validator_accounts::GetValidatorAccountsResponse
    from_json_value<rpc::messages::get_validator_accounts::GetValidatorAccountsResponse>(nlohmann::ordered_json);
// This result is itself a list, so its reader takes an array only and fails on any other kind,
// expecting "a sequence".
template rpc::messages::get_connected_full_nodes::GetConnectedFullNodesResponse
    from_json_value<rpc::messages::get_connected_full_nodes::GetConnectedFullNodesResponse>(nlohmann::ordered_json);
template rpc::messages::get_token_account_balance::GetTokenAccountBalanceResponse
    from_json_value<rpc::messages::get_token_account_balance::GetTokenAccountBalanceResponse>(nlohmann::ordered_json);
// get_triggered_transactions reads this; its params are written by hand rather than from a request
// record.
template rpc::messages::get_triggered_transactions::GetTriggeredTransactionsResponse
    from_json_value<rpc::messages::get_triggered_transactions::GetTriggeredTransactionsResponse>(
        nlohmann::ordered_json);

}  // namespace velmo::json
