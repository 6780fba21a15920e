// A located text read as its value tree would be (node replies): for every text, the record read from the text
// is the record read from the tree, or both readings fail with the same text. The rows lean on what the tree
// hides: a repeated key keeps its first position and its last value, and the earlier value is never looked at.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/json/reader.hpp"
#include "core/json/strict_parser.hpp"
#include "core/json/writer.hpp"
#include "test_records.hpp"

namespace velmo::json {
namespace {

using testing::Accounts;
using testing::BalanceResponse;
using testing::EpochChange;
using testing::Kind;

/// What one reading gave: the written form of the value, or the error text.
template <class T, class Read>
std::string outcome(Read read) {
    try {
        return to_json_value(read()).dump();
    } catch (const ReadError& error) {
        EXPECT_FALSE(error.position().has_value());
        return "error: " + error.text();
    }
}

template <class T>
void expect_tree_reading(std::string_view text, std::string_view expected) {
    LocatedValue located = parse_located_value(text);
    const std::string from_text = outcome<T>([&] { return from_located_value<T>(located); });
    const std::string from_tree = outcome<T>([&] { return from_json_value<T>(parse_strict(text)); });
    EXPECT_EQ(from_text, from_tree);
    EXPECT_EQ(from_text, expected);
}

/// An object of `count` keys "k0", "k1", ... whose values are their numbers, followed by `tail`.
std::string many_keys(int count, std::string_view tail) {
    std::string text = "{";
    for (int i = 0; i < count; ++i) text.append("\"k").append(std::to_string(i)).append("\":").append(std::to_string(i)).append(",");
    text.append(tail).append("}");
    return text;
}

TEST(LocatedTreeReaderTest, RecordsReadAsTheirTree) {
    struct Case {
        const char* name;
        std::string_view text;
        std::string_view expected;
    };
    const Case cases[] = {
        {"plain", R"({"context": {"slot": 5}, "value": 7})", R"({"version":0,"context":{"slot":5,"api_version":null},"value":7})"},
        {"repeated-key-last-value", R"({"value": 1, "context": [5, null], "value": 2})",
         R"({"version":0,"context":{"slot":5,"api_version":null},"value":2})"},
        {"earlier-value-unlooked-at", R"({"value": "bad", "context": {"slot": 5}, "value": 3})",
         R"({"version":0,"context":{"slot":5,"api_version":null},"value":3})"},
        {"later-value-wrong", R"({"value": 3, "context": {"slot": 5}, "value": "bad"})",
         R"(error: invalid type: string "bad", expected u64)"},
        {"first-position-reads-first", R"({"value": true, "context": 5, "value": false})",
         "error: invalid type: boolean `false`, expected u64"},
        {"nested-repeat", R"({"context": {"slot": "x", "api_version": "a", "slot": 9}, "value": 0})",
         R"({"version":0,"context":{"slot":9,"api_version":"a"},"value":0})"},
        {"escaped-repeat", R"({"context": [1, null], "valu\u0065": "bad", "value": 4})",
         R"({"version":0,"context":{"slot":1,"api_version":null},"value":4})"},
        {"missing-member", R"({"value": 1, "value": 2})", "error: missing field `context`"},
        {"too-many-elements", R"([0, [1, null], 2, 3])", "error: invalid length 4, expected fewer elements in array"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expect_tree_reading<BalanceResponse>(c.text, c.expected);
    }
}

// Objects of more keys than are compared pair by pair find their repeats by sorting.
TEST(LocatedTreeReaderTest, LargeObjectsReadAsTheirTree) {
    expect_tree_reading<BalanceResponse>(many_keys(100, R"("context": [2, null], "value": "bad", "value": 6)"),
                                         R"({"version":0,"context":{"slot":2,"api_version":null},"value":6})");
    expect_tree_reading<std::map<std::string, std::uint64_t>>(
        many_keys(20, R"("k3": 30, "k19": 190)"),
        R"({"k0":0,"k1":1,"k10":10,"k11":11,"k12":12,"k13":13,"k14":14,"k15":15,"k16":16,"k17":17,"k18":18,)"
        R"("k19":190,"k2":2,"k3":30,"k4":4,"k5":5,"k6":6,"k7":7,"k8":8,"k9":9})");
    expect_tree_reading<nlohmann::ordered_json>(many_keys(17, R"("k0": "last")"),
                                                R"({"k0":"last","k1":1,"k2":2,"k3":3,"k4":4,"k5":5,"k6":6,)"
                                                R"("k7":7,"k8":8,"k9":9,"k10":10,"k11":11,"k12":12,"k13":13,)"
                                                R"("k14":14,"k15":15,"k16":16})");
}

TEST(LocatedTreeReaderTest, OtherKindsReadAsTheirTree) {
    expect_tree_reading<Kind>(R"({"OneShot": null, "OneShot": null})", R"("OneShot")");
    expect_tree_reading<Kind>(R"({"OneShot": null, "Persistent": null})",
                              "error: invalid value: map, expected map with a single key");
    expect_tree_reading<std::map<std::uint64_t, std::uint64_t>>(R"({"1": "x", "2": 2, "1": 6})", R"({"1":6,"2":2})");
    expect_tree_reading<nlohmann::ordered_json>(R"([{"a": 1, "b": {"c": 2, "c": [3]}, "a": null}])",
                                                R"([{"a":null,"b":{"c":[3]}}])");
    expect_tree_reading<Accounts>(R"({"context": {"slot": 1}, "value": [null, {"kelvin": 5, "space": 1, "kelvin": 6}]})",
                                  R"({"context":{"slot":1,"api_version":null},"value":[null,{"kelvin":6,"space":1}]})");
    expect_tree_reading<EpochChange>(R"({"newEpoch": 1, "validators": [[1, "h"]], "newEpoch": 2})",
                                     R"({"newEpoch":2,"validators":[{"stake":1,"hostname":"h"}],"consensusConfig":null})");
}

}  // namespace
}  // namespace velmo::json
