// The methods about blocks and the chain's progress (blocks.hpp): their operations, and the readers of a block.
#include "core/rpc/blocks.hpp"

#include <algorithm>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/json/member.hpp"
#include "core/json/read_error.hpp"
#include "core/json/reader.hpp"
#include "core/json/tree_teardown.hpp"
#include "core/rpc/conversions.hpp"
#include "core/rpc/http_rpc_client.hpp"
#include "core/rpc/messages.hpp"
#include "core/text/fill.hpp"

namespace velmo::rpc {

namespace {

using wire::get_block::TransactionDetails;
using Node = json::LocatedTreeNode;
using json::find_member;
using json::signed_integer;
using json::unsigned_integer;

// Joins a failure's prefix with its path or name, for example MISSING_BLOCK_FIELD and "blockTime".
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}

[[noreturn]] void fail(std::string message) { throw client_error(std::move(message)); }

[[noreturn]] void fail_missing(std::string_view path) {
    fail(concat({messages::MISSING_TRANSACTION_FIELD, path}));
}

[[noreturn]] void fail_block_field(std::string_view name) {
    fail(concat({messages::MISSING_BLOCK_FIELD, name}));
}

// The name and the decimal number are filled into OUT_OF_RANGE in that order, so 300 under
// "programIdIndex" names both; 255 and below pass unchanged.
std::uint8_t narrow_to_u8(std::uint64_t number, std::string_view name) {
    if (number > std::numeric_limits<std::uint8_t>::max()) {
        fail(text::fill(messages::OUT_OF_RANGE, {name, std::to_string(number)}));
    }
    return static_cast<std::uint8_t>(number);
}

// Returns false for an absent member as well as for one of another kind, so a single test covers
// both cases.
bool is(const std::optional<Node>& value, json::ValueKind kind) { return value && value->kind() == kind; }

// Reads every element of a JSON array in order; the first failure ends the read. The bounded reserve follows
// the JSON reader's rule: an array of tiny elements must not make us reserve far larger ones up front.
template <class T, class ReadOne>
std::vector<T> read_each(Node array, ReadOne read_one) {
    // The size is taken once and elements are read by index, in array order. An empty array
    // reserves nothing and returns an empty list.
    const std::size_t count = array.size();
    std::vector<T> list;
    // Capped so that a long array reserves at most MAX_LIST_RESERVE_BYTES worth of T; beyond that
    // the vector grows as elements are pushed.
    list.reserve(std::min(count, json::MAX_LIST_RESERVE_BYTES / sizeof(T)));
    for (std::size_t i = 0; i < count; ++i) list.push_back(read_one(array.element(i)));
    return list;
}

// A copy of the value read by the JSON reader's rules; its failure becomes `failure` filled with the reader's text.
template <class T>
T read_copy(const Node& value, std::string_view failure) {
    // Only json::ReadError is translated; any other exception from read_node passes through
    // unchanged.
    try {
        return json::read_node<T>(value);
    } catch (const json::ReadError& error) {
        // `failure` is filled with the reader's text as its only value, for example
        // INVALID_LOG_MESSAGES with the reader's complaint about a non-string element.
        fail(text::fill(failure, {error.text()}));
    }
}

// A list of base58 keys or signatures at `path`: an array of strings, each parsed by `parse` (parse_signature or
// parse_pubkey), whose failure text starts with `lead_in`.
template <class Value>
std::vector<Value> read_base58_list(const std::optional<Node>& array, std::string_view path,
                                    std::string_view entry_path, Value (*parse)(std::string_view, std::string_view),
                                    std::string_view lead_in) {
    // Absence and a wrong kind both fail as missing `path`; only after this check is the optional
    // dereferenced.
    if (!is(array, json::ValueKind::Array)) fail_missing(path);
    return read_each<Value>(*array, [&](const Node& entry) {
        // Checked before parse, so that a number or null entry names `entry_path` instead of
        // reaching the base58 parser.
        if (entry.kind() != json::ValueKind::String) fail_missing(entry_path);
        return parse(entry.text(), lead_in);
    });
}

// A non-object element has no members, so it fails as missing innerInstruction.instructionIndex.
types::InnerInstruction inner_instruction_try_from(const Node& entry) {
    // "instructionIndex" wins whenever the key is there, even with an unusable value; "index" is the older name.
    std::optional<Node> index = find_member(entry, "instructionIndex");
    // Only an absent key falls back. A present null "instructionIndex" is kept and then fails,
    // even beside a valid "index".
    if (!index) index = find_member(entry, "index");
    const auto number = unsigned_integer(index);
    if (!number) fail_missing("innerInstruction.instructionIndex");
    types::InnerInstruction inner;
    inner.instruction_index = narrow_to_u8(*number, "innerInstruction.instructionIndex");
    const std::optional<Node> instruction = find_member(entry, "instruction");
    if (!instruction) fail_missing("innerInstruction.instruction");
    // Failures inside name instruction.* paths, because the same reader serves a message's own
    // instructions.
    inner.instruction = compiled_instruction_try_from(*instruction);
    return inner;
}

// Returns a copy of either the "value" member or the result. A present null "value" is still
// chosen, and the later required members then fail against it.
Node block_object(const Node& result) { return find_member(result, "value").value_or(result); }


// Exact and case-sensitive: "Signatures" or "full" ask for full details like no text at all.
TransactionDetails transaction_details_from(std::optional<std::string_view> text) {
    if (text == "signatures") return TransactionDetails::Signatures;
    if (text == "none") return TransactionDetails::None;
    return TransactionDetails::Full;
}

}  // namespace

// Any signed 64-bit integer passes, zero and negatives included; the failure text names the bare
// key.
std::int64_t required_i64(const Node& value, std::string_view key) {
    const auto number = signed_integer(find_member(value, key));
    if (!number) fail_missing(key);
    return *number;
}

// There are two failure texts, both under the bare key: one for an absent value or anything but a
// non-negative integer, and one for a number above 255.
std::uint8_t parse_u8(const Node& value, std::string_view key) {
    const auto number = unsigned_integer(find_member(value, key));
    if (!number) fail_missing(key);
    return narrow_to_u8(*number, key);
}

// The first missing or out-of-range count ends the read, so at most one of the three is reported.
types::MessageHeader message_header_try_from(const Node& header) {
    types::MessageHeader out;
    out.num_required_signatures = parse_u8(header, "numRequiredSignatures");
    out.num_readonly_signed_accounts = parse_u8(header, "numReadonlySignedAccounts");
    out.num_readonly_unsigned_accounts = parse_u8(header, "numReadonlyUnsignedAccounts");
    return out;
}

types::CompiledInstruction compiled_instruction_try_from(const Node& instruction) {
    types::CompiledInstruction out;
    const std::optional<Node> accounts = find_member(instruction, "accounts");
    // Only presence is checked here; element kinds and ranges are left to read_copy's reader.
    if (!accounts) fail_missing("instruction.accounts");
    out.accounts = read_copy<std::vector<std::uint8_t>>(*accounts, messages::INVALID_INSTRUCTION_ACCOUNTS);
    const std::optional<Node> data = find_member(instruction, "data");
    if (!is(data, json::ValueKind::String)) fail_missing("instruction.data");
    // Reached only after the String check above, so the node is known to hold a string.
    out.data = data->take_string();
    // Absent or unusable names the dotted path; a number above 255 names the bare key.
    const auto index = unsigned_integer(find_member(instruction, "programIdIndex"));
    if (!index) fail_missing("instruction.programIdIndex");
    out.program_id_index = narrow_to_u8(*index, "programIdIndex");
    return out;
}

types::TransactionStatusMetadata transaction_status_metadata_try_from(const Node& meta) {
    types::TransactionStatusMetadata out;
    const std::optional<Node> inner = find_member(meta, "innerInstructions");
    // Absent and null are treated alike; a present object or number fails with the fixed
    // not-an-array text.
    if (inner && inner->kind() != json::ValueKind::Null) {
        if (inner->kind() != json::ValueKind::Array) fail(std::string(messages::INNER_INSTRUCTIONS_NOT_ARRAY));
        out.inner_instructions = read_each<types::InnerInstruction>(*inner, inner_instruction_try_from);
    }
    const std::optional<Node> logs = find_member(meta, "logMessages");
    if (logs && logs->kind() != json::ValueKind::Null) {
        out.log_messages = read_copy<std::vector<std::string>>(*logs, messages::INVALID_LOG_MESSAGES);
    }
    const std::optional<Node> err = find_member(meta, "err");
    if (err && err->kind() != json::ValueKind::Null) {
        // The error node becomes an owned tree for transaction_error_text. That temporary lives to
        // the end of the statement, after the text is built, so only the text is kept.
        out.err = transaction_error_text(*json::OwnedTree(err->take_tree()));
    }
    const auto fee = unsigned_integer(find_member(meta, "fee"));
    if (!fee) fail_missing("meta.fee");
    out.fee = *fee;
    // Optional in the strongest sense: a value of any other kind is dropped, not refused.
    out.compute_units_consumed = unsigned_integer(find_member(meta, "computeUnitsConsumed"));
    return out;
}

types::TransactionWithMeta transaction_with_meta_try_from(const Node& transaction) {
    const std::optional<Node> tx = find_member(transaction, "transaction");
    // A non-object "transaction" passes this presence test and then fails as missing
    // transaction.signatures.
    if (!tx) fail_missing("transaction");
    types::TransactionWithMeta out;
    types::TransactionData& data = out.transaction;
    data.signatures = read_base58_list(find_member(*tx, "signatures"), "transaction.signatures",
                                       "transaction.signatures entry", parse_signature,
                                       messages::BLOCK_INVALID_TRANSACTION_SIGNATURE);
    const std::optional<Node> message = find_member(*tx, "message");
    if (!message) fail_missing("transaction.message");
    data.message.account_keys = read_base58_list(find_member(*message, "accountKeys"),
                                                 "transaction.message.accountKeys",
                                                 "transaction.message.accountKeys entry", parse_pubkey,
                                                 messages::BLOCK_INVALID_ACCOUNT_KEY);
    const std::optional<Node> instructions = find_member(*message, "instructions");
    if (!is(instructions, json::ValueKind::Array)) fail_missing("transaction.message.instructions");
    // Instructions are read in order, and the first one that fails ends the transaction's read.
    data.message.instructions = read_each<types::CompiledInstruction>(*instructions, compiled_instruction_try_from);
    const std::optional<Node> header = find_member(*message, "header");
    if (!header) fail_missing("transaction.message.header");
    data.message.header = message_header_try_from(*header);
    // Read from the transaction, not the message, and after the header, so header failures are
    // reported first.
    const auto valid_from = signed_integer(find_member(*tx, "validFrom"));
    if (!valid_from) fail_missing("transaction.validFrom");
    data.valid_from = *valid_from;
    const std::optional<Node> meta = find_member(transaction, "meta");
    // Absent and null both leave meta unset; anything else must read as metadata, or the whole
    // block read fails.
    if (meta && meta->kind() != json::ValueKind::Null) out.meta = transaction_status_metadata_try_from(*meta);
    return out;
}

types::BlockInfo read_block_info(const Node& result, wire::get_block::TransactionDetails details) {
    using wire::get_block::TransactionDetails;
    const Node block = block_object(result);
    types::BlockInfo info;
    const std::optional<Node> transactions = find_member(block, "transactions");
    // At Full an absent member fails, while at Signatures or None it passes. A present null or
    // object fails at any level, and [] passes at any level.
    if (transactions ? transactions->kind() != json::ValueKind::Array : details == TransactionDetails::Full) {
        fail_block_field("transactions");
    }
    // Present members are read whatever the level, so a None request whose reply still carries
    // transactions reads them all.
    if (transactions) {
        info.transactions = read_each<types::TransactionWithMeta>(*transactions, transaction_with_meta_try_from);
    }
    const std::optional<Node> signatures = find_member(block, "signatures");
    // An absent member fails only at Signatures; a present null leaves info.signatures unset at
    // every level.
    if (!signatures) {
        if (details == TransactionDetails::Signatures) fail_block_field("signatures");
    } else if (signatures->kind() != json::ValueKind::Null) {
        info.signatures = read_copy<std::vector<std::string>>(*signatures, messages::INVALID_BLOCK_SIGNATURES);
    }
    const std::optional<Node> blockhash = find_member(block, "blockhash");
    // A missing or non-string blockhash is not a failure; info.blockhash keeps its initial value.
    if (is(blockhash, json::ValueKind::String)) info.blockhash = blockhash->take_string();
    const auto height = unsigned_integer(find_member(block, "blockHeight"));
    // Required at every level; a negative or fractional height fails like an absent one.
    if (!height) fail_block_field("blockHeight");
    info.block_height = *height;
    const auto time = signed_integer(find_member(block, "blockTime"));
    if (!time) fail_block_field("blockTime");
    info.block_time = *time;
    return info;
}

// The six values are passed by position, so their order here must match EpochInfo's member order.
types::EpochInfo convert_epoch_info(wire::get_epoch_info::EpochInfoResponse epoch) {
    return {epoch.epoch,         epoch.slot_index,  epoch.slots_in_epoch,
            epoch.absolute_slot, epoch.block_height, epoch.transaction_count};
}

types::BlockInfo HttpRpcClient::get_block(std::uint64_t block_height,
                                          std::optional<std::string_view> transaction_details) {
    // The same level is used for the request and for reading the reply, so what read_block_info
    // requires matches what was asked for.
    const TransactionDetails details = transaction_details_from(transaction_details);
    // The configuration is always sent, so that the node never falls back on a level of its own.
    const wire::get_block::GetBlockRequest record{0, block_height, wire::get_block::GetBlockConfig{details}};
    ReplyResult reply = record_request("getBlock", record);
    // The reply's value and node form the located node that the readers walk. Any reader failure
    // leaves as a client_error.
    return read_block_info(Node(reply.value(), reply.node()), details);
}

std::vector<std::uint64_t> HttpRpcClient::get_blocks(std::uint64_t start_height,
                                                     std::optional<std::uint64_t> end_height) {
    using wire::get_blocks::GetBlocksRequest;
    // end_height is sent as given, an absent one included. The reply must read as a list of
    // unsigned 64-bit heights.
    return call_with<std::vector<std::uint64_t>>("getBlocks", GetBlocksRequest{0, start_height, end_height});
}

// Sends the same request as get_block_height_with_config with no minimum context slot.
std::uint64_t HttpRpcClient::get_block_height() { return get_block_height_with_config(std::nullopt); }


std::uint64_t HttpRpcClient::get_block_height_with_config(std::optional<std::uint64_t> min_context_slot) {
    using wire::get_block_height::RequestBlockHeightConfig;
    return call_with<std::uint64_t>("getBlockHeight", RequestBlockHeightConfig{0, min_context_slot});
}

types::EpochInfo HttpRpcClient::get_epoch_info() {
    using namespace wire::get_epoch_info;
    // "config" is always sent, as {"minContextSlot": null}.
    const GetEpochInfoRequest request{0, GetEpochInfoConfig{}};
    // convert_epoch_info copies the reply's six values into the client's EpochInfo.
    return convert_epoch_info(call_with<EpochInfoResponse>("getEpochInfo", request));
}

ledger::ConfigHashPrefix HttpRpcClient::get_config_hash_prefix() {
    using namespace wire::get_recent_validator_config_hash;
    // Only the reply's config_hash_prefix member is returned.
    return call_with<GetRecentValidatorConfigHashResponse>("getRecentValidatorConfigHash",
                                                           GetRecentValidatorConfigHashRequest{})
        .config_hash_prefix;
}

}  // namespace velmo::rpc
