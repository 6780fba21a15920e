// The readers of a raw "getBlock" result: a block transaction is one valid element changed in one place (a JSON
// Patch per row) and must give the record or the exact text of the first failure in reading order; whole blocks
// are read at each detail level, bare and inside "value".
#include "core/rpc/blocks.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/error/velmo_error.hpp"
#include "core/json/strict_parser.hpp"
#include "support/failure.hpp"

namespace velmo::rpc {
namespace {

using error::VelmoError;
using Json = nlohmann::ordered_json;
using wire::get_block::TransactionDetails;
using velmo::test::own_failure_message;

// Base58 texts of known bytes: 64 zero bytes, the system program (32 zero bytes), the local node's faucet.
constexpr std::string_view ZERO_SIGNATURE = "1111111111111111111111111111111111111111111111111111111111111111";
constexpr std::string_view SYSTEM_PROGRAM = "11111111111111111111111111111111";
constexpr std::string_view FAUCET = "DwBUHE2khBfJTCXTHgGW99DB7igBv2Wi4wqLpk5kcN1C";

// One block transaction with every member the readers look at.
const Json VALID_TRANSACTION = json::parse_strict(R"({
  "transaction": {
    "signatures": ["1111111111111111111111111111111111111111111111111111111111111111"],
    "message": {
      "accountKeys": ["DwBUHE2khBfJTCXTHgGW99DB7igBv2Wi4wqLpk5kcN1C", "11111111111111111111111111111111"],
      "header": {"numRequiredSignatures": 1, "numReadonlySignedAccounts": 0, "numReadonlyUnsignedAccounts": 1},
      "instructions": [{"accounts": [0, 1], "data": "3Bxs4h24hBtQy9rw", "programIdIndex": 1}]
    },
    "validFrom": 1700000000000
  },
  "meta": {
    "err": null, "fee": 5000, "logMessages": ["Program 11111111111111111111111111111111 invoke [1]"],
    "innerInstructions": [{"instructionIndex": 0, "instruction": {"accounts": [1], "data": "", "programIdIndex": 1}}],
    "computeUnitsConsumed": 150
  }
})");

// Builds by hand the record that VALID_TRANSACTION must read to, member by member, so that each
// variant row can start from it and change only what its patch changed.
types::TransactionWithMeta expected_valid_transaction() {
    types::TransactionWithMeta expected;
    expected.transaction.signatures = {ledger::Signature::from_str(ZERO_SIGNATURE)};
    expected.transaction.message.header = {1, 0, 1};
    expected.transaction.message.account_keys = {ledger::Pubkey::from_str(FAUCET),
                                                  ledger::Pubkey::from_str(SYSTEM_PROGRAM)};
    // Program index 1 and accounts 0 and 1, as in the JSON instruction; the data stays the same
    // text as in the JSON rather than a decoded form.
    expected.transaction.message.instructions = {{1, {0, 1}, "3Bxs4h24hBtQy9rw"}};
    // validFrom is read as a signed 64-bit integer; the rows below check -5 and the largest i64
    // value, and fail at 2^63.
    expected.transaction.valid_from = 1700000000000;
    types::TransactionStatusMetadata meta;
    meta.fee = 5000;
    // The log list is optional, and "log-messages-null" resets it, so an empty list and an unset
    // one stay apart.
    meta.log_messages = std::vector<std::string>{"Program 11111111111111111111111111111111 invoke [1]"};
    // Instruction index 0 with a nested instruction of program index 1, account 1 and empty data,
    // so an empty data text is read without failure.
    meta.inner_instructions = std::vector<types::InnerInstruction>{{0, {1, {1}, ""}}};
    meta.compute_units_consumed = 150;
    // Meta is optional; it is set only after every member is filled, and the "meta-absent" and
    // "meta-null" rows reset it.
    expected.meta = meta;
    return expected;
}

// Applies a JSON Patch (RFC 6902) and returns the patched copy, so VALID_TRANSACTION itself stays
// unchanged and every row starts from the same transaction.
Json patched(const Json& value, std::string_view patch) { return value.patch(json::parse_strict(patch)); }

/// A result's text read as the client reads it, with the text it points into.
struct Located {
    // text is declared before value, so it is built first and parse_located_value sees the
    // moved-in body; swapping the two members would parse a string that is not yet built.
    explicit Located(std::string body) : text(std::move(body)), value(json::parse_located_value(text)) {}
    // A tree is first dumped to compact text, so patched transactions are read from text just as a
    // reply body would be.
    explicit Located(const Json& tree) : Located(tree.dump()) {}
    // Wraps value in a new tree node on each call, so every read starts at the root.
    json::LocatedTreeNode root() { return json::LocatedTreeNode(value); }

    // Owns the bytes that value is parsed from.
    std::string text;
    json::LocatedValue value;
};

// The unpatched transaction must read to exactly the hand-built record; every variant row below is
// measured against it.
TEST(BlockReaderTest, ReadsOneTransactionWithItsMetadata) {
    EXPECT_EQ(transaction_with_meta_try_from(Located(VALID_TRANSACTION).root()), expected_valid_transaction());
}

// Each row patches the valid transaction in a way the reader must accept, and makes the matching
// change to the expected record.
TEST(BlockReaderTest, TransactionVariantsThatRead) {
    struct Case {
        const char* name;
        std::string_view patch;
        std::function<void(types::TransactionWithMeta&)> change;  // from the valid transaction's record
    };
    // Dereferences the optional meta. It is used only by rows whose patch keeps meta, where
    // expected_valid_transaction has set it.
    const auto meta_of = [](types::TransactionWithMeta& t) -> types::TransactionStatusMetadata& { return *t.meta; };
    // The rows show these rules. meta.err is kept as the node's raw JSON text: a string keeps its
    // quotes, and an object keeps member order, with "z" before "InstructionError". A negative or
    // text computeUnitsConsumed leaves it unset instead of failing. "index" is accepted in place
    // of "instructionIndex". Members the reader does not declare are ignored.
    const Case cases[] = {
        {"meta-absent", R"([{"op":"remove","path":"/meta"}])", [](auto& t) { t.meta.reset(); }},
        {"meta-null", R"([{"op":"replace","path":"/meta","value":null}])", [](auto& t) { t.meta.reset(); }},
        {"valid-from-negative", R"([{"op":"replace","path":"/transaction/validFrom","value":-5}])",
         [](auto& t) { t.transaction.valid_from = -5; }},
        {"valid-from-largest", R"([{"op":"replace","path":"/transaction/validFrom","value":9223372036854775807}])",
         [](auto& t) { t.transaction.valid_from = 9223372036854775807; }},
        {"inner-index-by-older-name",
         R"([{"op":"move","from":"/meta/innerInstructions/0/instructionIndex","path":"/meta/innerInstructions/0/index"},
             {"op":"replace","path":"/meta/innerInstructions/0/index","value":2}])",
         [&](auto& t) { (*meta_of(t).inner_instructions)[0].instruction_index = 2; }},
        {"inner-index-largest", R"([{"op":"replace","path":"/meta/innerInstructions/0/instructionIndex","value":255}])",
         [&](auto& t) { (*meta_of(t).inner_instructions)[0].instruction_index = 255; }},
        {"err-string-keeps-quotes", R"([{"op":"replace","path":"/meta/err","value":"AccountInUse"}])",
         [&](auto& t) { meta_of(t).err = "\"AccountInUse\""; }},
        {"err-object-keeps-node-order",
         R"([{"op":"replace","path":"/meta/err","value":{"z":1,"InstructionError":[0,{"Custom":7}]}}])",
         [&](auto& t) { meta_of(t).err = R"({"z":1,"InstructionError":[0,{"Custom":7}]})"; }},
        {"err-number", R"([{"op":"replace","path":"/meta/err","value":1.5}])",
         [&](auto& t) { meta_of(t).err = "1.5"; }},
        {"compute-units-negative-dropped", R"([{"op":"replace","path":"/meta/computeUnitsConsumed","value":-1}])",
         [&](auto& t) { meta_of(t).compute_units_consumed.reset(); }},
        {"compute-units-text-dropped", R"([{"op":"replace","path":"/meta/computeUnitsConsumed","value":"150"}])",
         [&](auto& t) { meta_of(t).compute_units_consumed.reset(); }},
        {"log-messages-null", R"([{"op":"replace","path":"/meta/logMessages","value":null}])",
         [&](auto& t) { meta_of(t).log_messages.reset(); }},
        {"inner-instructions-absent", R"([{"op":"remove","path":"/meta/innerInstructions"}])",
         [&](auto& t) { meta_of(t).inner_instructions.reset(); }},
        {"empty-lists",
         R"([{"op":"replace","path":"/transaction/signatures","value":[]},
             {"op":"replace","path":"/transaction/message/accountKeys","value":[]},
             {"op":"replace","path":"/transaction/message/instructions","value":[]},
             {"op":"replace","path":"/meta/innerInstructions","value":[]},
             {"op":"replace","path":"/meta/logMessages","value":[]}])",
         [&](auto& t) {
             t.transaction.signatures.clear();
             t.transaction.message.account_keys.clear();
             t.transaction.message.instructions.clear();
             // The two optional lists stay set but empty, so an empty array reads differently from
             // an absent one.
             meta_of(t).inner_instructions->clear();
             meta_of(t).log_messages->clear();
         }},
        {"undeclared-members-ignored",
         R"([{"op":"add","path":"/version","value":"legacy"},{"op":"add","path":"/meta/rewards","value":[1]}])",
         [](auto&) {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh copy per row, so one row's change never leaks into the next.
        types::TransactionWithMeta expected = expected_valid_transaction();
        c.change(expected);
        try {
            EXPECT_EQ(transaction_with_meta_try_from(Located(patched(VALID_TRANSACTION, c.patch)).root()), expected);
        } catch (const VelmoError& error) {
            // A throw is reported with its full text as a failure of this row, and the loop still
            // runs the remaining rows.
            ADD_FAILURE() << error.text();
        }
    }
}

// Each row breaks the valid transaction; rows that break two members show which one is read first.
TEST(BlockReaderTest, TransactionFailuresInReadingOrder) {
    // expected is the exact failure text, compared whole.
    struct Case {
        const char* name;
        std::string_view patch;
        std::string_view expected;
    };
    // Rows that break two members show the reading order. In the transaction: signatures, then
    // accountKeys, instructions and header, then validFrom. In a header: numRequiredSignatures,
    // then numReadonlySignedAccounts before numReadonlyUnsignedAccounts. In an instruction:
    // accounts, data, programIdIndex. In meta: innerInstructions, logMessages, fee. Transaction
    // members are all read before meta. An absent container names its own path. A null or
    // wrong-typed one is reported at its first member instead: a null header reports the bare key
    // "numRequiredSignatures".
    const Case cases[] = {
        {"transaction-absent", R"([{"op":"remove","path":"/transaction"}])", "missing or invalid field: transaction"},
        {"transaction-not-object", R"([{"op":"replace","path":"/transaction","value":[1]}])",
         "missing or invalid field: transaction.signatures"},
        {"signatures-not-array", R"([{"op":"replace","path":"/transaction/signatures","value":{}}])",
         "missing or invalid field: transaction.signatures"},
        {"signature-not-text", R"([{"op":"replace","path":"/transaction/signatures/0","value":5}])",
         "missing or invalid field: transaction.signatures entry"},
        {"signature-not-base58", R"([{"op":"replace","path":"/transaction/signatures/0","value":"0OIl"}])",
         "invalid transaction signature: failed to decode string to signature"},
        {"signature-short", R"([{"op":"replace","path":"/transaction/signatures/0","value":"1111"}])",
         "invalid transaction signature: string decoded to wrong size for signature"},
        {"signature-before-message",
         R"([{"op":"replace","path":"/transaction/signatures/0","value":"1111"},
             {"op":"remove","path":"/transaction/message"}])",
         "invalid transaction signature: string decoded to wrong size for signature"},
        {"message-absent", R"([{"op":"remove","path":"/transaction/message"}])",
         "missing or invalid field: transaction.message"},
        {"message-null", R"([{"op":"replace","path":"/transaction/message","value":null}])",
         "missing or invalid field: transaction.message.accountKeys"},
        {"account-keys-absent", R"([{"op":"remove","path":"/transaction/message/accountKeys"}])",
         "missing or invalid field: transaction.message.accountKeys"},
        {"account-key-not-text", R"([{"op":"replace","path":"/transaction/message/accountKeys/1","value":null}])",
         "missing or invalid field: transaction.message.accountKeys entry"},
        {"account-key-not-base58", R"([{"op":"replace","path":"/transaction/message/accountKeys/1","value":"l"}])",
         "invalid account key: Invalid Base58 string"},
        {"account-key-short", R"([{"op":"replace","path":"/transaction/message/accountKeys/0","value":"1111"}])",
         "invalid account key: String is the wrong size"},
        {"instructions-absent", R"([{"op":"remove","path":"/transaction/message/instructions"}])",
         "missing or invalid field: transaction.message.instructions"},
        {"instructions-null", R"([{"op":"replace","path":"/transaction/message/instructions","value":null}])",
         "missing or invalid field: transaction.message.instructions"},
        {"instructions-before-header",
         R"([{"op":"remove","path":"/transaction/message/instructions/0/data"},
             {"op":"remove","path":"/transaction/message/header"}])",
         "missing or invalid field: instruction.data"},
        {"header-absent", R"([{"op":"remove","path":"/transaction/message/header"}])",
         "missing or invalid field: transaction.message.header"},
        {"header-null-names-bare-key", R"([{"op":"replace","path":"/transaction/message/header","value":null}])",
         "missing or invalid field: numRequiredSignatures"},
        {"header-count-out-of-range",
         R"([{"op":"replace","path":"/transaction/message/header/numReadonlySignedAccounts","value":300}])",
         "numReadonlySignedAccounts out of range: 300"},
        {"header-counts-in-order",
         R"([{"op":"replace","path":"/transaction/message/header/numReadonlyUnsignedAccounts","value":-1},
             {"op":"replace","path":"/transaction/message/header/numReadonlySignedAccounts","value":1.0}])",
         "missing or invalid field: numReadonlySignedAccounts"},
        {"header-before-valid-from",
         R"([{"op":"remove","path":"/transaction/message/header/numRequiredSignatures"},
             {"op":"remove","path":"/transaction/validFrom"}])",
         "missing or invalid field: numRequiredSignatures"},
        {"valid-from-absent", R"([{"op":"remove","path":"/transaction/validFrom"}])",
         "missing or invalid field: transaction.validFrom"},
        {"valid-from-fraction", R"([{"op":"replace","path":"/transaction/validFrom","value":1.5}])",
         "missing or invalid field: transaction.validFrom"},
        {"valid-from-text", R"([{"op":"replace","path":"/transaction/validFrom","value":"5"}])",
         "missing or invalid field: transaction.validFrom"},
        {"valid-from-above-i64", R"([{"op":"replace","path":"/transaction/validFrom","value":9223372036854775808}])",
         "missing or invalid field: transaction.validFrom"},
        {"transaction-before-meta",
         R"([{"op":"remove","path":"/transaction/validFrom"},{"op":"replace","path":"/meta","value":{}}])",
         "missing or invalid field: transaction.validFrom"},
        // The instruction reader, through the message's instructions and an inner instruction.
        {"accounts-absent", R"([{"op":"remove","path":"/transaction/message/instructions/0/accounts"}])",
         "missing or invalid field: instruction.accounts"},
        {"accounts-out-of-range",
         R"([{"op":"replace","path":"/transaction/message/instructions/0/accounts","value":[1,300]}])",
         "invalid instruction.accounts: invalid value: integer `300`, expected u8"},
        {"accounts-null", R"([{"op":"replace","path":"/transaction/message/instructions/0/accounts","value":null}])",
         "invalid instruction.accounts: invalid type: null, expected a sequence"},
        {"accounts-before-data",
         R"([{"op":"replace","path":"/transaction/message/instructions/0/accounts","value":"01"},
             {"op":"replace","path":"/transaction/message/instructions/0/data","value":5}])",
         "invalid instruction.accounts: invalid type: string \"01\", expected a sequence"},
        {"data-not-text", R"([{"op":"replace","path":"/transaction/message/instructions/0/data","value":[]}])",
         "missing or invalid field: instruction.data"},
        {"data-before-program-index",
         R"([{"op":"remove","path":"/transaction/message/instructions/0/data"},
             {"op":"remove","path":"/transaction/message/instructions/0/programIdIndex"}])",
         "missing or invalid field: instruction.data"},
        {"program-index-absent", R"([{"op":"remove","path":"/transaction/message/instructions/0/programIdIndex"}])",
         "missing or invalid field: instruction.programIdIndex"},
        {"program-index-negative",
         R"([{"op":"replace","path":"/transaction/message/instructions/0/programIdIndex","value":-1}])",
         "missing or invalid field: instruction.programIdIndex"},
        {"program-index-out-of-range",
         R"([{"op":"replace","path":"/transaction/message/instructions/0/programIdIndex","value":256}])",
         "programIdIndex out of range: 256"},
        {"inner-instruction-reader",
         R"([{"op":"remove","path":"/meta/innerInstructions/0/instruction/programIdIndex"}])",
         "missing or invalid field: instruction.programIdIndex"},
        // The metadata reader.
        {"meta-empty", R"([{"op":"replace","path":"/meta","value":{}}])", "missing or invalid field: meta.fee"},
        {"meta-not-object", R"([{"op":"replace","path":"/meta","value":7}])", "missing or invalid field: meta.fee"},
        {"fee-negative", R"([{"op":"replace","path":"/meta/fee","value":-1}])", "missing or invalid field: meta.fee"},
        {"fee-fraction", R"([{"op":"replace","path":"/meta/fee","value":5000.0}])",
         "missing or invalid field: meta.fee"},
        {"inner-instructions-object", R"([{"op":"replace","path":"/meta/innerInstructions","value":{}}])",
         "meta.innerInstructions is not an array"},
        {"inner-index-null-beside-index",
         R"([{"op":"replace","path":"/meta/innerInstructions/0/instructionIndex","value":null},
             {"op":"add","path":"/meta/innerInstructions/0/index","value":2}])",
         "missing or invalid field: innerInstruction.instructionIndex"},
        {"inner-index-absent", R"([{"op":"remove","path":"/meta/innerInstructions/0/instructionIndex"}])",
         "missing or invalid field: innerInstruction.instructionIndex"},
        {"inner-index-out-of-range",
         R"([{"op":"replace","path":"/meta/innerInstructions/0/instructionIndex","value":256}])",
         "innerInstruction.instructionIndex out of range: 256"},
        {"inner-instruction-absent", R"([{"op":"remove","path":"/meta/innerInstructions/0/instruction"}])",
         "missing or invalid field: innerInstruction.instruction"},
        {"log-messages-not-texts", R"([{"op":"replace","path":"/meta/logMessages","value":[1]}])",
         "invalid meta.logMessages: invalid type: integer `1`, expected a string"},
        {"inner-before-logs-before-fee",
         R"([{"op":"replace","path":"/meta/innerInstructions","value":5},
             {"op":"replace","path":"/meta/logMessages","value":5},{"op":"remove","path":"/meta/fee"}])",
         "meta.innerInstructions is not an array"},
        {"logs-before-fee",
         R"([{"op":"replace","path":"/meta/logMessages","value":{}},{"op":"remove","path":"/meta/fee"}])",
         "invalid meta.logMessages: invalid type: map, expected a sequence"},
    };
    // Integer failures take two forms. A negative, fractional or text value gives "missing or
    // invalid field". A whole number past 255 gives "... out of range: N", as for 300 and 256.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The located value is a local that outlives the lambda which reads it.
        Located value(patched(VALID_TRANSACTION, c.patch));
        // A row that reads without error compares "no error" against its expected text and so
        // fails.
        EXPECT_EQ(own_failure_message([&] { (void)transaction_with_meta_try_from(value.root()); }), c.expected);
    }
}

// parse_u8 and required_i64 name only the bare key "k" in failures, not a path. For u8: 0 to 255
// read, and larger values up to 2^64-1 give "k out of range". For i64: the full signed range
// reads, while 2^63 to 2^64-1 give "missing or invalid field". Past u64, or for floats such as
// 1.0, exponents, text, null, an absent key or a non-object, both give "missing or invalid field".
TEST(BlockReaderTest, NumberReadersNameTheBareKey) {
    struct Case {
        const char* name;
        std::string_view value;  // the object read with key "k"
        // Either the read value in decimal or the exact failure text.
        std::string expected_u8;
        std::string expected_i64;
    };
    const Case cases[] = {
        {"zero", R"({"k":0})", "0", "0"},
        {"u8-largest", R"({"k":255})", "255", "255"},
        {"above-u8", R"({"k":256})", "k out of range: 256", "256"},
        {"i64-largest", R"({"k":9223372036854775807})", "k out of range: 9223372036854775807", "9223372036854775807"},
        {"i64-smallest", R"({"k":-9223372036854775808})", "missing or invalid field: k", "-9223372036854775808"},
        {"above-i64", R"({"k":18446744073709551615})", "k out of range: 18446744073709551615",
         "missing or invalid field: k"},
        {"above-u64", R"({"k":18446744073709551616})", "missing or invalid field: k", "missing or invalid field: k"},
        {"whole-float", R"({"k":1.0})", "missing or invalid field: k", "missing or invalid field: k"},
        {"exponent", R"({"k":1e2})", "missing or invalid field: k", "missing or invalid field: k"},
        {"text", R"({"k":"1"})", "missing or invalid field: k", "missing or invalid field: k"},
        {"null", R"({"k":null})", "missing or invalid field: k", "missing or invalid field: k"},
        {"absent", R"({"j":1})", "missing or invalid field: k", "missing or invalid field: k"},
        {"not-an-object", R"([1])", "missing or invalid field: k", "missing or invalid field: k"},
    };
    // Folds a read into one string: the value's text when own_failure_message reports "no error",
    // otherwise the failure text. One expected column thus covers both outcomes. Numbers always
    // print as digits, so they cannot be mistaken for the "no error" marker.
    const auto as_text = [](const std::function<std::string()>& read) {
        std::string out;
        const std::string failure = own_failure_message([&] { out = read(); });
        return failure == "no error" ? out : failure;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Located value{std::string(c.value)};
        // std::to_string gives decimal text whatever the integer width, so a one-byte result
        // prints as digits and not as a character.
        EXPECT_EQ(as_text([&] { return std::to_string(parse_u8(value.root(), "k")); }), c.expected_u8);
        EXPECT_EQ(as_text([&] { return std::to_string(required_i64(value.root(), "k")); }), c.expected_i64);
    }
}

// What a read block holds, with "unset" apart from empty.
struct BlockSummary {
    // An empty text when the block has no readable blockhash, as in the "blockhash-not-text" row.
    std::string blockhash;
    std::uint64_t block_height = 0;
    std::int64_t block_time = 0;
    // Only the count of transactions. nullopt means the block left them unset, which differs from
    // a count of zero.
    std::optional<std::size_t> transactions;
    // Unset differs from an empty list here too: "signatures-null" and "signatures-empty" expect
    // each.
    std::optional<std::vector<std::string>> signatures;
    // A defaulted comparison of all five members, which EXPECT_EQ uses.
    friend bool operator==(const BlockSummary&, const BlockSummary&) = default;
};

// Lets gtest print a summary on mismatch. Signatures are printed by count only, so two lists of
// equal size print alike although == still tells them apart.
std::ostream& operator<<(std::ostream& out, const BlockSummary& s) {
    const auto count = [](const std::optional<std::size_t>& size) { return size ? std::to_string(*size) : "unset"; };
    return out << "{\"" << s.blockhash << "\", " << s.block_height << ", " << s.block_time << ", transactions "
               << count(s.transactions) << ", signatures "
               << count(s.signatures ? std::optional(s.signatures->size()) : std::nullopt) << "}";
}

// Copies the header fields and signatures but keeps only the number of transactions; the contents
// of one transaction are checked after the loop.
BlockSummary summary(const types::BlockInfo& block) {
    BlockSummary s{block.blockhash, block.block_height, block.block_time, std::nullopt, block.signatures};
    if (block.transactions) s.transactions = block.transactions->size();
    return s;
}

TEST(BlockReaderTest, ReadsBlocksAtEachDetailLevel) {
    const std::string tx = VALID_TRANSACTION.dump();
    // Two copies of the valid transaction, so the expected transaction count is 2.
    const std::string full =
        R"({"blockhash":"H","previousBlockhash":"P","blockHeight":5,"blockTime":-1,"transactions":[)" + tx + "," + tx +
        "]}";
    using D = TransactionDetails;
    struct Case {
        const char* name;
        std::string result;
        TransactionDetails details;
        BlockSummary expected;
    };
    // Block signatures are kept as texts: "x" is accepted although it is not a valid signature.
    const std::vector<std::string> two_signatures{std::string(ZERO_SIGNATURE), "x"};
    // The rows show these rules. Full also keeps signatures when given, and null leaves them
    // unset. None still counts transactions that are present. A blockhash that is absent or not
    // text becomes "". A "value" member is read instead of the outer object. A height of 2^64-1
    // and a time of INT64_MIN both read.
    const Case cases[] = {
        {"full-bare", full, D::Full, {"H", 5, -1, 2, std::nullopt}},
        {"full-in-value", R"({"context":{"slot":9},"value":)" + full + "}", D::Full, {"H", 5, -1, 2, std::nullopt}},
        {"full-with-signatures-too",
         R"({"blockHeight":5,"blockTime":0,"transactions":[],"signatures":[")" + std::string(ZERO_SIGNATURE) +
             R"(","x"]})",
         D::Full, {"", 5, 0, 0, two_signatures}},
        {"full-signatures-null", R"({"blockHeight":5,"blockTime":0,"transactions":[],"signatures":null})", D::Full,
         {"", 5, 0, 0, std::nullopt}},
        {"signatures", R"({"blockhash":"H","blockHeight":5,"blockTime":7,"signatures":[")" +
                           std::string(ZERO_SIGNATURE) + R"(","x"]})",
         D::Signatures, {"H", 5, 7, std::nullopt, two_signatures}},
        {"signatures-null", R"({"blockHeight":5,"blockTime":7,"signatures":null})", D::Signatures,
         {"", 5, 7, std::nullopt, std::nullopt}},
        {"signatures-empty", R"({"blockHeight":5,"blockTime":7,"signatures":[]})", D::Signatures,
         {"", 5, 7, std::nullopt, std::vector<std::string>{}}},
        {"none", R"({"blockhash":"H","blockHeight":18446744073709551615,"blockTime":-9223372036854775808})", D::None,
         {"H", 18446744073709551615u, INT64_MIN, std::nullopt, std::nullopt}},
        {"none-with-transactions", full, D::None, {"H", 5, -1, 2, std::nullopt}},
        {"blockhash-not-text", R"({"blockhash":5,"blockHeight":1,"blockTime":1})", D::None,
         {"", 1, 1, std::nullopt, std::nullopt}},
        {"value-wins-over-outer-members", R"({"blockHeight":1,"blockTime":1,"value":{"blockHeight":2,"blockTime":3}})",
         D::None, {"", 2, 3, std::nullopt, std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            // A throw fails only this row, with the error's full text.
            EXPECT_EQ(summary(read_block_info(Located(std::string(c.result)).root(), c.details)), c.expected);
        } catch (const VelmoError& error) {
            ADD_FAILURE() << error.text();
        }
    }
    // The summary only counts transactions, so this read checks that the second element reads to
    // the full expected record.
    const types::BlockInfo block = read_block_info(Located(std::string(full)).root(), D::Full);
    EXPECT_EQ(block.transactions->at(1), expected_valid_transaction());
}

// Reading order is transactions, signatures, blockHeight, blockTime. A null result fails at the
// first member its detail level needs: transactions for Full, signatures for Signatures,
// blockHeight for None. A wrong-typed transactions or signatures member fails at any level, while
// an absent one fails only at the level that needs it. A failure inside a transaction element
// keeps its own text, without the "block field" prefix. With "value":null, the outer transactions
// are ignored and transactions is reported.
TEST(BlockReaderTest, BlockFailuresInReadingOrder) {
    using D = TransactionDetails;
    struct Case {
        const char* name;
        std::string_view result;
        TransactionDetails details;
        std::string_view expected;
    };
    const Case cases[] = {
        {"null-full", "null", D::Full, "missing or invalid block field: transactions"},
        {"null-signatures", "null", D::Signatures, "missing or invalid block field: signatures"},
        {"null-none", "null", D::None, "missing or invalid block field: blockHeight"},
        {"array-result", R"([{"blockHeight":1,"blockTime":1,"transactions":[]}])", D::Full,
         "missing or invalid block field: transactions"},
        {"value-null", R"({"value":null,"blockHeight":1,"blockTime":1,"transactions":[]})", D::Full,
         "missing or invalid block field: transactions"},
        {"transactions-absent-full", R"({"blockHeight":1,"blockTime":1})", D::Full,
         "missing or invalid block field: transactions"},
        {"transactions-null-full", R"({"blockHeight":1,"blockTime":1,"transactions":null})", D::Full,
         "missing or invalid block field: transactions"},
        {"transactions-null-none", R"({"blockHeight":1,"blockTime":1,"transactions":null})", D::None,
         "missing or invalid block field: transactions"},
        {"transactions-object-signatures", R"({"blockHeight":1,"blockTime":1,"signatures":[],"transactions":{}})",
         D::Signatures, "missing or invalid block field: transactions"},
        {"transaction-element-error-unchanged", R"({"blockHeight":1,"blockTime":1,"transactions":[{}]})", D::Full,
         "missing or invalid field: transaction"},
        {"transactions-before-signatures", R"({"transactions":5,"signatures":5})", D::Full,
         "missing or invalid block field: transactions"},
        {"signatures-absent-signatures", R"({"blockHeight":1,"blockTime":1})", D::Signatures,
         "missing or invalid block field: signatures"},
        {"signatures-object", R"({"blockHeight":1,"blockTime":1,"signatures":{}})", D::None,
         "invalid block field: signatures (invalid type: map, expected a sequence)"},
        {"signatures-not-texts", R"({"blockHeight":1,"blockTime":1,"transactions":[],"signatures":["a",1]})", D::Full,
         "invalid block field: signatures (invalid type: integer `1`, expected a string)"},
        {"signatures-before-height", R"({"signatures":false})", D::None,
         "invalid block field: signatures (invalid type: boolean `false`, expected a sequence)"},
        {"height-absent", R"({"blockTime":1})", D::None, "missing or invalid block field: blockHeight"},
        {"height-whole-float", R"({"blockHeight":5.0,"blockTime":1})", D::None,
         "missing or invalid block field: blockHeight"},
        {"height-negative", R"({"blockHeight":-1,"blockTime":1})", D::None,
         "missing or invalid block field: blockHeight"},
        {"height-text", R"({"blockHeight":"5","blockTime":1})", D::None,
         "missing or invalid block field: blockHeight"},
        {"height-above-u64", R"({"blockHeight":18446744073709551616,"blockTime":1})", D::None,
         "missing or invalid block field: blockHeight"},
        {"height-before-time", R"({"blockHeight":null})", D::None, "missing or invalid block field: blockHeight"},
        {"time-absent", R"({"blockHeight":1})", D::None, "missing or invalid block field: blockTime"},
        {"time-above-i64", R"({"blockHeight":1,"blockTime":9223372036854775808})", D::None,
         "missing or invalid block field: blockTime"},
        {"time-fraction", R"({"blockHeight":1,"blockTime":0.5})", D::None,
         "missing or invalid block field: blockTime"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The located result is a local that outlives the reading lambda.
        Located result{std::string(c.result)};
        // A row that reads without failure compares "no error" against its expected text and so
        // fails.
        EXPECT_EQ(own_failure_message([&] { (void)read_block_info(result.root(), c.details); }), c.expected);
    }
}

}  // namespace
}  // namespace velmo::rpc
