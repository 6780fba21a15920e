/*
 * Tests of the JSON writer. The first test turns records, enumerations, maps, signed numbers and
 * lists into trees with to_json_value and compares each tree's compact dump with the expected
 * text. It checks key order and whether an unset member is written as null or left out, which each
 * record decides for itself. The second test writes a record to a tree and reads it back with
 * from_json_value, never going through text. The third test checks that TextSink plus write_value
 * adds exactly the tree's own dump after any text already in the string.
 */
#include "core/json/writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <string>

#include "core/json/reader.hpp"
#include "core/json/text_sink.hpp"
#include "test_records.hpp"

namespace velmo::json {
namespace {

using testing::BalanceResponse;
using testing::OmittingConfig;

// A record that writes null for unset members and holds one that leaves them out: each keeps its own policy.
struct Outer {
    std::optional<std::string> note;
    OmittingConfig config;
    static constexpr std::string_view kName = "Outer";
    // The tuple order is the key order: nested-record-own-policy expects "note" before "config",
    // and the inner record keeps its own rule of leaving unset members out even inside a record
    // that writes null.
    static constexpr auto fields() { return std::tuple{field("note", &Outer::note), field("config", &Outer::config)}; }
};

TEST(RecordWriterTest, KeysInDeclarationOrderUnderEachRecordsPolicy) {
    struct Case {
        const char* name;
        nlohmann::ordered_json written;
        const char* expected;
    };
    // In omitted-middle-keeps-order the unset third member is dropped and "owner" still comes
    // last. u64-at-its-largest expects all twenty digits, so the largest unsigned value is written
    // as an exact integer. In map-as-object, std::map sorts its keys, so {"b",2},{"a",1} is
    // written with "a" first.
    const Case cases[] = {
        {"version-first-null-for-unset", to_json_value(BalanceResponse{0, {5, std::nullopt}, 42}),
         R"({"version":0,"context":{"slot":5,"api_version":null},"value":42})"},
        {"omitting-record-unset", to_json_value(OmittingConfig{}), R"({"version":0,"owner":""})"},
        {"omitted-middle-keeps-order", to_json_value(OmittingConfig{0, 3, std::nullopt, "o"}),
         R"({"version":0,"limit":3,"owner":"o"})"},
        {"u64-at-its-largest",
         to_json_value(OmittingConfig{0, std::numeric_limits<std::uint64_t>::max(), "", "o"}),
         R"({"version":0,"limit":18446744073709551615,"after":"","owner":"o"})"},
        {"nested-record-own-policy", to_json_value(Outer{}), R"({"note":null,"config":{"version":0,"owner":""}})"},
        {"enumeration-as-text", to_json_value(testing::Kind::OneShot), R"("OneShot")"},
        {"map-as-object", to_json_value(std::map<std::string, std::uint8_t>{{"b", 2}, {"a", 1}}), R"({"a":1,"b":2})"},
        {"signed-stays-signed", to_json_value(std::int64_t{-5}), "-5"},
        {"empty-list", to_json_value(std::vector<std::string>{}), "[]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // dump() with no indent writes no spaces or newlines, so every expected text is compact.
        EXPECT_EQ(c.written.dump(), c.expected);
    }
}

TEST(RecordWriterTest, WhatIsWrittenReadsBack) {
    const testing::Subscription original{testing::Kind::OneShot, {1, 255}, {2, 3}, {9, 8, 7, 6}, 0.5, -7};
    // The value goes to a tree and straight back, so this checks only the converters in both
    // directions, not text parsing.
    const auto read = from_json_value<testing::Subscription>(to_json_value(original));
    EXPECT_EQ(read.kind, original.kind);
    EXPECT_EQ(read.data, original.data);
    EXPECT_EQ(read.range, original.range);
    EXPECT_EQ(read.key, original.key);
    // 0.5 is exact in binary, so plain equality on the double is sound here.
    EXPECT_EQ(read.ratio, original.ratio);
    EXPECT_EQ(read.time, original.time);
}

// The text sink appends to whatever text is there: its first value follows that text as it stands, whatever it
// ends with, and the tree's own writer makes the same value.
TEST(TextSinkTest, TheFirstValueFollowsTheTextBeforeIt) {
    using Json = nlohmann::ordered_json;
    struct Case {
        const char* name;
        std::string before;
    };
    // The value mixes a negative number, a fraction, a control character that must be escaped,
    // null and a nested object, so the sink's escaping and number text are compared with dump() on
    // each kind.
    const Json value = Json::parse(R"({"a":[1,-2,0.5,"t\u0001"],"b":null,"c":{"d":true}})");
    // "after-a-value" leaves "1" right before the object, which is not valid JSON on its own. This
    // shows the sink adds no separator and does not look at what it follows.
    const Case cases[] = {{"empty", ""}, {"after-a-colon", "\"params\":"}, {"after-a-space", " (data: "},
                          {"after-a-value", "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out = c.before;
        TextSink sink(out);
        write_value(value, sink);
        // The whole string must equal the old text plus dump(), byte for byte, so the sink neither
        // changes the text already there nor formats anything differently from the tree's writer.
        EXPECT_EQ(out, c.before + value.dump());
    }
}

}  // namespace
}  // namespace velmo::json
