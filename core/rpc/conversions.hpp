#pragma once
// What every method family's conversions share (each family's own are declared in its header): the client's own
// errors, base58 texts parsed with a lead-in, lists converted element by element, and a transaction's raw error
// value as text.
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

/// A transaction's error value as compact JSON: no blanks, object keys in the node's order, a JSON string with
/// its quotation marks. Cannot fail.
std::string transaction_error_text(const nlohmann::ordered_json& err);

}  // namespace velmo::rpc
