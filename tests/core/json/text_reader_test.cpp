// Records read straight from text, as request texts and files are: the same reading rules as for value
// trees, plus repeated keys, trailing text and the line and column of every error.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/json/reader.hpp"
#include "test_records.hpp"

namespace velmo::json {
namespace {

using testing::EpochChange;
using testing::Health;

// Same as a generic refusal helper, but the target is fixed to EpochChange, and a successful read
// gives "no error".
std::string text_error(std::string_view text) {
    try {
        (void)from_json_text<EpochChange>(text);
    } catch (const ReadError& error) {
        EXPECT_TRUE(error.position().has_value());
        return error.text();
    }
    return "no error";
}

TEST(TextReaderTest, ReadsBothFormsAndSkipsUndeclaredKeys) {
    struct Case {
        const char* name;
        const char* text;
        std::uint64_t new_epoch;
        std::size_t validators;
        bool has_consensus;
    };
    // Each case gives the new epoch, the validator count and whether consensusConfig was present.
    // A null consensusConfig counts as absent, an undeclared key is skipped even when it repeats,
    // and a record may be written as an array in field order.
    const Case cases[] = {
        {"required-only", R"({"newEpoch": 5, "validators": []})", 5, 0, false},
        {"consensus-null", R"({"newEpoch": 5, "validators": [], "consensusConfig": null})", 5, 0, false},
        {"positional-with-null", R"([5, [[10, "h"]], null])", 5, 1, false},
        {"keys-in-any-order-and-extra-key",
         " {\"validators\": [{\"stake\": 1, \"hostname\": \"h\", \"comment\": [1, {}]}], \"newEpoch\": 7} \n\t", 7, 1,
         false},
        {"u32-at-its-largest", R"({"newEpoch": 1, "validators": [], "consensusConfig": {"gcDepth": 4294967295}})", 1,
         0, true},
        {"repeated-undeclared-key", R"({"x": 1, "newEpoch": 2, "x": 2, "validators": []})", 2, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EpochChange request = from_json_text<EpochChange>(c.text);
        EXPECT_EQ(request.new_epoch, c.new_epoch);
        EXPECT_EQ(request.validators.size(), c.validators);
        EXPECT_EQ(request.consensus.has_value(), c.has_consensus);
    }
    // The two forms mix: an object whose validators and consensusConfig are written positionally.
    const EpochChange full = from_json_text<EpochChange>(
        R"({"newEpoch": 3, "validators": [[9, "host"]], "consensusConfig": [7, true]})");
    EXPECT_EQ(full.validators[0].stake, 9u);
    EXPECT_EQ(full.validators[0].hostname, "host");
    EXPECT_EQ(full.consensus->gc_depth, 7u);
    EXPECT_EQ(full.consensus->zstd, true);
}

// Missing fields are reported at the object's closing byte: column 2 for "{}", and 18 for the
// 18-byte {"validators": []}. A repeated key is reported at its closing quote, column 44. Refusals
// of value and type are reported at the value's last byte, such as column 15 for -1. An extra
// array element is refused as trailing text at its first byte, such as column 15 for the "1" after
// three elements.
TEST(TextReaderTest, RefusalsNameLineAndColumn) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"null", "null", "invalid type: null, expected struct SubmitEpochChangeRequest at line 1 column 4"},
        {"text", R"(  "x")", "invalid type: string \"x\", expected struct SubmitEpochChangeRequest at line 1 column 5"},
        {"both-required-missing", "{}", "missing field `newEpoch` at line 1 column 2"},
        {"first-required-missing", R"({"validators": []})", "missing field `newEpoch` at line 1 column 18"},
        {"repeated-key", R"({"newEpoch": 1, "validators": [], "newEpoch": 2})",
         "duplicate field `newEpoch` at line 1 column 44"},
        {"repeated-optional-key-after-null",
         R"({"consensusConfig": null, "newEpoch": 1, "validators": [], "consensusConfig": null})",
         "duplicate field `consensusConfig` at line 1 column 76"},
        {"negative", R"({"newEpoch": -1, "validators": []})",
         "invalid value: integer `-1`, expected u64 at line 1 column 15"},
        {"fraction", R"({"newEpoch": 1.5, "validators": []})",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 16"},
        {"above-u32", R"({"newEpoch": 1, "validators": [], "consensusConfig": {"gcDepth": 4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 75"},
        {"validators-as-object", R"({"newEpoch": 1, "validators": {}})",
         "invalid type: map, expected a sequence at line 1 column 30"},
        {"validator-of-another-kind", R"({"newEpoch": 1, "validators": [5]})",
         "invalid type: integer `5`, expected struct ValidatorInfoRequest at line 1 column 32"},
        {"consensus-of-another-kind", R"({"newEpoch": 1, "validators": [], "consensusConfig": "x"})",
         "invalid type: string \"x\", expected struct EpochConsensusConfigRequest at line 1 column 56"},
        {"consensus-element-kind", R"({"newEpoch": 1, "validators": [], "consensusConfig": [true]})",
         "invalid type: boolean `true`, expected u32 at line 1 column 58"},
        {"missing-member-on-line-four", "{\n  \"newEpoch\": 1,\n  \"validators\": [\n    {\"stake\": 1}\n  ]\n}",
         "missing field `hostname` at line 4 column 16"},
        {"array-too-short", "[5, []]",
         "invalid length 2, expected struct SubmitEpochChangeRequest with 3 elements at line 1 column 7"},
        {"nested-array-too-short", "[1, [[1]], null]",
         "invalid length 1, expected struct ValidatorInfoRequest with 2 elements at line 1 column 8"},
        {"array-too-long", "[5, [], null, 1]", "trailing characters at line 1 column 15"},
        {"nested-array-too-long", R"([1, [[1, "h", 2]], null])", "trailing characters at line 1 column 15"},
        {"array-trailing-comma", "[5, [], null,]", "trailing comma at line 1 column 14"},
        {"second-value", R"({"newEpoch": 1, "validators": []} {"newEpoch": 2})",
         "trailing characters at line 1 column 35"},
        // The value is read before the text after it is looked at.
        {"bad-value-then-trailing-text", R"({"newEpoch": "x", "validators": []} 5)",
         "invalid type: string \"x\", expected u64 at line 1 column 16"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(text_error(c.text), c.expected);
    }
}

TEST(TextReaderTest, OtherKindsAndRefusedUnknownFields) {
    // A one-member record read from a one-element array.
    EXPECT_EQ(from_json_text<Health>(R"(["ok"])").status, "ok");
    using Urls = std::map<std::string, std::string>;
    // A map takes a repeated key with its last value, where a record refuses the repeat as a
    // duplicate field.
    EXPECT_EQ(from_json_text<Urls>(R"({"a": "1", "a": "2"})"), (Urls{{"a", "2"}}));
    try {
        (void)from_json_text<testing::WalletDefaults>(R"({"other": 1})");
        // Reached only if the read returned instead of throwing.
        ADD_FAILURE() << "expected an error";
    } catch (const ReadError& error) {
        EXPECT_EQ(error.text(), "unknown field `other`, expected `default_account_index` at line 1 column 8");
    }
}

}  // namespace
}  // namespace velmo::json
