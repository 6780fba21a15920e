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

#include "core/rpc/accounts.hpp"
#include "core/rpc/blocks.hpp"
#include "core/rpc/network.hpp"
#include "core/rpc/sending.hpp"
#include "core/rpc/subscriptions.hpp"
#include "core/rpc/transactions.hpp"

namespace velmo::rpc {

using ResultTypes = std::tuple<
    // Plain values: heights, counts and balances, texts (health, signatures), lists of numbers.
    std::uint64_t, std::string, std::vector<std::uint64_t>, std::vector<std::uint32_t>,
    // Accounts.
    wire::get_balance::GetBalanceResponse, wire::get_account_info::AccountInfoResponse,
    wire::get_multiple_accounts::MultipleAccountsResponse, wire::get_all_accounts::GetAllAccountsResponse,
    wire::get_accounts_by_owner::GetAccountsByOwnerResponse, wire::get_stake_account::GetStakeAccountResponse,
    wire::get_token_account_balance::GetTokenAccountBalanceResponse,
    // Transactions.
    wire::get_transaction::GetTransactionResponse, wire::get_transactions::GetTransactionsResponse,
    wire::get_transaction_count::GetTransactionCountResponse,
    wire::get_signature_statuses::GetSignatureStatusesResponse, std::vector<types::SignatureInfo>,
    wire::get_fee_for_message::GetFeeForMessageResponse, wire::is_blockhash_valid::IsBlockhashValidResponse,
    // The chain and the network.
    wire::get_epoch_info::EpochInfoResponse,
    wire::get_recent_validator_config_hash::GetRecentValidatorConfigHashResponse, types::ValidatorHealth,
    wire::get_validator_accounts::GetValidatorAccountsResponse, wire::get_cluster_nodes::GetClusterNodesResponse,
    wire::get_connected_full_nodes::GetConnectedFullNodesResponse, types::SubmitEpochChangeResponse,
    // Subscriptions, workflows and REX.
    wire::get_subscription::GetSubscriptionResponse,
    wire::get_triggered_transactions::GetTriggeredTransactionsResponse, types::GetWorkflowLineageResponse,
    wire::get_rex_requests::GetRexRequestsResponse, wire::get_rex_missed_duties::GetRexMissedDutiesResponse>;

template <class R, class List = ResultTypes>
inline constexpr bool IS_RESULT_TYPE = false;
template <class R, class... Listed>
inline constexpr bool IS_RESULT_TYPE<R, std::tuple<Listed...>> = (std::is_same_v<R, Listed> || ...);

}  // namespace velmo::rpc
