/*
 * Each struct lists its JSON keys in fields() as json::field or json::defaulted pairs, in
 * declaration order, and the readers in core/json/record.hpp fill the members from a reply by
 * those keys, with kName naming the record. Most results wrap their payload in an
 * RpcResponseContext plus "value", while the triggered-transactions and config-hash results carry
 * their members at the top level. Optional members take an absent or null key as empty. The
 * defaulted operator== compares every member, kept JSON trees included, so parsed results can be
 * checked against expected ones.
 */
#pragma once
// The node's results about sent transactions: "getTransactions", "getSignatureStatuses",
// "getTriggeredTransactions", "getTransactionCount", "getFeeForMessage", "isBlockhashValid" and
// "getRecentValidatorConfigHash". A signature status's "err" is parsed into the chain's TransactionError; the
// "err" of a transaction summary is kept as the JSON value the node wrote.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/ledger/transaction_error.hpp"
#include "core/rpc/ledger_error_codecs.hpp"
#include "core/rpc/response_context.hpp"
#include "core/rpc/twin_records.hpp"

namespace velmo::rpc::messages {

namespace get_transactions {

// One summary per fetched transaction; its block keys are camelCase ("blockHeight", "blockTime"),
// unlike the snake-case block keys of the getTransaction result.
struct TransactionInfo {
    std::string signature;  // base58
    std::uint64_t slot = 0;
    std::uint64_t block_height = 0;
    // Empty when the node sent null or left the key out, the same as the other optional members
    // below.
    std::optional<std::int64_t> block_time;
    std::optional<json::OwnedTree> err;  // kept whole
    std::optional<std::string> memo;
    std::optional<std::string> version;  // the transaction's version text, not the defaulted u16 of a result

    static constexpr std::string_view kName = "TransactionInfo";
    // The tuple order follows the members, so a new member needs both a declaration and a field
    // entry in the same place.
    static constexpr auto fields() {
        using S = TransactionInfo;
        return std::tuple{json::field("signature", &S::signature),      json::field("slot", &S::slot),
                          json::field("blockHeight", &S::block_height), json::field("blockTime", &S::block_time),
                          json::field("err", &S::err),                  json::field("memo", &S::memo),
                          json::field("version", &S::version)};
    }
    friend bool operator==(const TransactionInfo&, const TransactionInfo&) = default;
};

struct GetTransactionsResponse {
    RpcResponseContext context;
    // Summaries in the order the node sent them; an empty array gives an empty vector.
    std::vector<TransactionInfo> value;

    static constexpr std::string_view kName = "GetTransactionsResponse";
    static constexpr auto fields() {
        using S = GetTransactionsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const GetTransactionsResponse&, const GetTransactionsResponse&) = default;
};

}  // namespace get_transactions

namespace is_blockhash_valid {

/// No "version": such a key is skipped like any undeclared one.
struct IsBlockhashValidResponse {
    RpcResponseContext context;
    // Defaults to false, but a reply without "value" is read through json::field like the context,
    // not through json::defaulted.
    bool value = false;

    static constexpr std::string_view kName = "IsBlockhashValidResponse";
    static constexpr auto fields() {
        using S = IsBlockhashValidResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const IsBlockhashValidResponse&, const IsBlockhashValidResponse&) = default;
};

}  // namespace is_blockhash_valid

namespace get_transaction_count {

struct GetTransactionCountResponse {
    // Read through json::defaulted, unlike the required context and value, so a reply that carries
    // no "version" still reads.
    std::uint16_t version = 0;
    RpcResponseContext context;
    // The count itself, a plain unsigned 64-bit number with no kelvin or other unit attached.
    std::uint64_t value = 0;

    static constexpr std::string_view kName = "GetTransactionCountResponse";
    static constexpr auto fields() {
        using S = GetTransactionCountResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value)};
    }
    friend bool operator==(const GetTransactionCountResponse&, const GetTransactionCountResponse&) = default;
};

}  // namespace get_transaction_count

namespace get_fee_for_message {

struct GetFeeForMessageResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    // Optional, unlike the count result's value, so a null "value" reads as empty instead of
    // failing the whole result.
    std::optional<std::uint64_t> value;

    static constexpr std::string_view kName = "GetFeeForMessageResponse";
    static constexpr auto fields() {
        using S = GetFeeForMessageResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value)};
    }
    friend bool operator==(const GetFeeForMessageResponse&, const GetFeeForMessageResponse&) = default;
};

}  // namespace get_fee_for_message

namespace get_signature_statuses {

struct GetIndividualSignatureStatus {
    std::uint64_t slot = 0;
    // Decoded into the chain's TransactionError by the codecs of ledger_error_codecs.hpp, not kept
    // as text; empty when the node wrote null.
    std::optional<ledger::TransactionError> err;
    // Required like "slot", so a status without "executed" fails to read rather than defaulting to
    // false.
    bool executed = false;

    static constexpr std::string_view kName = "GetIndividualSignatureStatus";
    static constexpr auto fields() {
        using S = GetIndividualSignatureStatus;
        return std::tuple{json::field("slot", &S::slot), json::field("err", &S::err),
                          json::field("executed", &S::executed)};
    }
    friend bool operator==(const GetIndividualSignatureStatus&, const GetIndividualSignatureStatus&) = default;
};

/// One status per signature asked about; a null element is refused, not read as an unknown signature.
struct GetSignatureStatusesResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    // Elements are not optional, which is why a null element is refused; index i holds the status
    // of the i-th signature asked about.
    std::vector<GetIndividualSignatureStatus> value;

    static constexpr std::string_view kName = "GetSignatureStatusesResponse";
    static constexpr auto fields() {
        using S = GetSignatureStatusesResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("value", &S::value)};
    }
    friend bool operator==(const GetSignatureStatusesResponse&, const GetSignatureStatusesResponse&) = default;
};

}  // namespace get_signature_statuses

namespace get_triggered_transactions {

// The node's and the kit's twin, declared once (twin_records.hpp).
using TriggeredTransaction = detail::TriggeredTransactionRecord<detail::WireFamily>;

/// No context envelope.
struct GetTriggeredTransactionsResponse {
    std::uint16_t version = 0;
    // Elements are the WireFamily instance of the twin record; the kit's TriggeredTransaction is a
    // distinct type, so the client converts each one.
    std::vector<TriggeredTransaction> transactions;

    static constexpr std::string_view kName = "GetTriggeredTransactionsResponse";
    static constexpr auto fields() {
        using S = GetTriggeredTransactionsResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("transactions", &S::transactions)};
    }
    friend bool operator==(const GetTriggeredTransactionsResponse&, const GetTriggeredTransactionsResponse&) =
        default;
};

}  // namespace get_triggered_transactions

namespace get_recent_validator_config_hash {

/// No context envelope.
struct GetRecentValidatorConfigHashResponse {
    std::uint16_t version = 0;
    // A plain number read from "configHashPrefix", not a hash text; it sits beside "version"
    // because this result has no context.
    std::uint64_t config_hash_prefix = 0;

    static constexpr std::string_view kName = "GetRecentValidatorConfigHashResponse";
    static constexpr auto fields() {
        using S = GetRecentValidatorConfigHashResponse;
        return std::tuple{json::defaulted("version", &S::version),
                          json::field("configHashPrefix", &S::config_hash_prefix)};
    }
    // Spans two lines only for length; it behaves like every other defaulted comparison in this
    // file.
    friend bool operator==(const GetRecentValidatorConfigHashResponse&,
                           const GetRecentValidatorConfigHashResponse&) = default;
};

}  // namespace get_recent_validator_config_hash

}  // namespace velmo::rpc::messages
