#pragma once
// Every type a node's result is decoded into, one list: the client decodes only these (HttpRpcClient::call_with
// refuses any other at compile time), and the fuzz target of node replies and the decoding tests walk the same
// list, so that a new method's result is covered where it is added.
//
// A result is read from the reply's text by the JSON reading rules (core/json/reader.hpp), as its value tree would
// be read: a record reads an object by key and an array by position, and any other kind, null included, fails with
// "invalid type: {}, expected struct <Name>"; a list reads an array only. Records nested in a result follow the
// same rules: optional records read null as absent, lists of records reserve at most a mebibyte up front,
// enumerations take their text or a one-key object whose value is null. Failures throw json::ReadError without a
// position; the client reports it inside "Failed to parse result: {}".
#include <cstdint>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "core/rpc/kit_epoch_change.hpp"
#include "core/rpc/kit_transaction_records.hpp"
#include "core/rpc/kit_network_records.hpp"
#include "core/rpc/wire_accounts.hpp"
#include "core/rpc/wire_rex.hpp"
#include "core/rpc/wire_subscription.hpp"
#include "core/rpc/wire_transaction.hpp"
#include "core/rpc/wire_transaction_status.hpp"
#include "core/rpc/wire_validators.hpp"
#include "core/rpc/wire_workflow.hpp"

namespace velmo::rpc {

using ResultTypes = std::tuple<
    // Plain values: heights, counts and balances, texts (health, signatures), lists of numbers.
    std::uint64_t, std::string, std::vector<std::uint64_t>, std::vector<std::uint32_t>,
    // Accounts.
    messages::get_balance::GetBalanceResponse, messages::get_account_info::AccountInfoResponse,
    messages::get_multiple_accounts::MultipleAccountsResponse, messages::get_all_accounts::GetAllAccountsResponse,
    messages::get_accounts_by_owner::GetAccountsByOwnerResponse, messages::get_stake_account::GetStakeAccountResponse,
    messages::get_token_account_balance::GetTokenAccountBalanceResponse,
    // Transactions.
    messages::get_transaction::GetTransactionResponse, messages::get_transactions::GetTransactionsResponse,
    messages::get_transaction_count::GetTransactionCountResponse,
    messages::get_signature_statuses::GetSignatureStatusesResponse, std::vector<types::SignatureInfo>,
    messages::get_fee_for_message::GetFeeForMessageResponse, messages::is_blockhash_valid::IsBlockhashValidResponse,
    // The chain and the network.
    messages::get_epoch_info::EpochInfoResponse,
    messages::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse, types::ValidatorHealth,
    messages::get_validator_accounts::GetValidatorAccountsResponse, messages::get_cluster_nodes::GetClusterNodesResponse,
    messages::get_connected_full_nodes::GetConnectedFullNodesResponse, types::SubmitEpochChangeResponse,
    // Subscriptions, workflows and REX.
    messages::get_subscription::GetSubscriptionResponse,
    messages::get_triggered_transactions::GetTriggeredTransactionsResponse, types::GetWorkflowLineageResponse,
    messages::get_rex_requests::GetRexRequestsResponse, messages::get_rex_missed_duties::GetRexMissedDutiesResponse>;

template <class R, class List = ResultTypes>
inline constexpr bool IS_RESULT_TYPE = false;
template <class R, class... Listed>
inline constexpr bool IS_RESULT_TYPE<R, std::tuple<Listed...>> = (std::is_same_v<R, Listed> || ...);

}  // namespace velmo::rpc
