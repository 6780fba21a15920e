/*
 * Reads a getBlock result, held as nlohmann ordered JSON, into the client's block, transaction and
 * metadata records, and throws client_error at the first member that is absent, of the wrong kind
 * or out of range. read_block_info picks the block object and reads its members. It hands each
 * transaction element to transaction_with_meta_try_from, which reads signatures and account keys
 * through read_base58_list, instructions through compiled_instruction_try_from, then the header
 * and the metadata. Shared helpers build the failure texts, narrow counts to eight bits and read
 * arrays element by element. No state is kept between calls.
 */
#include "core/rpc/block_reader.hpp"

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
#include "core/rpc/conversions.hpp"
#include "core/rpc/messages.hpp"

namespace velmo::rpc {

namespace {

using Json = nlohmann::ordered_json;
using json::find_member;
using json::signed_integer;
using json::unsigned_integer;

// Joins the parts in order with nothing between them, so {"missing or invalid field: ",
// "meta.fee"} gives "missing or invalid field: meta.fee".
std::string concat(std::initializer_list<std::string_view> parts) {
    std::string out;
    for (const std::string_view part : parts) out += part;
    return out;
}

// Every failure of these readers leaves through here as a client_error. [[noreturn]] lets callers
// dereference an optional right after a check that failed.
[[noreturn]] void fail(std::string message) { throw client_error(std::move(message)); }

[[noreturn]] void fail_missing(std::string_view path) {
    fail(concat({messages::MISSING_TRANSACTION_FIELD, path}));
}

[[noreturn]] void fail_block_field(std::string_view name) {
    fail(concat({messages::MISSING_BLOCK_FIELD, name}));
}

// Values 0 to 255 come back unchanged. 256 fails with the name, the out-of-range text and "256",
// as in "programIdIndex out of range: 256".
std::uint8_t narrow_to_u8(std::uint64_t number, std::string_view name) {
    if (number > std::numeric_limits<std::uint8_t>::max()) {
        fail(concat({name, messages::OUT_OF_RANGE, std::to_string(number)}));
    }
    return static_cast<std::uint8_t>(number);
}

// Reads every element of a JSON array in order; the first failure ends the read. The bounded reserve follows
// the JSON reader's rule: an array of tiny elements must not make us reserve far larger ones up front.
template <class T, class ReadOne>
std::vector<T> read_each(const Json& array, ReadOne read_one) {
    // Callers check the array kind before calling, since get_ref on any other kind throws the
    // library's type_error rather than a client_error.
    const auto& elements = array.get_ref<const Json::array_t&>();
    std::vector<T> list;
    // The reserve is the element count, capped at as many T as fit in MAX_LIST_RESERVE_BYTES; past
    // that cap the vector grows as elements are pushed.
    list.reserve(std::min(elements.size(), json::MAX_LIST_RESERVE_BYTES / sizeof(T)));
    for (const Json& element : elements) list.push_back(read_one(element));
    return list;
}

// A copy of the value read by the JSON reader's rules; its failure becomes `open`, the reader's text, `close`.
template <class T>
T read_copy(const Json& value, std::string_view open, std::string_view close = {}) {
    // Only json::ReadError is turned into a client_error; any other exception passes through
    // unchanged.
    try {
        return json::from_json_value<T>(value);
    } catch (const json::ReadError& error) {
        // For block signatures this gives "invalid block field: signatures (", then the reader's
        // text, then ")". With no close, the text ends after the reader's.
        fail(concat({open, error.text(), close}));
    }
}

// A list of base58 keys or signatures at `path`: an array of strings, each parsed by `parse` (parse_signature or
// parse_pubkey), whose failure text starts with `lead_in`.
template <class Value>
std::vector<Value> read_base58_list(const Json* array, std::string_view path, std::string_view entry_path,
                                    Value (*parse)(std::string_view, std::string_view), std::string_view lead_in) {
    // A missing member and one of any other kind fail alike under `path`; an empty array gives an
    // empty list.
    if (array == nullptr || !array->is_array()) fail_missing(path);
    return read_each<Value>(*array, [&](const Json& entry) {
        // A non-string entry names `entry_path`. A string that does not parse fails inside
        // `parse`, with `lead_in` before the parse error.
        if (!entry.is_string()) fail_missing(entry_path);
        return parse(entry.get_ref<const std::string&>(), lead_in);
    });
}

// Reads one element of meta.innerInstructions: its index, narrowed to eight bits, then its
// instruction.
types::InnerInstruction inner_instruction_try_from(const Json& entry) {
    // "instructionIndex" wins whenever the key is there, even with an unusable value; "index" is the older name.
    const Json* index = find_member(entry, "instructionIndex");
    // The fallback happens only when the key is absent. {"instructionIndex": null, "index": 3}
    // fails, because a null member counts as present.
    if (index == nullptr) index = find_member(entry, "index");
    const auto number = unsigned_integer(index);
    if (!number) fail_missing("innerInstruction.instructionIndex");
    types::InnerInstruction inner;
    inner.instruction_index = narrow_to_u8(*number, "innerInstruction.instructionIndex");
    const Json* instruction = find_member(entry, "instruction");
    if (instruction == nullptr) fail_missing("innerInstruction.instruction");
    // The instruction goes through the same reader as a message's instructions, so its failures
    // name instruction.* paths, not innerInstruction ones.
    inner.instruction = compiled_instruction_try_from(*instruction);
    return inner;
}

// {"value": {...}} yields the inner object, and a result without "value" is itself the block. A
// null "value" is taken as the block too, so the read then fails at its first required member.
const Json& block_object(const Json& result) {
    const Json* value = find_member(result, "value");
    return value != nullptr ? *value : result;
}

}  // namespace

// Absence and every non-integer kind give no number, so both fail under the bare key.
std::int64_t required_i64(const Json& value, std::string_view key) {
    const auto number = signed_integer(find_member(value, key));
    if (!number) fail_missing(key);
    return *number;
}

// Both failures name the bare key: {"k": -1} fails as missing k, and {"k": 300} fails as "k out of
// range: 300".
std::uint8_t parse_u8(const Json& value, std::string_view key) {
    const auto number = unsigned_integer(find_member(value, key));
    if (!number) fail_missing(key);
    return narrow_to_u8(*number, key);
}

types::MessageHeader message_header_try_from(const Json& header) {
    types::MessageHeader out;
    out.num_required_signatures = parse_u8(header, "numRequiredSignatures");
    out.num_readonly_signed_accounts = parse_u8(header, "numReadonlySignedAccounts");
    out.num_readonly_unsigned_accounts = parse_u8(header, "numReadonlyUnsignedAccounts");
    return out;
}

types::CompiledInstruction compiled_instruction_try_from(const Json& instruction) {
    types::CompiledInstruction out;
    const Json* accounts = find_member(instruction, "accounts");
    if (accounts == nullptr) fail_missing("instruction.accounts");
    // Here the member is only known to be present; the element kinds and ranges are the JSON
    // reader's rule. For [0, 300], the reader's text follows the accounts prefix.
    out.accounts = read_copy<std::vector<std::uint8_t>>(*accounts, messages::INVALID_INSTRUCTION_ACCOUNTS);
    const Json* data = find_member(instruction, "data");
    if (data == nullptr || !data->is_string()) fail_missing("instruction.data");
    out.data = data->get<std::string>();
    // Absent or unusable names the dotted path; a number above 255 names the bare key.
    const auto index = unsigned_integer(find_member(instruction, "programIdIndex"));
    // For example, "programIdIndex": "1" fails as missing instruction.programIdIndex, while 256
    // fails as "programIdIndex out of range: 256".
    if (!index) fail_missing("instruction.programIdIndex");
    out.program_id_index = narrow_to_u8(*index, "programIdIndex");
    return out;
}

types::TransactionStatusMetadata transaction_status_metadata_try_from(const Json& meta) {
    types::TransactionStatusMetadata out;
    const Json* inner = find_member(meta, "innerInstructions");
    // Absent and null both leave inner_instructions untouched; only a present, non-null value must
    // be an array.
    if (inner != nullptr && !inner->is_null()) {
        if (!inner->is_array()) fail(std::string(messages::INNER_INSTRUCTIONS_NOT_ARRAY));
        out.inner_instructions = read_each<types::InnerInstruction>(*inner, inner_instruction_try_from);
    }
    const Json* logs = find_member(meta, "logMessages");
    if (logs != nullptr && !logs->is_null()) {
        out.log_messages = read_copy<std::vector<std::string>>(*logs, messages::INVALID_LOG_MESSAGES);
    }
    const Json* err = find_member(meta, "err");
    // Any non-null value, whatever its kind, is handed to transaction_error_text, and only the
    // resulting text is kept.
    if (err != nullptr && !err->is_null()) out.err = transaction_error_text(*err);
    const auto fee = unsigned_integer(find_member(meta, "fee"));
    if (!fee) fail_missing("meta.fee");
    out.fee = *fee;
    // Optional in the strongest sense: a value of any other kind is dropped, not refused.
    out.compute_units_consumed = unsigned_integer(find_member(meta, "computeUnitsConsumed"));
    return out;
}

types::TransactionWithMeta transaction_with_meta_try_from(const Json& transaction) {
    const Json* tx = find_member(transaction, "transaction");
    // Only presence is checked here. A non-object "transaction" has no members, so it fails next
    // as missing transaction.signatures.
    if (tx == nullptr) fail_missing("transaction");
    types::TransactionWithMeta out;
    types::TransactionData& data = out.transaction;
    data.signatures = read_base58_list(find_member(*tx, "signatures"), "transaction.signatures",
                                       "transaction.signatures entry", parse_signature,
                                       messages::BLOCK_INVALID_TRANSACTION_SIGNATURE);
    const Json* message = find_member(*tx, "message");
    if (message == nullptr) fail_missing("transaction.message");
    data.message.account_keys = read_base58_list(find_member(*message, "accountKeys"),
                                                 "transaction.message.accountKeys",
                                                 "transaction.message.accountKeys entry", parse_pubkey,
                                                 messages::BLOCK_INVALID_ACCOUNT_KEY);
    const Json* instructions = find_member(*message, "instructions");
    if (instructions == nullptr || !instructions->is_array()) fail_missing("transaction.message.instructions");
    data.message.instructions = read_each<types::CompiledInstruction>(*instructions, compiled_instruction_try_from);
    const Json* header = find_member(*message, "header");
    if (header == nullptr) fail_missing("transaction.message.header");
    data.message.header = message_header_try_from(*header);
    // This is read from the transaction, not the message, and after the whole message, so a
    // message failure is reported first.
    const auto valid_from = signed_integer(find_member(*tx, "validFrom"));
    if (!valid_from) fail_missing("transaction.validFrom");
    data.valid_from = *valid_from;
    const Json* meta = find_member(transaction, "meta");
    // Meta is read last, so a failure there ends the whole block read even when the transaction
    // itself was valid.
    if (meta != nullptr && !meta->is_null()) out.meta = transaction_status_metadata_try_from(*meta);
    return out;
}

types::BlockInfo read_block_info(const Json& result, messages::get_block::TransactionDetails details) {
    using messages::get_block::TransactionDetails;
    const Json& block = block_object(result);
    types::BlockInfo info;
    const Json* transactions = find_member(block, "transactions");
    // When the member is present it must be an array, and null fails too. When it is absent, it
    // fails only at Full. So at Signatures or None an absent member passes, and [] passes at every
    // level.
    if (transactions != nullptr ? !transactions->is_array() : details == TransactionDetails::Full) {
        fail_block_field("transactions");
    }
    if (transactions != nullptr) {
        info.transactions = read_each<types::TransactionWithMeta>(*transactions, transaction_with_meta_try_from);
    }
    const Json* signatures = find_member(block, "signatures");
    // An absent member fails only at Signatures; null leaves info.signatures unset at any level.
    if (signatures == nullptr) {
        if (details == TransactionDetails::Signatures) fail_block_field("signatures");
    } else if (!signatures->is_null()) {
        info.signatures = read_copy<std::vector<std::string>>(*signatures, messages::INVALID_BLOCK_SIGNATURES_OPEN,
                                                              messages::INVALID_BLOCK_SIGNATURES_CLOSE);
    }
    const Json* blockhash = find_member(block, "blockhash");
    // Lenient: an absent, null or numeric blockhash leaves the field unset rather than failing.
    if (blockhash != nullptr && blockhash->is_string()) info.blockhash = blockhash->get<std::string>();
    const auto height = unsigned_integer(find_member(block, "blockHeight"));
    // Required at every level. It is read after transactions and signatures, so their failures are
    // reported first.
    if (!height) fail_block_field("blockHeight");
    info.block_height = *height;
    const auto time = signed_integer(find_member(block, "blockTime"));
    if (!time) fail_block_field("blockTime");
    info.block_time = *time;
    return info;
}

}  // namespace velmo::rpc
