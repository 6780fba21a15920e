// The transaction lookups, "getTransaction", "getTransactions", "getTransactionCount" and "getSignaturesForAddress":
// their request records as they go on the wire, their kit records as Python receives them (and a signature's record
// read from a value tree), the node's replies read and refused (a fetched transaction in either form at every level,
// its metadata's "err" kept whole), the conversions into the kit's records (signatures and keys parsed, the node's
// error value kept as compact text), and against the local node what each operation sends, the value it takes out of a
// scripted answer, and transactions read back after a real airdrop and a real transfer.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "client_test_support.hpp"
#include "core/crypto/base58.hpp"
#include "core/rpc/conversions.hpp"
#include "core/rpc/transactions.hpp"
#include "kit_test_support.hpp"
#include "wire_test_support.hpp"

namespace velmo::rpc::wire {
namespace {

using testing::expect_texts;
using testing::written;

// Each case pairs a request or config record with the compact JSON it writes. Fields left as
// nullopt are left out entirely, while a config that is present but empty is still written as {},
// so an absent "config" and "config":{} stay distinct on the wire. 65535 and 255, the largest
// 16-bit and 8-bit unsigned values, are written as given.
TEST(RequestWriterTest, TransactionRecordsAsTheyGoOnTheWire) {
    expect_texts({
        {"transaction", written(get_transaction::GetTransactionRequest{0, "Sig"}),
         R"({"version":0,"signature":"Sig"})"},
        {"transactions-without-config", written(get_transactions::GetTransactionsRequest{}), R"({"version":0})"},
        {"transactions-config-with-nothing-set",
         written(get_transactions::GetTransactionsRequest{0, get_transactions::GetTransactionsConfig{}}),
         R"({"version":0,"config":{}})"},
        {"transactions-config-encoding-only",
         written(get_transactions::GetTransactionsConfig{std::nullopt, std::nullopt, "json", std::nullopt}),
         R"({"encoding":"json"})"},
        {"transactions-config-limit-and-version",
         written(get_transactions::GetTransactionsConfig{65535, std::nullopt, std::nullopt, 255}),
         R"({"limit":65535,"maxSupportedTransactionVersion":255})"},
        {"transactions-config-full", written(get_transactions::GetTransactionsConfig{1, "B", "base64", 0}),
         R"({"limit":1,"before":"B","encoding":"base64","maxSupportedTransactionVersion":0})"},
        {"transaction-count", written(get_transaction_count::GetTransactionCountRequest{}), R"({"version":0})"},
        {"signatures-for-address-no-config",
         written(get_signatures_for_address::GetSignaturesForAddressRequest{0, "A", std::nullopt}),
         R"({"version":0,"address":"A"})"},
        {"signatures-for-address-limit-and-until",
         written(get_signatures_for_address::GetSignaturesForAddressRequest{
             0, "A", get_signatures_for_address::GetSignaturesForAddressConfig{5, std::nullopt, "U"}}),
         R"({"version":0,"address":"A","config":{"limit":5,"until":"U"}})"},
    });
}

}  // namespace
}  // namespace velmo::rpc::wire

namespace velmo::rpc::types {
namespace {

using testing::cat;
using testing::EMPTY_META;
using testing::expect_texts;
using testing::transaction_json;
using testing::tree_error;
using testing::two_signature_transaction;
using testing::written;

// Kit records are written in the shape Python receives. A missing block time becomes null. The
// node's error is held as compact JSON text, so it is written as a JSON string with its quotes
// escaped rather than as a nested value. A default transaction writes empty lists and a validFrom
// of 0.
TEST(KitWriterTest, TransactionResultsAsPythonReceivesThem) {
    // Metadata with every optional field set, in the order fee, err, log lines, inner
    // instructions, compute units. The inner instruction {2, {4, {255}, ""}} is written below as
    // instructionIndex 2, programIdIndex 4, accounts [255] and empty data.
    const TransactionStatusMetadata full_meta{
        5000, R"("BlockhashNotFound")", std::vector<std::string>{"log 1"},
        std::vector<InnerInstruction>{{2, {4, {255}, ""}}}, 150};
    expect_texts({
        {"get_transaction-no-block-time",
         written(TransactionResponse{7, std::nullopt, {5000, {}, {}, {}, {}}, two_signature_transaction()}),
         cat({R"({"blockHeight":7,"blockTime":null,"meta":)", EMPTY_META, R"(,"transaction":)", transaction_json(),
              "}"})},
        {"get_transaction-full-meta", written(TransactionResponse{7, -3, full_meta, {}}),
         R"({"blockHeight":7,"blockTime":-3,"meta":{"fee":5000,"err":"\"BlockhashNotFound\"",)"
         R"("logMessages":["log 1"],"innerInstructions":[{"instructionIndex":2,"instruction":{"programIdIndex":4,)"
         R"("accounts":[255],"data":""}}],"computeUnitsConsumed":150},"transaction":{"signatures":[],"message":{)"
         R"("header":{"numRequiredSignatures":0,"numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},)"
         R"("accountKeys":[],"instructions":[]},"validFrom":0}})"},
        {"get_transactions",
         written(std::vector<TransactionInfo>{{"S", 1, std::nullopt, R"({"InstructionError":[0,"Custom"]})", "0"}}),
         R"([{"signature":"S","slot":1,"blockTime":null,"err":"{\"InstructionError\":[0,\"Custom\"]}",)"
         R"("version":"0"}])"},
        {"get_signatures_for_address", written(std::vector<SignatureInfo>{{"S", 3, -1, std::nullopt}}),
         R"([{"signature":"S","blockHeight":3,"blockTime":-1,"err":null}])"},
    });
}

// A signature's record can be read from an object or from a four-element array in the order
// signature, blockHeight, blockTime, err. An object's extra keys such as "slot" are ignored.
TEST(KitReadTest, SignatureInfoFromTheValueTree) {
    using nlohmann::ordered_json;
    EXPECT_EQ(json::from_json_value<SignatureInfo>(ordered_json::parse(
                  R"({"signature": "S", "blockHeight": 2, "blockTime": -3, "slot": 9})")),
              (SignatureInfo{"S", 2, -3, std::nullopt}));
    // In array form a null fourth element gives no error, while a text there becomes the error.
    EXPECT_EQ(json::from_json_value<SignatureInfo>(ordered_json::parse(R"(["S", 2, 3, null])")),
              (SignatureInfo{"S", 2, 3, std::nullopt}));
    EXPECT_EQ(json::from_json_value<SignatureInfo>(ordered_json::parse(R"(["S", 2, 3, "e"])")),
              (SignatureInfo{"S", 2, 3, "e"}));
    // An empty JSON array reads as an empty list without error.
    EXPECT_EQ(json::from_json_value<std::vector<SignatureInfo>>(ordered_json::array()), std::vector<SignatureInfo>{});

    // blockTime must be present. Three- and five-element arrays are refused by their length, a
    // bare string is refused by kind, and a list must be a JSON array, not an object.
    expect_texts({
        {"signature-info-no-block-time", tree_error<SignatureInfo>(R"({"signature": "S", "blockHeight": 2})"),
         "missing field `blockTime`"},
        {"signature-info-short-array", tree_error<SignatureInfo>(R"(["S", 2, 3])"),
         "invalid length 3, expected struct SignatureInfo with 4 elements"},
        {"signature-info-long-array", tree_error<SignatureInfo>(R"(["S", 2, 3, null, 1])"),
         "invalid length 5, expected fewer elements in array"},
        {"signature-info-of-another-kind", tree_error<SignatureInfo>(R"("S")"),
         "invalid type: string \"S\", expected struct SignatureInfo"},
        {"signature-list-as-object", tree_error<std::vector<SignatureInfo>>("{}"),
         "invalid type: map, expected a sequence"},
    });
}

}  // namespace
}  // namespace velmo::rpc::types

namespace velmo::rpc::test {
namespace {

using testing::expect_errors;
using testing::expect_round_trips;
using testing::read;
using wire::get_transaction::GetTransactionResponse;
using wire::get_transaction::TransactionStatusMetadata;
using wire::get_transaction_count::GetTransactionCountResponse;
using wire::get_transactions::GetTransactionsResponse;

// The node's replies.

constexpr std::string_view TRANSACTION =
    R"({"signatures": ["5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnb"], "message": {"accountKeys": ["Payer1",)"
    R"( "Dest1", "11111111111111111111111111111111"], "header": {"numRequiredSignatures": 1,)"
    R"( "numReadonlySignedAccounts": 0, "numReadonlyUnsignedAccounts": 1}, "instructions": [{"programIdIndex": 2,)"
    R"( "accounts": [0, 1], "data": "3Bxs4h24hBtQy9rw"}]}, "validFrom": 1700000000000})";
// The same transaction as TRANSACTION once written: no spaces, and each instruction's keys come
// out as accounts, data, programIdIndex, though the input lists programIdIndex first.
constexpr std::string_view TRANSACTION_WRITTEN =
    R"({"signatures":["5VERv8NMvzbJMEkV8xnrLkEaWRtSz9CosKDYjCJjBRnb"],"message":{"accountKeys":["Payer1","Dest1",)"
    R"("11111111111111111111111111111111"],"header":{"numRequiredSignatures":1,"numReadonlySignedAccounts":0,)"
    R"("numReadonlyUnsignedAccounts":1},"instructions":[{"accounts":[0,1],"data":"3Bxs4h24hBtQy9rw",)"
    R"("programIdIndex":2}]},"validFrom":1700000000000})";

// Builds a raw getTransaction reply around TRANSACTION, with spaces after separators as a node
// might send them. before_meta replaces the block fields, so a case can drop block_time or use
// other keys. meta is spliced in exactly as given.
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

// The compact text that a reply() built with the default block fields is expected to write back.
// The context keeps api_version, the block keys stay snake case, and the transaction is
// TRANSACTION_WRITTEN.
std::string written(std::string_view meta) {
    std::string text = R"({"version":0,"context":{"slot":120,"api_version":"1.2"},"block_height":118,)"
                       R"("block_time":-5,"transaction":)";
    text += TRANSACTION_WRITTEN;
    text += R"(,"meta":)";
    text += meta;
    text += '}';
    return text;
}

// Each round-trip case reads a reply and checks the text it writes back. Metadata fields that were
// absent come back as explicit nulls.
TEST(WireTransactionTest, ResultRoundTrip) {
    // The inner instruction arrives positionally as [[1], "x", 2], that is accounts, data,
    // programIdIndex. It is written back as an object with those three keys.
    const std::string full = reply(
        R"({"err": {"InstructionError": [0, {"Custom": 1}]}, "fee": 5000, "logMessages": ["Program log: hi"],)"
        R"( "innerInstructions": [{"instructionIndex": 0, "instruction": [[1], "x", 2]}], "computeUnitsConsumed": 150})");
    // err may be plain text; it is kept as that JSON string.
    const std::string err_text = reply(R"({"fee": 5000, "err": "AccountInUse"})");
    // Metadata keys are only matched in camelCase. Snake-case spellings are skipped without error,
    // so the log, inner-instruction and compute fields come back null even though the reply had
    // values for them.
    const std::string snake_keys = reply(
        R"({"err": null, "fee": 1, "log_messages": ["x"], "inner_instructions": [], "compute_units_consumed": 5})");
    // Metadata may also arrive as an array. With three elements (err, fee, logMessages), the
    // missing trailing fields read as null.
    const std::string positional_three = reply("[null, 5000, null]");
    // The err slot takes any JSON value and keeps it whole: the nested array keeps its 2.5, and
    // its object keeps key order b then a.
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
    // With only block_height given, block_time reads as empty. validFrom 1700000000000 lies beyond
    // the 32-bit range and must come back unchanged.
    const auto read = testing::read<GetTransactionResponse>(reply(R"({"fee": 1})", R"("block_height": 1)"));
    EXPECT_FALSE(read.block_time.has_value());
    EXPECT_EQ(read.transaction.valid_from, 1700000000000);
}

// Each case is a reply the reader must refuse, paired with the exact message expected.
TEST(WireTransactionTest, RefusesBadShapes) {
    // Wraps a message value into an otherwise valid getTransaction reply, so each case varies only
    // the message. The header may be a three-element array even inside an object-form message.
    const auto with_message = [](std::string_view message) {
        std::string text = R"({"context": {"slot": 1}, "block_height": 1, "transaction": {"signatures": [],)"
                           R"( "validFrom": 0, "message": )";
        text += message;
        text += R"(}, "meta": {"fee": 0}})";
        return text;
    };
    const std::string keys_null = with_message(R"({"accountKeys": null, "header": [1, 0, 0], "instructions": []})");
    // Positional instructions are ordered accounts, data, programIdIndex. [2, [0, 1], "d"]
    // therefore puts an integer where the accounts sequence is expected.
    const std::string instruction_order =
        with_message(R"({"accountKeys": [], "header": [1, 0, 0], "instructions": [[2, [0, 1], "d"]]})");
    // 256 is one past the largest u8, so both a program index and an account index of 256 are
    // refused.
    const std::string program_index = with_message(R"([[], [1, 0, 0], [[[0], "d", 256]]])");
    const std::string account_index = with_message(R"([[], [1, 0, 0], [[[256], "d", 0]]])");
    const std::string instruction_null = with_message(R"([[], [1, 0, 0], [null]])");
    const std::string header_short = with_message(R"([[], [1, 0], []])");
    const std::string header_count = with_message(R"([[], [1, -1, 0], []])");
    // Block keys must be snake case, so a camelCase blockHeight leaves block_height missing.
    // version must fit u16 (0 to 65535), so -1, 70000 and null fail. 9223372036854775808 is one
    // past the i64 maximum.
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
    // Positional metadata accepts three to five elements. Two or fewer are refused by length, and
    // six by the too-many message. fee, unlike err, may not be null, and every log line must be
    // text.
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

// TransactionInfo reads from an object in any key order, or from a seven-element array ordered
// signature, slot, blockHeight, blockTime, err, memo, version. So ["Sig2", 1, 2, ...] gives slot 1
// and blockHeight 2. Written back, the context gains api_version null and err stays a JSON value.
TEST(WireTransactionTest, ListAndCountRoundTrip) {
    expect_round_trips<GetTransactionsResponse>({
        {"summaries-in-any-key-order",
         R"({"context": {"slot": 9}, "value": [{"version": "0", "memo": "m", "err": {"InstructionError":)"
         R"( [1, "GenericError"]}, "blockTime": -3, "blockHeight": 7, "slot": 8, "signature": "Sig1"},)"
         R"( ["Sig2", 1, 2, null, null, null, null]]})",
         R"({"context":{"slot":9,"api_version":null},"value":[{"signature":"Sig1","slot":8,"blockHeight":7,)"
         R"("blockTime":-3,"err":{"InstructionError":[1,"GenericError"]},"memo":"m","version":"0"},)"
         R"({"signature":"Sig2","slot":1,"blockHeight":2,"blockTime":null,"err":null,"memo":null,"version":null}]})"},
    });
    // The count response is written with version 0 although the reply had none.
    expect_round_trips<GetTransactionCountResponse>({
        {"count", R"({"context": {"slot": 1}, "value": 42})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":42})"},
    });
    // An address's signatures: the reply is the bare list, with no record around it.
    expect_round_trips<std::vector<types::SignatureInfo>>({
        {"signatures-in-either-form",
         R"([{"slot": 9, "err": "AccountInUse", "blockTime": -1, "blockHeight": 2, "signature": "S1"},)"
         R"( ["S2", 3, 4, null]])",
         R"([{"signature":"S1","blockHeight":2,"blockTime":-1,"err":"AccountInUse"},)"
         R"({"signature":"S2","blockHeight":3,"blockTime":4,"err":null}])"},
        {"no-signatures", "[]", "[]"},
    });
}

// A count must be a non-negative integer, and a summary's version must be text such as "0", not a
// number.
TEST(WireTransactionTest, ListAndCountRefuseBadShapes) {
    expect_errors<GetTransactionCountResponse>({
        {"value-negative", R"({"context": {"slot": 1}, "value": -1})", "invalid value: integer `-1`, expected u64"},
        {"value-fraction", R"({"context": {"slot": 1}, "value": 4.5})",
         "invalid type: floating point `4.5`, expected u64"},
        {"empty-array", "[]", "invalid length 1, expected struct GetTransactionCountResponse with 3 elements"},
        {"version-only", "[0]", "invalid length 1, expected struct GetTransactionCountResponse with 3 elements"},
    });
    expect_errors<GetTransactionsResponse>({
        {"version-number", R"({"context": {"slot": 1}, "value": [{"signature": "S", "slot": 1, "blockHeight": 1,)"
                           R"( "version": 0}]})",
         "invalid type: integer `0`, expected a string"},
        {"six-elements", R"({"context": {"slot": 1}, "value": [["S", 1, 1, null, null, null]]})",
         "invalid length 6, expected struct TransactionInfo with 7 elements"},
        {"empty-array", "[]", "invalid length 0, expected struct GetTransactionsResponse with 2 elements"},
    });
}

// The conversions into the kit's records.

std::string transaction_json(std::string_view signatures, std::string_view account_keys) {
    // Builds a wire transaction with header 1, 2, 3, two instructions (the second empty) and
    // validFrom -5. The given signature and key lists are spliced in as raw JSON arrays.
    return R"({"signatures":)" + std::string(signatures) + R"(,"message":{"accountKeys":)" +
           std::string(account_keys) +
           R"(,"header":{"numRequiredSignatures":1,"numReadonlySignedAccounts":2,"numReadonlyUnsignedAccounts":3},)"
           R"("instructions":[{"accounts":[0,1],"data":"3Bxs","programIdIndex":2},)"
           R"({"accounts":[],"data":"","programIdIndex":0}]},"validFrom":-5})";
}

// Conversion parses each signature and account key text into ledger values and copies the header,
// instructions and validFrom unchanged. The expectation equates ZERO_SIGNATURE with a default
// Signature and SYSTEM_PROGRAM with a default Pubkey.
TEST(ClientConversions, TransactionParsesItsSignaturesAndKeysAndCopiesTheRest) {
    using wire::get_transaction::Transaction;
    const ledger::Pubkey payer = fresh_key();
    const std::string keys = R"([")" + payer.to_string() + R"(",")" + SYSTEM_PROGRAM + R"("])";
    const auto converted =
        convert_transaction_data(read<Transaction>(transaction_json(R"([")" + ZERO_SIGNATURE + R"("])", keys)));
    const types::TransactionData expected{
        {ledger::Signature()},
        {{1, 2, 3}, {payer, ledger::Pubkey()}, {{2, {0, 1}, "3Bxs"}, {0, {}, ""}}},
        -5};
    EXPECT_EQ(converted, expected);

    // Empty signature and key lists convert to empty vectors without error.
    const auto empty = convert_transaction_data(read<Transaction>(transaction_json("[]", "[]")));
    EXPECT_TRUE(empty.signatures.empty());
    EXPECT_TRUE(empty.message.account_keys.empty());
}

TEST(ClientConversions, TransactionTextsThatDoNotParseFailSignaturesFirst) {
    using wire::get_transaction::Transaction;
    // Returns a deferred conversion, so expect_failures can run it and compare the thrown message.
    auto convert = [](std::string signatures, std::string keys) {
        return [=] { convert_transaction_data(read<Transaction>(transaction_json(signatures, keys))); };
    };
    const std::string good_keys = R"([")" + SYSTEM_PROGRAM + R"("])";
    const std::string good_signatures = R"([")" + ZERO_SIGNATURE + R"("])";
    // The first case has both a bad signature and a bad key yet reports the signature, so
    // signatures are converted before keys. The second case shows that a later signature in the
    // list is still checked.
    expect_failures({
        {"signature-too-long-before-bad-keys", convert(R"([")" + SIGNATURE_TOO_LONG + R"("])", R"(["0OIl"])"),
         "Invalid transaction signature: string decoded to wrong size for signature"},
        {"second-signature-not-base58", convert(R"([")" + ZERO_SIGNATURE + R"(","0OIl"])", good_keys),
         "Invalid transaction signature: failed to decode string to signature"},
        {"key-not-base58", convert(good_signatures, R"([")" + SYSTEM_PROGRAM + R"(","0OIl"])"),
         "Invalid account key: Invalid Base58 string"},
        {"key-too-short", convert(good_signatures, R"(["2222"])"), "Invalid account key: String is the wrong size"},
    });
}

// The node's err value is kept as compact JSON text in the node's own key order, and a string
// keeps its quotes. Both null and an absent err become nullopt.
TEST(ClientConversions, MetadataKeepsTheNodesErrorValueAsCompactText) {
    using wire::get_transaction::TransactionStatusMetadata;
    struct Case {
        const char* name;
        const char* meta;
        std::optional<std::string> err;
    };
    const Case cases[] = {
        {"instruction-error", R"({"err": {"InstructionError": [0, {"Custom": 1}]}, "fee": 5})",
         R"({"InstructionError":[0,{"Custom":1}]})"},
        {"keys-in-the-nodes-order", R"({"err": {"b": 1, "a": [true, null]}, "fee": 5})", R"({"b":1,"a":[true,null]})"},
        {"string-keeps-its-quotes", R"({"err": "AccountInUse", "fee": 5})", R"("AccountInUse")"},
        {"null", R"({"err": null, "fee": 5})", std::nullopt},
        {"absent", R"({"fee": 5})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(convert_transaction_status_metadata(read<TransactionStatusMetadata>(c.meta)).err, c.err);
    }
    // The quoted text holds 12 letters plus two quote marks, so 14 confirms the quotes are part of
    // the stored error.
    EXPECT_EQ(std::string(R"("AccountInUse")").size(), 14u);
}

// Log lines and inner instructions keep the node's order ("b" before "a", indexes 1 then 0) rather
// than being sorted.
TEST(ClientConversions, MetadataMovesItsListsInOrder) {
    using wire::get_transaction::TransactionStatusMetadata;
    const auto converted = convert_transaction_status_metadata(read<TransactionStatusMetadata>(
        R"({"fee": 5000, "logMessages": ["b", "a"], "computeUnitsConsumed": 150, "innerInstructions": [)"
        R"({"instructionIndex": 1, "instruction": {"accounts": [3], "data": "x", "programIdIndex": 4}},)"
        R"({"instructionIndex": 0, "instruction": {"accounts": [], "data": "", "programIdIndex": 0}}]})"));
    const types::TransactionStatusMetadata expected{
        5000, std::nullopt, std::vector<std::string>{"b", "a"},
        std::vector<types::InnerInstruction>{{1, {4, {3}, "x"}}, {0, {0, {}, ""}}}, 150};
    EXPECT_EQ(converted, expected);
    // Metadata with only a fee converts with every other field empty.
    EXPECT_EQ(convert_transaction_status_metadata(read<TransactionStatusMetadata>(R"({"fee": 0})")),
              (types::TransactionStatusMetadata{0, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
}

// The converted summary keeps signature, slot, block time, err and version. blockHeight and memo
// are dropped, and the err object becomes compact text.
TEST(ClientConversions, TransactionInfoDropsBlockHeightAndMemo) {
    using wire::get_transactions::TransactionInfo;
    const auto converted = convert_transaction_info(read<TransactionInfo>(
        R"({"signature":"S","slot":4,"blockHeight":3,"blockTime":-1,"err":{"Custom":2},"memo":"m",)"
        R"("version":"legacy"})"));
    EXPECT_EQ(converted, (types::TransactionInfo{"S", 4, -1, R"({"Custom":2})", "legacy"}));
}

// Against the local node.

const ParamsCase TRANSACTION_PARAMS[] = {
    {"transaction-count", [](HttpRpcClient& c) { c.get_transaction_count(); }, "getTransactionCount",
     R"([{"version":0}])"},
    {"transaction", [](HttpRpcClient& c) { c.get_transaction(SIGNATURE); }, "getTransaction",
     R"([{"version":0,"signature":")" + Z + R"("}])"},
    {"transactions", [](HttpRpcClient& c) { c.get_transactions(); }, "getTransactions", R"([{"version":0}])"},
    {"transactions-empty-config", [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{}); },
     "getTransactions", R"([{"version":0,"config":{}}])"},
    {"transactions-limit", [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{std::nullopt, 10}); },
     "getTransactions", R"([{"version":0,"config":{"limit":10}}])"},
    {"transactions-limit-65536", [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{"b", 65536}); },
     "getTransactions", R"([{"version":0,"config":{"limit":0,"before":"b"}}])"},
    {"transactions-limit-70000",
     [](HttpRpcClient& c) { c.get_transactions(TransactionListConfig{std::nullopt, 70000}); }, "getTransactions",
     R"([{"version":0,"config":{"limit":4464}}])"},
    {"signatures-for-address", [](HttpRpcClient& c) { c.get_signatures_for_address(KEY); }, "getSignaturesForAddress",
     R"([{"version":0,"address":")" + K + R"("}])"},
    {"signatures-for-address-until",
     [](HttpRpcClient& c) { c.get_signatures_for_address(KEY, SignatureListConfig{std::nullopt, Z, std::nullopt}); },
     "getSignaturesForAddress", R"([{"version":0,"address":")" + K + R"(","config":{"until":")" + Z + R"("}}])"},
    {"signatures-for-address-all",
     [](HttpRpcClient& c) { c.get_signatures_for_address(KEY, SignatureListConfig{"b", "u", 65537}); },
     "getSignaturesForAddress",
     R"([{"version":0,"address":")" + K + R"(","config":{"limit":1,"before":"b","until":"u"}}])"},
};

// Each case makes one call and checks the method name and params text the client sent. In the
// limit cases the limit is sent as its low 16 bits: 65536 becomes 0, 70000 becomes 70000 − 65536 =
// 4464, and 65537 becomes 1. An empty TransactionListConfig still sends "config":{}.
TEST_F(ClientParamsTest, TransactionLookupsSendTheirMethodAndParams) { expect_sent(TRANSACTION_PARAMS); }

// Each case scripts the node's answer for one method and checks the value the client returns from
// it.
const AnswerCase TRANSACTION_VALUES[] = {
    {"transaction", "getTransaction",
     R"({"context":{"slot":1},"block_height":4,"block_time":-2,"transaction":{"signatures":[")" + Z +
         R"("],"message":{"accountKeys":[")" + K + R"("],"header":{"numRequiredSignatures":1,)"
         R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},"instructions":[{"accounts":[0],)"
         R"("data":"d","programIdIndex":0}]},"validFrom":6},"meta":{"err":null,"fee":5}})",
     [](HttpRpcClient& c) {
         // The expected record after conversion: the reply's null err and its absent metadata
         // fields all become nullopt.
         const types::TransactionData transaction{{SIGNATURE}, {{1, 0, 0}, {KEY}, {{0, {0}, "d"}}}, 6};
         EXPECT_EQ(c.get_transaction(SIGNATURE),
                   (types::TransactionResponse{4, -2, {5, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
                                               transaction}));
     }},
    {"transaction-count", "getTransactionCount", R"({"context":{"slot":1},"value":12})",
     [](HttpRpcClient& c) { EXPECT_EQ(c.get_transaction_count(), 12u); }},
    {"transactions", "getTransactions",
     R"({"context":{"slot":1},"value":[{"signature":"S","slot":4,"blockHeight":3,"blockTime":-1,)"
     R"("err":{"Custom":2},"memo":"m","version":"legacy"}]})",
     [](HttpRpcClient& c) {
         // blockHeight and memo from the reply do not appear in the returned summary, and err
         // {"Custom":2} comes back as compact text.
         EXPECT_EQ(c.get_transactions(),
                   (std::vector<types::TransactionInfo>{{"S", 4, -1, R"({"Custom":2})", "legacy"}}));
     }},
    {"signatures-for-address", "getSignaturesForAddress",
     R"([{"signature":"b","blockHeight":2,"blockTime":-1,"err":"AccountInUse"}])",
     [](HttpRpcClient& c) {
         // The getSignaturesForAddress answer is a bare list, and the client returns its entries
         // in the same order.
         EXPECT_EQ(c.get_signatures_for_address(KEY),
                   (std::vector<types::SignatureInfo>{{"b", 2, -1, "AccountInUse"}}));
     }},
};

TEST_F(ClientValuesTest, TransactionValuesComeOutOfTheirRecords) { expect_values(TRANSACTION_VALUES); }

// Runs against the local node fixture that supplies send_transfer, client() and node().
class ClientTransactionsTest : public TransferNodeTest {};

// The system program's transfer data: tag 2 as u32, then the amount as u64, both little-endian.
crypto::Bytes transfer_data(std::uint64_t kelvins) {
    // Builds the instruction data as the four little-endian bytes of tag 2, then the eight
    // little-endian bytes of the amount. For 258 kelvins that is 2,0,0,0 followed by
    // 2,1,0,0,0,0,0,0, twelve bytes in all.
    crypto::Bytes data{2, 0, 0, 0};
    // Shifting by 8·i and narrowing to a byte keeps byte i of the amount, lowest first.
    for (int i = 0; i < 8; ++i) data.push_back(static_cast<crypto::Byte>(kelvins >> (8 * i)));
    return data;
}

// Sends a real transfer and fetches it back. The test expects it at the current block height, with
// a block time, a fee of 5000 and no error.
TEST_F(ClientTransactionsTest, ATransferIsReadBackAsItWasBuilt) {
    const Sent sent = send_transfer();
    const types::TransactionResponse fetched = client().get_transaction(sent.signature);
    EXPECT_EQ(fetched.block_height, client().get_block_height());
    EXPECT_TRUE(fetched.block_time.has_value());
    // Header {1, 0, 1}: one signer, no read-only signers and one read-only unsigned key. The third
    // key, the default Pubkey, is the one the instruction's program index 2 names. The data is the
    // base58 text of transfer_data.
    const types::TransactionData expected{
        {sent.signature},
        {{1, 0, 1},
         {sent.payer.pubkey(), sent.recipient, ledger::Pubkey()},
         {{2, {0, 1}, crypto::base58_encode(transfer_data(sent.kelvins))}}},
        sent.valid_from};
    EXPECT_EQ(fetched.transaction, expected);
    EXPECT_EQ(fetched.meta.fee, 5000u);
    EXPECT_EQ(fetched.meta.err, std::nullopt);

    // A transaction the node does not have is null, which no transaction record reads.
    EXPECT_EQ(failure_of([&] { (void)client().get_transaction(ledger::Signature()); }),
              client_failure("Failed to parse result: invalid type: null, expected struct GetTransactionResponse"));
}

// Each case scripts a getTransaction answer whose only account key is "0OIl", which conversion
// refuses as base58, while the signature varies. The expected message shows which text was checked
// first.
TEST_F(ClientTransactionsTest, AFetchedTransactionWithTextsThatDoNotParseFails) {
    auto reply = [](const std::string& signatures) {
        return R"({"context":{"slot":1},"block_height":1,"transaction":{"signatures":[)" + signatures +
               R"(],"message":{"accountKeys":["0OIl"],"header":{"numRequiredSignatures":1,)"
               R"("numReadonlySignedAccounts":0,"numReadonlyUnsignedAccounts":0},"instructions":[]},)"
               R"("validFrom":0},"meta":{"fee":0}})";
    };
    struct Case {
        const char* name;
        std::string signatures;
        std::string message;
    };
    // An 89-character signature is reported before the bad key. With 64 '1' characters the
    // signature passes, so the key's error is reported.
    const Case cases[] = {
        {"long-signature-before-bad-key", Json(std::string(89, '2')).dump(),
         "Invalid transaction signature: string decoded to wrong size for signature"},
        {"bad-key", Json(std::string(64, '1')).dump(), "Invalid account key: Invalid Base58 string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        node().answer("getTransaction", reply(c.signatures));
        EXPECT_EQ(failure_of([&] { (void)client().get_transaction(ledger::Signature()); }), client_failure(c.message));
    }
}

TEST_F(ClientTransactionsTest, RecentTransactionsAndAnAddresssSignaturesNewestFirst) {
    const Sent sent = send_transfer();
    // Height is taken right after the transfer. The transfer's list entry is expected to carry
    // this height and the block time read back from getTransaction.
    const std::uint64_t height = client().get_block_height();
    const std::optional<std::int64_t> block_time = client().get_transaction(sent.signature).block_time;
    // With limit 1 only the transfer comes back, with version "legacy" and no error.
    EXPECT_EQ(client().get_transactions(TransactionListConfig{std::nullopt, 1}),
              (std::vector<types::TransactionInfo>{
                  {sent.signature.to_string(), height, block_time, std::nullopt, "legacy"}}));

    // The knob makes the node record a requestAirdrop transaction carrying this InstructionError,
    // while the call below still returns a signature.
    node().add_knob({{"kind", "transactionError"}, {"method", "requestAirdrop"},
                     {"error", {{"InstructionError", {0, {{"Custom", 1}}}}}}});
    const ledger::Signature failed = client().request_airdrop(sent.recipient, 1);
    // With limit 2 the failed airdrop comes first as the newer entry, and its error comes back as
    // compact text.
    const std::vector<types::TransactionInfo> recent =
        client().get_transactions(TransactionListConfig{std::nullopt, 2});
    ASSERT_EQ(recent.size(), 2u);
    EXPECT_EQ(recent[0].signature, failed.to_string());
    EXPECT_EQ(recent[0].err, R"({"InstructionError":[0,{"Custom":1}]})");
    EXPECT_EQ(recent[1].signature, sent.signature.to_string());

    // The signatures that touched the recipient, newest first; a failed transaction's error comes as text.
    const std::vector<types::SignatureInfo> touching = client().get_signatures_for_address(sent.recipient);
    // So far only the transfer and the failed airdrop have touched the recipient, so two
    // signatures come back, newest first.
    ASSERT_EQ(touching.size(), 2u);
    EXPECT_EQ(touching[0].signature, failed.to_string());
    EXPECT_EQ(touching[0].err, R"({"InstructionError":[0,{"Custom":1}]})");
    (void)client().request_airdrop(sent.recipient, 2);
    // Two more airdrops follow; only the last one's signature is kept, for the newest-first check
    // below.
    const ledger::Signature airdrop = client().request_airdrop(sent.recipient, 3);
    // With before set to the failed airdrop's signature, only older entries come back. That leaves
    // the transfer alone, with the height taken earlier and no error.
    const std::vector<types::SignatureInfo> signatures = client().get_signatures_for_address(
        sent.recipient, SignatureListConfig{failed.to_string(), std::nullopt, std::nullopt});
    ASSERT_EQ(signatures.size(), 1u);
    EXPECT_EQ(signatures[0].signature, sent.signature.to_string());
    EXPECT_EQ(signatures[0].block_height, height);
    EXPECT_EQ(signatures[0].err, std::nullopt);
    // With limit 1 only the newest entry, the last airdrop, is returned.
    const std::vector<types::SignatureInfo> newest =
        client().get_signatures_for_address(sent.recipient, SignatureListConfig{std::nullopt, std::nullopt, 1});
    ASSERT_EQ(newest.size(), 1u);
    EXPECT_EQ(newest[0].signature, airdrop.to_string());

    // In this scripted reply the second entry has no "err" key. Unlike blockTime, err may be
    // absent and then reads as nullopt. The entries keep the order the node sent them in.
    node().answer("getSignaturesForAddress",
                  R"([{"signature":"b","blockHeight":2,"blockTime":-1,"err":"AccountInUse"},)"
                  R"({"signature":"a","blockHeight":1,"blockTime":0}])");
    EXPECT_EQ(client().get_signatures_for_address(fresh_key()),
              (std::vector<types::SignatureInfo>{{"b", 2, -1, "AccountInUse"}, {"a", 1, 0, std::nullopt}}));
}

}  // namespace
}  // namespace velmo::rpc::test
