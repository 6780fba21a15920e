// The "getTransaction" result: a fetched transaction read in either form at every level, its metadata's "err"
// kept whole, its trailing members that an array may leave off, and the refusals.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/rpc/transactions.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc {
namespace {

using wire::get_transaction::GetTransactionResponse;
using wire::get_transaction::TransactionStatusMetadata;
using testing::expect_errors;
using testing::expect_round_trips;

// A transaction in object form whose instruction lists programIdIndex first.
constexpr std::string_view TRANSACTION =
    R"({"signatures": ["5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnb"], "message": {"accountKeys": ["Payer1",)"
    R"( "Dest1", "11111111111111111111111111111111"], "header": {"numRequiredSignatures": 1,)"
    R"( "numReadonlySignedAccounts": 0, "numReadonlyUnsignedAccounts": 1}, "instructions": [{"programIdIndex": 2,)"
    R"( "accounts": [0, 1], "data": "3Bxs4h24hBtQy9rw"}]}, "validFrom": 1700000000000})";
// The instruction is written with accounts, data, programIdIndex in that order, unlike the input.
constexpr std::string_view TRANSACTION_WRITTEN =
    R"({"signatures":["5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnb"],"message":{"accountKeys":["Payer1","Dest1",)"
    R"("11111111111111111111111111111111"],"header":{"numRequiredSignatures":1,"numReadonlySignedAccounts":0,)"
    R"("numReadonlyUnsignedAccounts":1},"instructions":[{"accounts":[0,1],"data":"3Bxs4h24hBtQy9rw",)"
    R"("programIdIndex":2}]},"validFrom":1700000000000})";

// Builds a full reply around the given metadata. before_meta supplies the members between context
// and transaction, by default a block height of 118 and a negative block time of -5.
std::string reply(std::string_view meta, std::string_view before_meta = R"("block_height": 118, "block_time": -5)") {
    std::string text = R"({"version": 0, "context": {"slot": 120, "api_version": "1.2"}, )";
    text += before_meta;
    text += R"(, "transaction": )";
    text += TRANSACTION;
    text += R"(, "meta": )";
    text += meta;
    text += '}';
    return text;
}

// The written form of reply(meta) with its default before_meta. "version" and the context's
// api_version "1.2" come back as given.
std::string written(std::string_view meta) {
    std::string text = R"({"version":0,"context":{"slot":120,"api_version":"1.2"},"block_height":118,)"
                       R"("block_time":-5,"transaction":)";
    text += TRANSACTION_WRITTEN;
    text += R"(,"meta":)";
    text += meta;
    text += '}';
    return text;
}

TEST(WireTransactionTest, ResultRoundTrip) {
    // The inner instruction's positional [[1], "x", 2] is accounts, data, programIdIndex, and it
    // is written as an object in that order.
    const std::string full = reply(
        R"({"err": {"InstructionError": [0, {"Custom": 1}]}, "fee": 5000, "logMessages": ["Program log: hi"],)"
        R"( "innerInstructions": [{"instructionIndex": 0, "instruction": [[1], "x", 2]}], "computeUnitsConsumed": 150})");
    // err may be a bare name, and the three members the reply leaves out are written as null.
    const std::string err_text = reply(R"({"fee": 5000, "err": "AccountInUse"})");
    // Snake case keys are not the metadata keys. So logMessages, innerInstructions and
    // computeUnitsConsumed are written as null, although the reply gives values for them.
    const std::string snake_keys = reply(
        R"({"err": null, "fee": 1, "log_messages": ["x"], "inner_instructions": [], "compute_units_consumed": 5})");
    // Positional metadata is err, fee, logMessages, innerInstructions, computeUnitsConsumed. Three
    // elements are enough, and the two left off are written as null.
    const std::string positional_three = reply("[null, 5000, null]");
    // err is any JSON value, here an array holding 2.5 and a map. It is written back unchanged,
    // with its map keys still in the order b, then a.
    const std::string positional_four = reply(R"([[1, 2.5, {"b": 1, "a": 2}], 5000, ["l"], []])");
    expect_round_trips<GetTransactionResponse>({
        {"full", full,
         written(R"({"err":{"InstructionError":[0,{"Custom":1}]},"fee":5000,"logMessages":["Program log: hi"],)"
                 R"("innerInstructions":[{"instructionIndex":0,"instruction":{"accounts":[1],"data":"x",)"
                 R"("programIdIndex":2}}],"computeUnitsConsumed":150})")},
        {"err-as-text", err_text,
         written(R"({"err":"AccountInUse","fee":5000,"logMessages":null,"innerInstructions":null,)"
                 R"("computeUnitsConsumed":null})")},
        {"snake-case-metadata-keys-skipped", snake_keys,
         written(R"({"err":null,"fee":1,"logMessages":null,"innerInstructions":null,"computeUnitsConsumed":null})")},
        {"metadata-of-three-elements", positional_three,
         written(R"({"err":null,"fee":5000,"logMessages":null,"innerInstructions":null,"computeUnitsConsumed":null})")},
        {"metadata-of-four-elements-err-kept-whole", positional_four,
         written(R"({"err":[1,2.5,{"b":1,"a":2}],"fee":5000,"logMessages":["l"],"innerInstructions":[],)"
                 R"("computeUnitsConsumed":null})")},
    });
    // block_time is left out of before_meta, so it reads as an empty optional, and validFrom is
    // read as the number given.
    const auto read = testing::read<GetTransactionResponse>(reply(R"({"fee": 1})", R"("block_height": 1)"));
    EXPECT_FALSE(read.block_time.has_value());
    EXPECT_EQ(read.transaction.valid_from, 1700000000000);
}

TEST(WireTransactionTest, RefusesBadShapes) {
    // Wraps a message in a minimal transaction with no signatures and validFrom 0, plus metadata
    // holding only fee, so each case fails inside the message.
    const auto with_message = [](std::string_view message) {
        std::string text = R"({"context": {"slot": 1}, "block_height": 1, "transaction": {"signatures": [],)"
                           R"( "validFrom": 0, "message": )";
        text += message;
        text += R"(}, "meta": {"fee": 0}})";
        return text;
    };
    // accountKeys must be a list, so null is refused.
    const std::string keys_null = with_message(R"({"accountKeys": null, "header": [1, 0, 0], "instructions": []})");
    // A positional instruction is accounts, data, programIdIndex, so a leading 2 sits where the
    // accounts list is expected.
    const std::string instruction_order =
        with_message(R"({"accountKeys": [], "header": [1, 0, 0], "instructions": [[2, [0, 1], "d"]]})");
    // programIdIndex and each account index are u8, so 256 is one past the maximum.
    const std::string program_index = with_message(R"([[], [1, 0, 0], [[[0], "d", 256]]])");
    const std::string account_index = with_message(R"([[], [1, 0, 0], [[[256], "d", 0]]])");
    // A null instruction is refused rather than skipped.
    const std::string instruction_null = with_message(R"([[], [1, 0, 0], [null]])");
    // The header needs all three counts, and each count is a u8.
    const std::string header_short = with_message(R"([[], [1, 0], []])");
    const std::string header_count = with_message(R"([[], [1, -1, 0], []])");
    // For this record an empty array reports length 1 against six elements. The block members are
    // snake case: "blockHeight" is skipped, and block_height is then missing. version is a u16, 0
    // to 65535, so 70000 is refused, as is an explicit null. The version error is reported
    // although every other member is absent. 9223372036854775808 is one past the i64 maximum. In
    // transaction-short the transaction is read before meta, so its two-element length is the
    // error reported.
    expect_errors<GetTransactionResponse>({
        {"null-result", "null", "invalid type: null, expected struct GetTransactionResponse"},
        {"empty-array", "[]", "invalid length 1, expected struct GetTransactionResponse with 6 elements"},
        {"camel-case-block-keys",
         reply(R"({"fee": 1})", R"("blockHeight": 118, "blockTime": 5)"), "missing field `block_height`"},
        {"version-negative", R"({"version": -1})", "invalid value: integer `-1`, expected u16"},
        {"version-too-big", R"({"version": 70000})", "invalid value: integer `70000`, expected u16"},
        {"version-null", R"({"version": null})", "invalid type: null, expected u16"},
        {"block-time-above-i64", reply(R"({"fee": 1})", R"("block_height": 1, "block_time": 9223372036854775808)"),
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"block-time-float", reply(R"({"fee": 1})", R"("block_height": 1, "block_time": 1.5)"),
         "invalid type: floating point `1.5`, expected i64"},
        {"block-height-negative", reply(R"({"fee": 1})", R"("block_height": -1)"),
         "invalid value: integer `-1`, expected u64"},
        {"account-keys-null", keys_null, "invalid type: null, expected a sequence"},
        {"instruction-in-key-order", instruction_order, "invalid type: integer `2`, expected a sequence"},
        {"program-index-too-big", program_index, "invalid value: integer `256`, expected u8"},
        {"account-index-too-big", account_index, "invalid value: integer `256`, expected u8"},
        {"instruction-null", instruction_null, "invalid type: null, expected struct Instruction"},
        {"header-short", header_short, "invalid length 2, expected struct MessageHeader with 3 elements"},
        {"header-count-negative", header_count, "invalid value: integer `-1`, expected u8"},
        {"transaction-short",
         R"({"context": {"slot": 1}, "block_height": 1, "transaction": [[], [[], [1, 0, 0], []]], "meta": [null, 1]})",
         "invalid length 2, expected struct Transaction with 3 elements"},
        {"message-as-text", with_message(R"("msg")"), "invalid type: string \"msg\", expected struct TransactionMessage"},
        {"no-meta", R"({"context": {"slot": 1}, "block_height": 1, "transaction": [[], [[], [1, 0, 0], []], 0]})",
         "missing field `meta`"},
    });
    // Metadata read on its own accepts three, four or five positional elements. Fewer than three
    // are refused with a count of five, and six report "fewer elements". fee is a required u64 in
    // both forms. An inner instruction entry is [instructionIndex, instruction], with the index a
    // u8.
    expect_errors<TransactionStatusMetadata>({
        {"two-elements", "[null, 5000]", "invalid length 2, expected struct TransactionStatusMetadata with 5 elements"},
        {"one-element", "[null]", "invalid length 1, expected struct TransactionStatusMetadata with 5 elements"},
        {"no-elements", "[]", "invalid length 0, expected struct TransactionStatusMetadata with 5 elements"},
        {"six-elements", "[null, 1, null, null, null, 1]", "invalid length 6, expected fewer elements in array"},
        {"fee-null", "[null, null, null]", "invalid type: null, expected u64"},
        {"fee-missing", R"({"err": null})", "missing field `fee`"},
        {"inner-null-element", R"({"fee": 1, "innerInstructions": [null]})",
         "invalid type: null, expected struct InnerInstructionEntry"},
        {"inner-index-too-big", R"({"fee": 1, "innerInstructions": [[256, [[], "d", 0]]]})",
         "invalid value: integer `256`, expected u8"},
        {"inner-entry-short", R"({"fee": 1, "innerInstructions": [[0]]})",
         "invalid length 1, expected struct InnerInstructionEntry with 2 elements"},
        {"compute-units-negative", "[null, 1, null, null, -1]", "invalid value: integer `-1`, expected u64"},
        {"log-line-number", R"({"fee": 1, "logMessages": [1]})", "invalid type: integer `1`, expected a string"},
    });
}

}  // namespace
}  // namespace velmo::rpc
