#pragma once
// The methods that look transactions up: "getTransaction", "getTransactions", "getTransactionCount" and
// "getSignaturesForAddress". types:: holds what the client returns (keys and signatures as arrays of their byte
// values, a transaction's error as text: the node's raw error value as compact JSON), wire:: what goes to the node
// and comes back, one namespace per method (see accounts.hpp): signatures and keys stay base58 text, instruction
// data the text the node sent, and the metadata's "err" the JSON value the node wrote.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/ledger/pubkey.hpp"
#include "core/ledger/signature.hpp"
#include "core/rpc/kit_codecs.hpp"
#include "core/rpc/response_context.hpp"

namespace velmo::rpc::types {

/// A compiled message's header, the node's record and the kit's alike.
struct MessageHeader {
    std::uint8_t num_required_signatures = 0;
    std::uint8_t num_readonly_signed_accounts = 0;
    std::uint8_t num_readonly_unsigned_accounts = 0;

    static constexpr std::string_view kName = "MessageHeader";
    static constexpr auto fields() {
        using S = MessageHeader;
        return std::tuple{json::field("numRequiredSignatures", &S::num_required_signatures),
                          json::field("numReadonlySignedAccounts", &S::num_readonly_signed_accounts),
                          json::field("numReadonlyUnsignedAccounts", &S::num_readonly_unsigned_accounts)};
    }
    friend bool operator==(const MessageHeader&, const MessageHeader&) = default;
};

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

namespace velmo::rpc::wire {

namespace get_transaction {

struct GetTransactionRequest {
    std::uint16_t version = 0;
    std::string signature;

    static constexpr std::string_view kName = "GetTransactionRequest";
    static constexpr auto fields() {
        using S = GetTransactionRequest;
        return std::tuple{json::field("version", &S::version), json::field("signature", &S::signature)};
    }
};

/// The program-id index is declared last: the positional form is [accounts, data, programIdIndex].
struct Instruction {
    std::vector<std::uint8_t> accounts;  // indices into the message's account keys
    std::string data;
    std::uint8_t program_id_index = 0;

    static constexpr std::string_view kName = "Instruction";
    static constexpr auto fields() {
        using S = Instruction;
        return std::tuple{json::field("accounts", &S::accounts), json::field("data", &S::data),
                          json::field("programIdIndex", &S::program_id_index)};
    }
    friend bool operator==(const Instruction&, const Instruction&) = default;
};

struct TransactionMessage {
    std::vector<std::string> account_keys;  // base58
    types::MessageHeader header;
    std::vector<Instruction> instructions;

    static constexpr std::string_view kName = "TransactionMessage";
    static constexpr auto fields() {
        using S = TransactionMessage;
        return std::tuple{json::field("accountKeys", &S::account_keys), json::field("header", &S::header),
                          json::field("instructions", &S::instructions)};
    }
    friend bool operator==(const TransactionMessage&, const TransactionMessage&) = default;
};

struct Transaction {
    std::vector<std::string> signatures;  // base58
    TransactionMessage message;
    std::int64_t valid_from = 0;  // milliseconds since the Unix epoch

    static constexpr std::string_view kName = "Transaction";
    static constexpr auto fields() {
        using S = Transaction;
        return std::tuple{json::field("signatures", &S::signatures), json::field("message", &S::message),
                          json::field("validFrom", &S::valid_from)};
    }
    friend bool operator==(const Transaction&, const Transaction&) = default;
};

/// One inner instruction: exactly one instruction per entry.
struct InnerInstructionEntry {
    std::uint8_t instruction_index = 0;
    Instruction instruction;

    static constexpr std::string_view kName = "InnerInstructionEntry";
    static constexpr auto fields() {
        using S = InnerInstructionEntry;
        return std::tuple{json::field("instructionIndex", &S::instruction_index),
                          json::field("instruction", &S::instruction)};
    }
    friend bool operator==(const InnerInstructionEntry&, const InnerInstructionEntry&) = default;
};

/// The positional form may leave off the last two members; only "fee" is required in the keyed form.
struct TransactionStatusMetadata {
    std::optional<json::OwnedTree> err;  // kept whole, key order and all
    std::uint64_t fee = 0;
    std::optional<std::vector<std::string>> log_messages;
    std::optional<std::vector<InnerInstructionEntry>> inner_instructions;
    std::optional<std::uint64_t> compute_units_consumed;

    static constexpr std::string_view kName = "TransactionStatusMetadata";
    static constexpr auto fields() {
        using S = TransactionStatusMetadata;
        return std::tuple{json::field("err", &S::err), json::field("fee", &S::fee),
                          json::field("logMessages", &S::log_messages),
                          json::field("innerInstructions", &S::inner_instructions).trailing(),
                          json::field("computeUnitsConsumed", &S::compute_units_consumed).trailing()};
    }
    friend bool operator==(const TransactionStatusMetadata&, const TransactionStatusMetadata&) = default;
};

/// The block keys are snake case; there is no "value".
struct GetTransactionResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
    std::uint64_t block_height = 0;
    std::optional<std::int64_t> block_time;
    Transaction transaction;
    TransactionStatusMetadata meta;

    static constexpr std::string_view kName = "GetTransactionResponse";
    static constexpr auto fields() {
        using S = GetTransactionResponse;
        return std::tuple{json::defaulted("version", &S::version), json::field("context", &S::context),
                          json::field("block_height", &S::block_height), json::field("block_time", &S::block_time),
                          json::field("transaction", &S::transaction), json::field("meta", &S::meta)};
    }
    friend bool operator==(const GetTransactionResponse&, const GetTransactionResponse&) = default;
};

}  // namespace get_transaction

namespace get_transactions {

struct GetTransactionsConfig {
    std::optional<std::uint16_t> limit;
    std::optional<std::string> before;
    std::optional<std::string> encoding;
    std::optional<std::uint8_t> max_supported_transaction_version;

    static constexpr std::string_view kName = "GetTransactionsConfig";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetTransactionsConfig;
        return std::tuple{json::field("limit", &S::limit), json::field("before", &S::before),
                          json::field("encoding", &S::encoding),
                          json::field("maxSupportedTransactionVersion", &S::max_supported_transaction_version)};
    }
};

struct GetTransactionsRequest {
    std::uint16_t version = 0;
    std::optional<GetTransactionsConfig> config;

    static constexpr std::string_view kName = "GetTransactionsRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetTransactionsRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};

struct TransactionInfo {
    std::string signature;  // base58
    std::uint64_t slot = 0;
    std::uint64_t block_height = 0;
    std::optional<std::int64_t> block_time;
    std::optional<json::OwnedTree> err;  // kept whole
    std::optional<std::string> memo;
    std::optional<std::string> version;  // the transaction's version text, not the defaulted u16 of a result

    static constexpr std::string_view kName = "TransactionInfo";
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
    std::vector<TransactionInfo> value;

    static constexpr std::string_view kName = "GetTransactionsResponse";
    static constexpr auto fields() {
        using S = GetTransactionsResponse;
        return std::tuple{json::field("context", &S::context), json::field("value", &S::value)};
    }
    friend bool operator==(const GetTransactionsResponse&, const GetTransactionsResponse&) = default;
};

}  // namespace get_transactions

namespace get_transaction_count {

struct GetTransactionCountRequest {
    std::uint16_t version = 0;

    static constexpr std::string_view kName = "GetTransactionCountRequest";
    static constexpr auto fields() { return std::tuple{json::field("version", &GetTransactionCountRequest::version)}; }
};

struct GetTransactionCountResponse {
    std::uint16_t version = 0;
    RpcResponseContext context;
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

namespace get_signatures_for_address {

struct GetSignaturesForAddressConfig {
    std::optional<std::uint16_t> limit;
    std::optional<std::string> before;
    std::optional<std::string> until;

    static constexpr std::string_view kName = "GetSignaturesForAddressConfig";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetSignaturesForAddressConfig;
        return std::tuple{json::field("limit", &S::limit), json::field("before", &S::before),
                          json::field("until", &S::until)};
    }
};

struct GetSignaturesForAddressRequest {
    std::uint16_t version = 0;
    std::string address;
    std::optional<GetSignaturesForAddressConfig> config;

    static constexpr std::string_view kName = "GetSignaturesForAddressRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetSignaturesForAddressRequest;
        return std::tuple{json::field("version", &S::version), json::field("address", &S::address),
                          json::field("config", &S::config)};
    }
};

}  // namespace get_signatures_for_address

}  // namespace velmo::rpc::wire

namespace velmo::rpc {

/// The signatures parsed in order ("Invalid transaction signature: {}"), then the message as
/// convert_transaction_message.
types::TransactionData convert_transaction_data(wire::get_transaction::Transaction transaction);
/// The account keys parsed in order ("Invalid account key: {}"); header and instructions copied.
types::TransactionMessage convert_transaction_message(wire::get_transaction::TransactionMessage message);
/// Cannot fail; `err`, when the node sent one, becomes transaction_error_text of it.
types::TransactionStatusMetadata convert_transaction_status_metadata(
    wire::get_transaction::TransactionStatusMetadata meta);
/// `blockHeight` and `memo` are dropped; `err` as in convert_transaction_status_metadata.
types::TransactionInfo convert_transaction_info(wire::get_transactions::TransactionInfo info);

}  // namespace velmo::rpc
