#pragma once
// The node's result of "getTransaction": one fetched transaction with its signatures, compiled message and
// execution metadata. Signatures and keys stay base58 text, instruction data the text the node sent, and the
// metadata's "err" the JSON value the node wrote (not parsed into a TransactionError).
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/json/record.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/rpc/response_context.hpp"
#include "core/rpc/twin_records.hpp"

namespace velmo::rpc::messages::get_transaction {

// The node's and the kit's twin, declared once (twin_records.hpp).
using MessageHeader = detail::MessageHeaderRecord<detail::WireFamily>;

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
    MessageHeader header;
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

}  // namespace velmo::rpc::messages::get_transaction
