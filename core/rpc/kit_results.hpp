#pragma once
// What each operation of the RPC client returns, and so what Python receives: the Python class writes the result
// with json::to_json_value and converts that value into dicts and lists.
//
//   operation                                 result                                  written as
//   get_account_info                          AccountInfo                             (the class builds its own dict)
//   get_multiple_accounts                     MultipleAccounts                        [account or null, ...]
//   get_all_accounts                          std::vector<AllAccountsEntry>           [{...}, ...]
//   get_accounts_by_owner                     AccountsByOwnerPage                     [[{...}, ...], pagination or null]
//   get_token_account_balance                 TokenBalance                            {...}
//   get_subscription                          types::Subscription                     {...}
//   get_workflow_lineage                      GetWorkflowLineageResponse              {...}
//   get_transaction                           TransactionResponse                     {...}
//   get_block                                 BlockInfo                               {...}
//   get_transactions                          std::vector<TransactionInfo>            [{...}, ...]
//   get_signature_statuses                    SignatureStatuses                       [status or null, ...]
//   get_signatures_for_address                std::vector<SignatureInfo>              [{...}, ...]
//   get_triggered_transactions                std::vector<TriggeredTransaction>       [{...}, ...]
//   confirm_transaction, request_airdrop_and_confirm, send_and_confirm_transaction
//                                             ConfirmedTransaction                    {...}
//   get_fee_for_message                       FeeResponse                             {"value": fee or null}
//   get_epoch_info                            EpochInfo                               {...}
//   get_stake_account                         StakeAccount                            {...} or null
//   get_validator_accounts                    std::vector<ValidatorAccountInfo>       [{...}, ...]
//   get_cluster_nodes                         std::vector<ClusterNodeInfo>            [{...}, ...]
//   get_connected_full_nodes                  std::vector<ConnectedNode>              [{...}, ...]
//   get_rex_requests                          std::vector<RexInfoAndDuties>           [{...}, ...]
//   get_validator_health                      ValidatorHealth                         {"status": text}
//   send_admin_transaction                    SubmitEpochChangeResponse               {"success": flag}
//
// Lists keep the node's order, and the client never matches them against what it asked for. The subscription and
// workflow-lineage records are read straight from the node's JSON and declared with the node's records.
#include <optional>
#include <utility>
#include <vector>

#include "core/rpc/kit_account_records.hpp"
#include "core/rpc/kit_epoch_change.hpp"
#include "core/rpc/kit_network_records.hpp"
#include "core/rpc/kit_transaction_records.hpp"

namespace velmo::rpc::types {

/// One entry per entry of the node's list; an address without account gives an empty entry.
using MultipleAccounts = std::vector<std::optional<AccountInfo>>;
/// The accounts of an owner and, when the node has more, where the next page starts; written as an array of two.
using AccountsByOwnerPage = std::pair<std::vector<OwnerAccount>, std::optional<PaginationInfo>>;
/// One entry per status the node returned, every one present (a null in the node's list fails the reading).
using SignatureStatuses = std::vector<std::optional<SignatureStatus>>;
/// Empty when no stake account exists at the address.
using StakeAccount = std::optional<StakeAccountInfo>;

}  // namespace velmo::rpc::types
