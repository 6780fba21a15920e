#pragma once
// The readers of a "getBlock" result, which the client reads member by member from the reply's located text (as
// its value tree would hold it): the block's own members, then each transaction and its metadata, with checks and
// texts of their own (messages.hpp). They only read the value and copy what they keep.
//
// Member lookup: a member is found when the value is an object holding the key, a null member included; a value
// of another kind has no members, so a non-object where an object belongs fails at the first member read from it.
// An integer is a JSON number without fraction or exponent that fits 64 bits (5.0, 1e3 and 2^64 are none).
//
// Every failure throws the `Rpc` VelmoError with code 0 and no status (client_error in conversions.hpp), and the first failure
// ends the read, in the order each function's comment gives. "Fails as missing P" below means the text
// "missing or invalid field: P".
#include <cstdint>
#include <string>
#include <string_view>

#include "core/json/source_node.hpp"
#include "core/rpc/kit_transaction_records.hpp"
#include "core/rpc/request_transaction_records.hpp"

namespace velmo::rpc {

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
                                               messages::get_block::TransactionDetails details);

}  // namespace velmo::rpc
