// The kit records that are read straight from JSON: the epoch-change request from its caller's text (errors name
// line and column), and the three results read from the node's parsed reply (errors carry no position).
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/json/reader.hpp"
#include "core/rpc/network.hpp"
#include "core/rpc/http_rpc_client.hpp"

namespace velmo::rpc::types {
namespace {

// A validator object with all nine declared keys plus "comment", a key the record does not
// declare. Its nested value, an object holding an array with a null, must be skipped without
// error.
constexpr std::string_view VALIDATOR_KEYED =
    R"({"stake": 100, "consensusAddress": "/ip4/1.2.3.4/udp/1", "subdagSyncAddress": "/dns/s/tcp/2",)"
    R"( "networkServiceAddress": "/ip4/1.2.3.4/tcp/3", "hostname": "h", "authorityKey": "a", "protocolKey": "p",)"
    R"( "networkKey": "n", "signingKey": "s", "comment": {"any": [1, null]}})";
// The same validator as VALIDATOR_KEYED, in declaration order: stake, the three addresses,
// hostname and the four keys. The positional row lists these same nine values in this order.
const ValidatorInfoRequest VALIDATOR{100, "/ip4/1.2.3.4/udp/1", "/dns/s/tcp/2", "/ip4/1.2.3.4/tcp/3", "h", "a",
                                     "p",  "n",                  "s"};

// Reads from raw text rather than from a parsed tree, so every failure carries a line and a
// column.
SubmitEpochChangeRequest request_text(std::string_view text) {
    return json::from_json_text<SubmitEpochChangeRequest>(text);
}

// Returns the error's text, or "no error" if reading succeeded. Only json::ReadError is caught, so
// any other exception fails the test outright.
std::string request_error(std::string_view text) {
    try {
        (void)request_text(text);
    } catch (const json::ReadError& error) {
        return error.text();
    }
    return "no error";
}

// Text nested `depth` levels deep in all: the request object, then arrays under a key the record does not declare.
std::string nested_request(std::size_t depth) {
    // The request object is one level and the comment adds depth - 1 bracket pairs.
    // nested_request(128) is therefore 128 levels deep and accepted. For 129 the 45-character
    // prefix plus 128 opening brackets puts the failing bracket at column 173, the column the
    // refusal names.
    return R"({"newEpoch": 1, "validators": [], "comment": )" + std::string(depth - 1, '[') +
           std::string(depth - 1, ']') + "}";
}

// The rows cover several rules. A null consensusConfig reads the same as an absent one. The array
// form is [newEpoch, validators, consensusConfig]. Keys may come in any order, and unknown keys
// are skipped. The u32 and u64 maxima are accepted. In the keyed consensus row, the members not
// given and the null zstdCompression all become empty ({}), while the positional row fills all six
// members in order.
TEST(KitReadTest, EpochChangeRequestFromText) {
    struct Case {
        const char* name;
        std::string text;
        SubmitEpochChangeRequest expected;
    };
    const Case cases[] = {
        {"required-only", R"({"newEpoch": 5, "validators": []})", {5, {}, std::nullopt}},
        {"consensus-null", R"({"newEpoch": 5, "validators": [], "consensusConfig": null})", {5, {}, std::nullopt}},
        {"positional-last-null", R"([5, [], null])", {5, {}, std::nullopt}},
        {"validator-keyed-extra-key-skipped",
         std::string(R"({"validators": [)") + std::string(VALIDATOR_KEYED) + R"(], "newEpoch": 7})",
         {7, {VALIDATOR}, std::nullopt}},
        {"validator-positional",
         R"([7, [[100, "/ip4/1.2.3.4/udp/1", "/dns/s/tcp/2", "/ip4/1.2.3.4/tcp/3", "h", "a", "p", "n", "s"]], null])",
         {7, {VALIDATOR}, std::nullopt}},
        {"consensus-keyed-largest",
         R"({"newEpoch": 1, "validators": [], "consensusConfig": {"numLeadersPerRound": 4294967295,)"
         R"( "maxTransactionsInBlockBytes": 18446744073709551615, "gcDepth": 4294967295, "zstdCompression": null}})",
         {1, {}, EpochConsensusConfigRequest{4294967295, 18446744073709551615u, {}, {}, 4294967295, {}}}},
        {"consensus-positional", R"([1, [], [1, 2, 3, 4, 5, true]])",
         {1, {}, EpochConsensusConfigRequest{1, 2, 3, 4, 5, true}}},
        {"trailing-white-space", "\n {\"newEpoch\": 1, \"validators\": []} \t\r\n ", {1, {}, std::nullopt}},
        {"nesting-of-128", nested_request(128), {1, {}, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The whole record is compared, so optional members and validator lists must match as well
        // as the scalars.
        EXPECT_EQ(request_text(c.text), c.expected);
    }
}

TEST(KitReadTest, EpochChangeRequestRefusals) {
    struct Case {
        const char* name;
        std::string text;
        const char* expected;
    };
    const Case cases[] = {
        {"empty", "", "EOF while parsing a value at line 1 column 0"},
        {"white-space-only", " \n ", "EOF while parsing a value at line 2 column 1"},
        {"of-another-kind", "true",
         "invalid type: boolean `true`, expected struct SubmitEpochChangeRequest at line 1 column 4"},
        {"both-required-missing", "{}", "missing field `newEpoch` at line 1 column 2"},
        {"validators-missing", R"({"newEpoch": 1})", "missing field `validators` at line 1 column 15"},
        {"validator-stake-named-first", R"({"newEpoch": 1, "validators": [{}]})",
         "missing field `stake` at line 1 column 33"},
        {"validator-then-in-order", R"({"newEpoch": 1, "validators": [{"stake": 1, "hostname": "h"}]})",
         "missing field `consensusAddress` at line 1 column 60"},
        {"repeated-key", R"({"newEpoch": 1, "validators": [], "newEpoch": 2})",
         "duplicate field `newEpoch` at line 1 column 44"},
        {"validators-as-object", R"({"newEpoch": 1, "validators": {}})",
         "invalid type: map, expected a sequence at line 1 column 30"},
        {"validator-of-another-kind", R"({"newEpoch": 1, "validators": ["x"]})",
         "invalid type: string \"x\", expected struct ValidatorInfoRequest at line 1 column 34"},
        {"consensus-of-another-kind", R"({"newEpoch": 1, "validators": [], "consensusConfig": 5})",
         "invalid type: integer `5`, expected struct EpochConsensusConfigRequest at line 1 column 54"},
        {"stake-negative", "{\n  \"newEpoch\": 1,\n  \"validators\": [\n    {\"stake\": -1}\n  ]\n}",
         "invalid value: integer `-1`, expected u64 at line 4 column 16"},
        {"stake-fraction", R"([1, [[1.5]], null])",
         "invalid type: floating point `1.5`, expected u64 at line 1 column 9"},
        {"gc-depth-above-u32", R"({"newEpoch": 1, "validators": [], "consensusConfig": {"gcDepth": 4294967296}})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 75"},
        {"zstd-as-text", R"([1, [], [null, null, null, null, null, "true"]])",
         "invalid type: string \"true\", expected a boolean at line 1 column 45"},
        {"request-array-too-short", "[5, []]",
         "invalid length 2, expected struct SubmitEpochChangeRequest with 3 elements at line 1 column 7"},
        {"validator-array-too-short", R"([1, [[1, "a"]], null])",
         "invalid length 2, expected struct ValidatorInfoRequest with 9 elements at line 1 column 13"},
        {"consensus-array-too-short", "[1, [], [1]]",
         "invalid length 1, expected struct EpochConsensusConfigRequest with 6 elements at line 1 column 11"},
        {"request-array-too-long", "[5, [], null, 1]", "trailing characters at line 1 column 15"},
        {"array-trailing-comma", "[5, [], null,]", "trailing comma at line 1 column 14"},
        {"object-trailing-comma", R"({"newEpoch": 1, "validators": [],})", "trailing comma at line 1 column 34"},
        {"second-value", R"({"newEpoch": 1, "validators": []} {"newEpoch": 2})",
         "trailing characters at line 1 column 35"},
        {"nesting-of-129", nested_request(129), "recursion limit exceeded at line 1 column 173"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(request_error(c.text), c.expected);
    }
}

// Reads from an already-parsed tree, so every ReadError here must lack a position, which the
// EXPECT_FALSE checks. Text that nlohmann cannot parse would throw its own exception, which is not
// caught here; every row's text parses.
template <class T>
std::string tree_error(std::string_view text) {
    try {
        (void)json::from_json_value<T>(nlohmann::ordered_json::parse(text));
    } catch (const json::ReadError& error) {
        EXPECT_FALSE(error.position().has_value());
        return error.text();
    }
    return "no error";
}

// The keyed SignatureInfo skips the extra "slot" key and reads a missing err as nullopt, while
// blockTime keeps its sign (-3). The four-element array form reads err from its last slot, whether
// null or text. An empty array reads as an empty list, and ValidatorHealth reads from a
// one-element array.
TEST(KitReadTest, ResultsFromTheValueTree) {
    using nlohmann::ordered_json;
    EXPECT_EQ(json::from_json_value<SignatureInfo>(ordered_json::parse(
                  R"({"signature": "S", "blockHeight": 2, "blockTime": -3, "slot": 9})")),
              (SignatureInfo{"S", 2, -3, std::nullopt}));
    EXPECT_EQ(json::from_json_value<SignatureInfo>(ordered_json::parse(R"(["S", 2, 3, null])")),
              (SignatureInfo{"S", 2, 3, std::nullopt}));
    EXPECT_EQ(json::from_json_value<SignatureInfo>(ordered_json::parse(R"(["S", 2, 3, "e"])")),
              (SignatureInfo{"S", 2, 3, "e"}));
    EXPECT_EQ(json::from_json_value<std::vector<SignatureInfo>>(ordered_json::array()), std::vector<SignatureInfo>{});
    EXPECT_EQ(json::from_json_value<ValidatorHealth>(ordered_json::parse(R"(["ok"])")).status, "ok");
    EXPECT_EQ(json::from_json_value<SubmitEpochChangeResponse>(ordered_json::parse(R"({"success": true})")).success,
              true);

    struct Case {
        const char* name;
        std::string error;
        const char* expected;
    };
    // Each error is produced while the table is built, so a failure is reported at the loop, not
    // where the read happened. Unlike the text reader, an over-long array here gives "invalid
    // length 5, expected fewer elements in array". Keys match with case, so "Success" does not
    // count as success.
    const Case cases[] = {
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
        {"health-empty-array", tree_error<ValidatorHealth>("[]"),
         "invalid length 0, expected struct ValidatorHealth with 1 element"},
        {"health-null", tree_error<ValidatorHealth>("null"), "invalid type: null, expected struct ValidatorHealth"},
        {"success-as-text", tree_error<SubmitEpochChangeResponse>(R"({"success": "true"})"),
         "invalid type: string \"true\", expected a boolean"},
        {"success-missing", tree_error<SubmitEpochChangeResponse>(R"({"Success": true})"), "missing field `success`"},
        {"response-empty-array", tree_error<SubmitEpochChangeResponse>("[]"),
         "invalid length 0, expected struct SubmitEpochChangeResponse with 1 element"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.error, c.expected);
    }
}

}  // namespace
}  // namespace velmo::rpc::types
