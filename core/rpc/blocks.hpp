#pragma once
// The methods about blocks and the chain's progress: "getBlock", "getBlocks", "getBlockHeight", "getEpochInfo" and
// "getRecentValidatorConfigHash". types:: holds what the client returns, wire:: what goes to the node and comes back,
// one namespace per method (see accounts.hpp).
//
// A "getBlock" result is not read as a record: the readers at the end of this file read it member by member from
// the reply's located text (as its value tree would hold it), the block's own members, then each transaction and
// its metadata, with checks and texts of their own (messages.hpp). They only read the value and copy what they keep.
//
// Member lookup: a member is found when the value is an object holding the key, a null member included; a value
// of another kind has no members, so a non-object where an object belongs fails at the first member read from it.
// An integer is a JSON number without fraction or exponent that fits 64 bits (5.0, 1e3 and 2^64 are none).
//
// Every failure of a reader throws the `Rpc` VelmoError with code 0 and no status (client_error in
// conversions.hpp), and the first failure ends the read, in the order each reader's comment gives. "Fails as
// missing P" below means the text "missing or invalid field: P".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/json/record.hpp"
#include "core/json/source_node.hpp"
#include "core/rpc/transactions.hpp"

namespace velmo::rpc::types {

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

/// The result of get_epoch_info; the node's record puts "absoluteSlot" and "blockHeight" first.
struct EpochInfo {
    std::uint64_t epoch = 0;
    std::uint64_t slot_index = 0;
    std::uint64_t slots_in_epoch = 0;
    std::uint64_t absolute_slot = 0;
    std::uint64_t block_height = 0;
    std::optional<std::uint64_t> transaction_count;

    static constexpr std::string_view kName = "EpochInfo";
    static constexpr auto fields() {
        using S = EpochInfo;
        return std::tuple{json::field("epoch", &S::epoch),
                          json::field("slotIndex", &S::slot_index),
                          json::field("slotsInEpoch", &S::slots_in_epoch),
                          json::field("absoluteSlot", &S::absolute_slot),
                          json::field("blockHeight", &S::block_height),
                          json::field("transactionCount", &S::transaction_count)};
    }
    friend bool operator==(const EpochInfo&, const EpochInfo&) = default;
};

}  // namespace velmo::rpc::types

namespace velmo::rpc::wire {

namespace get_block {

enum class TransactionDetails : std::uint8_t { Full, Signatures, None };
constexpr std::array<std::string_view, 3> json_enum_texts(TransactionDetails) {
    return {"full", "signatures", "none"};
}

struct GetBlockConfig {
    TransactionDetails transaction_details = TransactionDetails::Full;

    static constexpr std::string_view kName = "GetBlockConfig";
    static constexpr auto fields() {
        return std::tuple{json::field("transactionDetails", &GetBlockConfig::transaction_details)};
    }
};

struct GetBlockRequest {
    std::uint16_t version = 0;
    std::uint64_t block_height = 0;
    std::optional<GetBlockConfig> config;

    static constexpr std::string_view kName = "GetBlockRequest";
    static constexpr auto fields() {
        using S = GetBlockRequest;
        return std::tuple{json::field("version", &S::version), json::field("blockHeight", &S::block_height),
                          json::field("config", &S::config)};
    }
};

}  // namespace get_block

namespace get_blocks {

struct GetBlocksRequest {
    std::uint16_t version = 0;
    std::uint64_t start_slot = 0;
    std::optional<std::uint64_t> end_slot;

    static constexpr std::string_view kName = "GetBlocksRequest";
    static constexpr auto fields() {
        using S = GetBlocksRequest;
        return std::tuple{json::field("version", &S::version), json::field("startSlot", &S::start_slot),
                          json::field("endSlot", &S::end_slot)};
    }
};

}  // namespace get_blocks

namespace get_block_height {

/// The whole params element of "getBlockHeight", despite its name.
struct RequestBlockHeightConfig {
    std::uint16_t version = 0;
    std::optional<std::uint64_t> min_context_slot;

    static constexpr std::string_view kName = "RequestBlockHeightConfig";
    static constexpr auto fields() {
        using S = RequestBlockHeightConfig;
        return std::tuple{json::field("version", &S::version), json::field("minContextSlot", &S::min_context_slot)};
    }
};

}  // namespace get_block_height

namespace get_epoch_info {

struct GetEpochInfoConfig {
    std::optional<std::uint64_t> min_context_slot;

    static constexpr std::string_view kName = "GetEpochInfoConfig";
    static constexpr auto fields() {
        return std::tuple{json::field("minContextSlot", &GetEpochInfoConfig::min_context_slot)};
    }
};

struct GetEpochInfoRequest {
    std::uint16_t version = 0;
    std::optional<GetEpochInfoConfig> config;

    static constexpr std::string_view kName = "GetEpochInfoRequest";
    static constexpr auto fields() {
        using S = GetEpochInfoRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};

/// A flat record: no context, no "version".
struct EpochInfoResponse {
    std::uint64_t absolute_slot = 0;
    std::uint64_t block_height = 0;
    std::uint64_t epoch = 0;
    std::uint64_t slot_index = 0;
    std::uint64_t slots_in_epoch = 0;
    std::optional<std::uint64_t> transaction_count;

    static constexpr std::string_view kName = "EpochInfoResponse";
    static constexpr auto fields() {
        using S = EpochInfoResponse;
        return std::tuple{json::field("absoluteSlot", &S::absolute_slot), json::field("blockHeight", &S::block_height),
                          json::field("epoch", &S::epoch),                json::field("slotIndex", &S::slot_index),
                          json::field("slotsInEpoch", &S::slots_in_epoch),
                          json::field("transactionCount", &S::transaction_count)};
    }
    friend bool operator==(const EpochInfoResponse&, const EpochInfoResponse&) = default;
};

}  // namespace get_epoch_info

namespace get_recent_validator_config_hash {

struct ValidatorConfigHashConfig {
    std::optional<std::string> type;

    static constexpr std::string_view kName = "ValidatorConfigHashConfig";
    static constexpr auto fields() { return std::tuple{json::field("type", &ValidatorConfigHashConfig::type)}; }
};

struct GetRecentValidatorConfigHashRequest {
    std::uint16_t version = 0;
    std::optional<ValidatorConfigHashConfig> config;

    static constexpr std::string_view kName = "GetRecentValidatorConfigHashRequest";
    static constexpr json::UnsetMembers kUnset = json::UnsetMembers::Omit;
    static constexpr auto fields() {
        using S = GetRecentValidatorConfigHashRequest;
        return std::tuple{json::field("version", &S::version), json::field("config", &S::config)};
    }
};

/// No context envelope.
struct GetRecentValidatorConfigHashResponse {
    std::uint16_t version = 0;
    std::uint64_t config_hash_prefix = 0;

    static constexpr std::string_view kName = "GetRecentValidatorConfigHashResponse";
    static constexpr auto fields() {
        using S = GetRecentValidatorConfigHashResponse;
        return std::tuple{json::defaulted("version", &S::version),
                          json::field("configHashPrefix", &S::config_hash_prefix)};
    }
    friend bool operator==(const GetRecentValidatorConfigHashResponse&,
                           const GetRecentValidatorConfigHashResponse&) = default;
};

}  // namespace get_recent_validator_config_hash

}  // namespace velmo::rpc::wire

namespace velmo::rpc {

types::EpochInfo convert_epoch_info(wire::get_epoch_info::EpochInfoResponse epoch);

/// Member `key` of `value` as a signed 64-bit integer (negative ones included); anything else, absence included,
/// fails as missing `key`.
[[nodiscard]] std::int64_t required_i64(const json::LocatedTreeNode& value, std::string_view key);

/// Member `key` of `value` as an unsigned 8-bit number. Anything but a non-negative integer, absence included,
/// fails as missing `key`; an integer above 255 fails with "{key} out of range: {number}".
[[nodiscard]] std::uint8_t parse_u8(const json::LocatedTreeNode& value, std::string_view key);

/// The three counts, read by parse_u8 in the order numRequiredSignatures, numReadonlySignedAccounts,
/// numReadonlyUnsignedAccounts; failures name the bare key.
[[nodiscard]] types::MessageHeader message_header_try_from(const json::LocatedTreeNode& header);

/// In order: "accounts" (absent fails as missing instruction.accounts; read as a list of numbers from 0 to 255,
/// else "invalid instruction.accounts: {reader's text}"), "data" (a string, else missing instruction.data),
/// "programIdIndex" (missing instruction.programIdIndex, or "programIdIndex out of range: {n}").
[[nodiscard]] types::CompiledInstruction compiled_instruction_try_from(const json::LocatedTreeNode& instruction);

/// In order: "innerInstructions" (absent or null: none; an array of entries, else "meta.innerInstructions is not
/// an array"; each entry's index is its "instructionIndex" when that key is present, else its "index", and must
/// be an integer from 0 to 255: missing innerInstruction.instructionIndex, or
/// "innerInstruction.instructionIndex out of range: {n}"; its "instruction" is required, missing
/// innerInstruction.instruction), "logMessages" (absent or null: none; else a list of texts, or
/// "invalid meta.logMessages: {reader's text}"), "err" (absent or null: none; else its text), "fee" (an unsigned
/// integer, else missing meta.fee), "computeUnitsConsumed" (an unsigned integer, anything else none).
[[nodiscard]] types::TransactionStatusMetadata transaction_status_metadata_try_from(const json::LocatedTreeNode& meta);

/// One element of a block's "transactions". In order: "transaction" (missing transaction); its "signatures" (an
/// array, else missing transaction.signatures; of strings, else missing transaction.signatures entry; each a
/// signature, else "invalid transaction signature: {parse error}"); its "message" (missing transaction.message);
/// the message's "accountKeys" (as the signatures, with transaction.message.accountKeys and
/// "invalid account key: {parse error}"), "instructions" (an array, else missing
/// transaction.message.instructions) and "header" (missing transaction.message.header); the transaction's
/// "validFrom" (missing transaction.validFrom); then "meta", absent or null for none.
[[nodiscard]] types::TransactionWithMeta transaction_with_meta_try_from(const json::LocatedTreeNode& transaction);

/// The block of a "getBlock" result asked for at `details`: the result's "value" member when the result is an
/// object holding one, else the result itself. Its members are read in this order, each failure with
/// "missing or invalid block field: {name}" unless said otherwise:
///   "transactions"  required at Full; when present an array (null fails too), each element read by
///                   transaction_with_meta_try_from, whose failure is returned unchanged;
///   "signatures"    required at Signatures; null leaves it unset; else a list of texts, or
///                   "invalid block field: signatures ({reader's text})";
///   "blockhash"     a string, anything else the empty text;
///   "blockHeight"   an unsigned 64-bit integer;
///   "blockTime"     a signed 64-bit integer.
/// The level only decides what is required: members sent beside it are read whatever the level.
[[nodiscard]] types::BlockInfo read_block_info(const json::LocatedTreeNode& result,
                                               wire::get_block::TransactionDetails details);

}  // namespace velmo::rpc
