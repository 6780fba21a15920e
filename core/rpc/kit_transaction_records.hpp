#pragma once
// The kit's transaction and block records, as the RPC client returns them and as Python receives them: every key
// written in declaration order, an unset optional member as null, public keys and signatures as arrays of their
// byte values. A transaction's error is held as text: the node's raw error value as compact JSON, or for a
// signature status the chain's error text.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/kit_codecs.hpp"
#include "core/rpc/twin_records.hpp"

namespace velmo::rpc::types {

// The node's and the kit's twin, declared once (twin_records.hpp).
using MessageHeader = detail::MessageHeaderRecord<detail::KitFamily>;

/// The node's instruction declares "programIdIndex" last; this record declares it first.
struct CompiledInstruction {
    std::uint8_t program_id_index = 0;
    std::vector<std::uint8_t> accounts;  // indexes into the message's account keys
    std::string data;                    // as the node sent them

    static constexpr std::string_view kName = "CompiledInstruction";
    static constexpr auto fields() {
        using S = CompiledInstruction;
        return std::tuple{json::field("programIdIndex", &S::program_id_index), json::field("accounts", &S::accounts),
                          json::field("data", &S::data)};
    }
    friend bool operator==(const CompiledInstruction&, const CompiledInstruction&) = default;
};

/// A compiled message with parsed keys; the node's message holds base58 texts and puts "accountKeys" first.
struct TransactionMessage {
    MessageHeader header;
    std::vector<ledger::Pubkey> account_keys;
    std::vector<CompiledInstruction> instructions;

    static constexpr std::string_view kName = "TransactionMessage";
    static constexpr auto fields() {
        using S = TransactionMessage;
        return std::tuple{json::field("header", &S::header), json::field("accountKeys", &S::account_keys),
                          json::field("instructions", &S::instructions)};
    }
    friend bool operator==(const TransactionMessage&, const TransactionMessage&) = default;
};

struct TransactionData {
    std::vector<ledger::Signature> signatures;
    TransactionMessage message;
    std::int64_t valid_from = 0;  // milliseconds since the Unix epoch

    static constexpr std::string_view kName = "TransactionData";
    static constexpr auto fields() {
        using S = TransactionData;
        return std::tuple{json::field("signatures", &S::signatures), json::field("message", &S::message),
                          json::field("validFrom", &S::valid_from)};
    }
    friend bool operator==(const TransactionData&, const TransactionData&) = default;
};

struct InnerInstruction {
    std::uint8_t instruction_index = 0;
    CompiledInstruction instruction;

    static constexpr std::string_view kName = "InnerInstruction";
    static constexpr auto fields() {
        using S = InnerInstruction;
        return std::tuple{json::field("instructionIndex", &S::instruction_index),
                          json::field("instruction", &S::instruction)};
    }
    friend bool operator==(const InnerInstruction&, const InnerInstruction&) = default;
};

struct TransactionStatusMetadata {
    std::uint64_t fee = 0;
    /// The node's error value as compact JSON text: an error sent as a JSON string keeps its quotation marks.
    std::optional<std::string> err;
    std::optional<std::vector<std::string>> log_messages;
    std::optional<std::vector<InnerInstruction>> inner_instructions;
    std::optional<std::uint64_t> compute_units_consumed;

    static constexpr std::string_view kName = "TransactionStatusMetadata";
    static constexpr auto fields() {
        using S = TransactionStatusMetadata;
        return std::tuple{json::field("fee", &S::fee), json::field("err", &S::err),
                          json::field("logMessages", &S::log_messages),
                          json::field("innerInstructions", &S::inner_instructions),
                          json::field("computeUnitsConsumed", &S::compute_units_consumed)};
    }
    friend bool operator==(const TransactionStatusMetadata&, const TransactionStatusMetadata&) = default;
};

/// The result of get_transaction. The node's record spells the block keys in snake case and puts "transaction"
/// before "meta"; this one uses camelCase and puts "meta" first.
struct TransactionResponse {
    std::uint64_t block_height = 0;
    std::optional<std::int64_t> block_time;
    TransactionStatusMetadata meta;
    TransactionData transaction;

    static constexpr std::string_view kName = "TransactionResponse";
    static constexpr auto fields() {
        using S = TransactionResponse;
        return std::tuple{json::field("blockHeight", &S::block_height), json::field("blockTime", &S::block_time),
                          json::field("meta", &S::meta), json::field("transaction", &S::transaction)};
    }
    friend bool operator==(const TransactionResponse&, const TransactionResponse&) = default;
};

/// One transaction of a block.
struct TransactionWithMeta {
    TransactionData transaction;
    std::optional<TransactionStatusMetadata> meta;

    static constexpr std::string_view kName = "TransactionWithMeta";
    static constexpr auto fields() {
        using S = TransactionWithMeta;
        return std::tuple{json::field("transaction", &S::transaction), json::field("meta", &S::meta)};
    }
    friend bool operator==(const TransactionWithMeta&, const TransactionWithMeta&) = default;
};

/// The result of get_block; its block time is required, unlike a fetched transaction's.
struct BlockInfo {
    std::string blockhash;
    std::uint64_t block_height = 0;
    std::int64_t block_time = 0;
    std::optional<std::vector<TransactionWithMeta>> transactions;  // when the node sent them
    std::optional<std::vector<std::string>> signatures;            // likewise, as texts

    static constexpr std::string_view kName = "BlockInfo";
    static constexpr auto fields() {
        using S = BlockInfo;
        return std::tuple{json::field("blockhash", &S::blockhash), json::field("blockHeight", &S::block_height),
                          json::field("blockTime", &S::block_time), json::field("transactions", &S::transactions),
                          json::field("signatures", &S::signatures)};
    }
    friend bool operator==(const BlockInfo&, const BlockInfo&) = default;
};

/// One element of the get_transactions result.
struct TransactionInfo {
    std::string signature;
    std::uint64_t slot = 0;
    std::optional<std::int64_t> block_time;
    std::optional<std::string> err;  // compact JSON text, as in TransactionStatusMetadata
    std::optional<std::string> version;

    static constexpr std::string_view kName = "TransactionInfo";
    static constexpr auto fields() {
        using S = TransactionInfo;
        return std::tuple{json::field("signature", &S::signature), json::field("slot", &S::slot),
                          json::field("blockTime", &S::block_time), json::field("err", &S::err),
                          json::field("version", &S::version)};
    }
    friend bool operator==(const TransactionInfo&, const TransactionInfo&) = default;
};

/// One element of the get_signature_statuses result.
struct SignatureStatus {
    std::uint64_t slot = 0;
    bool executed = false;
    std::optional<std::string> err;  // the text of the chain's transaction error

    static constexpr std::string_view kName = "SignatureStatus";
    static constexpr auto fields() {
        using S = SignatureStatus;
        return std::tuple{json::field("slot", &S::slot), json::field("executed", &S::executed),
                          json::field("err", &S::err)};
    }
    friend bool operator==(const SignatureStatus&, const SignatureStatus&) = default;
};

/// The result of the confirmation operations.
struct ConfirmedTransaction {
    std::string signature;
    bool executed = false;
    std::optional<std::string> err;  // the error text of the transaction's metadata when it failed

    static constexpr std::string_view kName = "ConfirmedTransaction";
    static constexpr auto fields() {
        using S = ConfirmedTransaction;
        return std::tuple{json::field("signature", &S::signature), json::field("executed", &S::executed),
                          json::field("err", &S::err)};
    }
    friend bool operator==(const ConfirmedTransaction&, const ConfirmedTransaction&) = default;
};

/// The result of is_blockhash_valid: the slot of the reply's context and whether the node still accepts the
/// blockhash. No JSON form: the Python class hands back the flag alone.
struct IsBlockhashValidResponse {
    std::uint64_t slot = 0;
    bool value = false;

    friend bool operator==(const IsBlockhashValidResponse&, const IsBlockhashValidResponse&) = default;
};

/// One element of the get_triggered_transactions result; the node's twin, declared once (twin_records.hpp).
using TriggeredTransaction = detail::TriggeredTransactionRecord<detail::KitFamily>;

/// The result of get_fee_for_message, written as {"value": fee or null}.
struct FeeResponse {
    std::optional<std::uint64_t> value;

    static constexpr std::string_view kName = "FeeResponse";
    static constexpr auto fields() { return std::tuple{json::field("value", &FeeResponse::value)}; }
    friend bool operator==(const FeeResponse&, const FeeResponse&) = default;
};

/// One element of the get_signatures_for_address result, read straight from the node's JSON (an object by key,
/// an array of all four values by position) and written back with the same keys.
struct SignatureInfo {
    std::string signature;
    std::uint64_t block_height = 0;
    std::int64_t block_time = 0;
    std::optional<std::string> err;

    static constexpr std::string_view kName = "SignatureInfo";
    static constexpr auto fields() {
        using S = SignatureInfo;
        return std::tuple{json::field("signature", &S::signature), json::field("blockHeight", &S::block_height),
                          json::field("blockTime", &S::block_time), json::field("err", &S::err)};
    }
    friend bool operator==(const SignatureInfo&, const SignatureInfo&) = default;
};

}  // namespace velmo::rpc::types
