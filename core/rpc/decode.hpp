#pragma once
// The decoding of the node's results. The client takes the "result" member out of a parsed reply and hands its
// value to json::from_json_value of the method's result type (decode_result, json_rpc.hpp):
//   a record (GetBalanceResponse, ...)     an object is read by key, an array by position; any other kind, null
//                                          included, fails with "invalid type: {}, expected struct <Name>";
//   a list (getConnectedFullNodes)         an array only; any other kind fails expecting "a sequence".
// Records nested in a result are read by the same rules: optional records read null as absent, lists of records
// reserve at most a mebibyte up front, enumerations take their text or a one-key object whose value is null.
// Failures throw json::ReadError; its text carries no position, and the client reports it inside
// "Failed to parse result: {}". The value is consumed: texts and lists move into the record.
//
// The readers of the results declared in the wire_* headers are compiled once (decode.cpp): a file that reads one
// includes this header, which declares those instantiations. Any other result type (the kit's validator health,
// epoch-change answer and signature list) instantiates the same template where it is used.
#include <nlohmann/json.hpp>

#include "core/json/reader.hpp"
#include "core/rpc/wire_accounts.hpp"
#include "core/rpc/wire_rex.hpp"
#include "core/rpc/wire_subscription.hpp"
#include "core/rpc/wire_transaction.hpp"
#include "core/rpc/wire_transaction_status.hpp"
#include "core/rpc/wire_validators.hpp"
#include "core/rpc/wire_workflow.hpp"

namespace velmo::json {

extern template rpc::messages::get_balance::GetBalanceResponse
    from_json_value<rpc::messages::get_balance::GetBalanceResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_epoch_info::EpochInfoResponse
    from_json_value<rpc::messages::get_epoch_info::EpochInfoResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_transaction::GetTransactionResponse
    from_json_value<rpc::messages::get_transaction::GetTransactionResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_account_info::AccountInfoResponse
    from_json_value<rpc::messages::get_account_info::AccountInfoResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_all_accounts::GetAllAccountsResponse
    from_json_value<rpc::messages::get_all_accounts::GetAllAccountsResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_rex_requests::GetRexRequestsResponse
    from_json_value<rpc::messages::get_rex_requests::GetRexRequestsResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_subscription::GetSubscriptionResponse
    from_json_value<rpc::messages::get_subscription::GetSubscriptionResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_transactions::GetTransactionsResponse
    from_json_value<rpc::messages::get_transactions::GetTransactionsResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_cluster_nodes::GetClusterNodesResponse
    from_json_value<rpc::messages::get_cluster_nodes::GetClusterNodesResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_stake_account::GetStakeAccountResponse
    from_json_value<rpc::messages::get_stake_account::GetStakeAccountResponse>(nlohmann::ordered_json);
extern template rpc::messages::is_blockhash_valid::IsBlockhashValidResponse
    from_json_value<rpc::messages::is_blockhash_valid::IsBlockhashValidResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_fee_for_message::GetFeeForMessageResponse
    from_json_value<rpc::messages::get_fee_for_message::GetFeeForMessageResponse>(nlohmann::ordered_json);
extern template rpc::types::GetWorkflowLineageResponse
    from_json_value<rpc::types::GetWorkflowLineageResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_accounts_by_owner::GetAccountsByOwnerResponse
    from_json_value<rpc::messages::get_accounts_by_owner::GetAccountsByOwnerResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_multiple_accounts::MultipleAccountsResponse
    from_json_value<rpc::messages::get_multiple_accounts::MultipleAccountsResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_rex_missed_duties::GetRexMissedDutiesResponse
    from_json_value<rpc::messages::get_rex_missed_duties::GetRexMissedDutiesResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_transaction_count::GetTransactionCountResponse
    from_json_value<rpc::messages::get_transaction_count::GetTransactionCountResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse
    from_json_value<rpc::messages::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse>(
        nlohmann::ordered_json);
extern template rpc::messages::get_signature_statuses::GetSignatureStatusesResponse
    from_json_value<rpc::messages::get_signature_statuses::GetSignatureStatusesResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_validator_accounts::GetValidatorAccountsResponse
    from_json_value<rpc::messages::get_validator_accounts::GetValidatorAccountsResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_connected_full_nodes::GetConnectedFullNodesResponse
    from_json_value<rpc::messages::get_connected_full_nodes::GetConnectedFullNodesResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_token_account_balance::GetTokenAccountBalanceResponse
    from_json_value<rpc::messages::get_token_account_balance::GetTokenAccountBalanceResponse>(nlohmann::ordered_json);
extern template rpc::messages::get_triggered_transactions::GetTriggeredTransactionsResponse
    from_json_value<rpc::messages::get_triggered_transactions::GetTriggeredTransactionsResponse>(
        nlohmann::ordered_json);

}  // namespace velmo::json
