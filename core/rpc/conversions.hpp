#pragma once
// How the node client turns what it reads from the node into the kit's records, and the kit's keys and
// signatures into request texts.
//
// Each element conversion takes one wire record by value and moves its members over. Most cannot fail; those
// that parse a base58 text of the reply throw error::VelmoError `Rpc` (code 0, no status) with the parse error's
// text after the lead-in of messages.hpp. Lists go through convert_list: the same length and order, or the first
// element's error and no list.
//
// A transaction's error reaches the kit's records as text: where the reply carries the error as a raw JSON value
// (a fetched transaction's metadata, the recent-transactions list) it is that value written back as compact JSON
// (transaction_error_text); where it carries the chain's TransactionError (a signature status), it is that
// error's display text.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/error/velmo_error.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/kit_results.hpp"
#include "core/rpc/wire_accounts.hpp"
#include "core/rpc/wire_rex.hpp"
#include "core/rpc/wire_subscription.hpp"
#include "core/rpc/wire_transaction.hpp"
#include "core/rpc/wire_transaction_status.hpp"
#include "core/rpc/wire_validators.hpp"

namespace velmo::rpc {

/// The `Rpc` error of a fault the client finds itself: `message`, code 0, no status.
error::VelmoError client_error(std::string message);

/// Parses base58 text; throws client_error(`lead_in` + the parse error's text).
ledger::Pubkey parse_pubkey(std::string_view text, std::string_view lead_in);
ledger::Signature parse_signature(std::string_view text, std::string_view lead_in);

/// The base58 texts of keys or signatures, in order (the lists of getMultipleAccounts and
/// getSignatureStatuses). Cannot fail.
template <class Value>
std::vector<std::string> base58_texts(std::span<const Value> values) {
    std::vector<std::string> texts;
    texts.reserve(values.size());
    for (const Value& value : values) texts.push_back(value.to_string());
    return texts;
}

/// `convert` applied to every element of `list`, in order. The first element that throws ends the conversion
/// with its error; the elements already converted are dropped.
template <class From, class Convert>
auto convert_list(std::vector<From> list, Convert convert) {
    std::vector<std::invoke_result_t<Convert, From&&>> converted;
    converted.reserve(list.size());  // the list is already in memory, so its length is no claim of the peer
    for (From& element : list) converted.push_back(convert(std::move(element)));
    return converted;
}

// Accounts.

/// The node's account with its owner parsed; throws "Invalid owner public key: {}".
types::AccountInfo convert_api_account(shared::AccountInfoResponseValue account);
/// An absent entry stays absent; a present one as convert_api_account.
std::optional<types::AccountInfo> convert_optional_account(std::optional<shared::AccountInfoResponseValue> account);
/// The address stays the node's text, unchecked; the account as convert_api_account.
types::AllAccountsEntry convert_all_accounts_entry(messages::get_all_accounts::AllAccountsEntry entry);
/// The address parsed first ("Invalid account pubkey: {}"), then the account as convert_api_account.
types::OwnerAccount convert_owner_account(messages::get_accounts_by_owner::OwnerAccount entry);
types::PaginationInfo convert_pagination_info(messages::get_accounts_by_owner::PaginationInfo pagination);
types::StakeAccountInfo convert_stake_account_info(messages::get_stake_account::StakeAccountInfo stake);
types::TokenBalance convert_token_balance(messages::get_token_account_balance::TokenAccountBalance balance);

// Transactions and signatures.

/// The signatures parsed in order ("Invalid transaction signature: {}"), then the message as
/// convert_transaction_message.
types::TransactionData convert_transaction_data(messages::get_transaction::Transaction transaction);
/// The account keys parsed in order ("Invalid account key: {}"); header and instructions copied.
types::TransactionMessage convert_transaction_message(messages::get_transaction::TransactionMessage message);
/// Cannot fail; `err`, when the node sent one, becomes transaction_error_text of it.
types::TransactionStatusMetadata convert_transaction_status_metadata(
    messages::get_transaction::TransactionStatusMetadata meta);
/// `blockHeight` and `memo` are dropped; `err` as in convert_transaction_status_metadata.
types::TransactionInfo convert_transaction_info(messages::get_transactions::TransactionInfo info);
/// The status of one signature, at `context_slot` (the reply's, not the entry's own slot); `err` is the
/// TransactionError's display text.
types::SignatureStatus convert_signature_status(messages::get_signature_statuses::GetIndividualSignatureStatus status,
                                                std::uint64_t context_slot);
types::TriggeredTransaction convert_triggered_transaction(
    messages::get_triggered_transactions::TriggeredTransaction transaction);
/// A transaction's error value as compact JSON: no blanks, object keys in the node's order, a JSON string with
/// its quotation marks. Cannot fail.
std::string transaction_error_text(const nlohmann::ordered_json& err);

// The node and its network.

types::EpochInfo convert_epoch_info(messages::get_epoch_info::EpochInfoResponse epoch);
/// The same subscription in the kit's family; instructions and their accounts keep their order.
types::Subscription convert_subscription(shared::Subscription subscription);
types::RexInfoAndDuties convert_rex_info_and_duties(messages::get_rex_requests::RexInfoAndDuties request);
types::ClusterNodeInfo convert_cluster_node_info(messages::get_cluster_nodes::ClusterNodeInfo node);
/// Keeps seven of the node's eighteen members.
types::ValidatorAccountInfo convert_validator_account_info(
    messages::get_validator_accounts::ValidatorAccountInfo validator);
/// A [public key, milliseconds] pair of getConnectedFullNodes.
types::ConnectedNode convert_connected_node(messages::get_connected_full_nodes::ConnectedFullNode node);

}  // namespace velmo::rpc
