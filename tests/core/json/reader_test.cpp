/*
 * Exercises from_json_value, which reads a tree from the strict parser into records, enums,
 * scalars, fixed sequences and maps, and the error texts it raises. read_error runs one reading
 * and returns its ReadError text. Records accept both a keyed object and a positional array, and
 * the tests cover both forms. They also cover the order in which errors are reported, per-width
 * integer checks, and the handling of undeclared keys.
 */
#include "core/json/reader.hpp"

#include <gtest/gtest.h>

#include <map>

#include "test_records.hpp"

namespace velmo::json {
namespace {

using Json = nlohmann::ordered_json;
using testing::Accounts;
using testing::BalanceResponse;
using testing::Health;
using testing::Kind;
using testing::RpcResponseContext;
using testing::StakeState;
using testing::Subscription;
using testing::WalletDefaults;

// Trees come from the strict reader, so the number model is the one a reply gets.
Json tree(std::string_view text) { return parse_strict(text); }

// Returns the literal "no error" when the reading succeeds. A row that expects a refusal then
// fails with a readable mismatch instead of passing.
template <class T>
std::string read_error(std::string_view text) {
    try {
        (void)from_json_value<T>(tree(text));
    } catch (const ReadError& error) {
        // A tree carries no text positions, so every error read from one must leave position()
        // empty.
        EXPECT_FALSE(error.position().has_value());
        return error.text();
    }
    return "no error";
}

// One refusal row: the JSON text, and the exact error text it must produce.
struct ErrorCase {
    const char* name;
    const char* input;
    const char* expected;
};

// Keyed matching is case-sensitive, so "Slot" is an undeclared key and is skipped. An api_version
// that is null or absent gives nullopt. The positional form [7, null] lists both members, and
// u64's maximum is accepted.
TEST(RecordReaderTest, ContextReadsKeyedAndPositionalForms) {
    EXPECT_EQ(from_json_value<RpcResponseContext>(tree(R"({"slot": 7, "api_version": "2.0"})")),
              (RpcResponseContext{7, "2.0"}));
    EXPECT_EQ(from_json_value<RpcResponseContext>(tree(R"({"api_version": null, "slot": 7, "Slot": [1]})")),
              (RpcResponseContext{7, std::nullopt}));
    EXPECT_EQ(from_json_value<RpcResponseContext>(tree(R"({"slot": 7})")), (RpcResponseContext{7, std::nullopt}));
    EXPECT_EQ(from_json_value<RpcResponseContext>(tree("[7, null]")), (RpcResponseContext{7, std::nullopt}));
    EXPECT_EQ(from_json_value<RpcResponseContext>(tree(R"([18446744073709551615, "v"])")),
              (RpcResponseContext{18446744073709551615u, "v"}));
}

TEST(RecordReaderTest, ContextRefusals) {
    // Integers outside the integer range reach the reader as floats, so 18446744073709551616 is
    // refused as a floating point type. By contrast, -1 stays an integer and gets "invalid value".
    // A wrong-typed member is reported before a missing one: {"api_version": 2} names the type,
    // not the missing slot.
    const ErrorCase cases[] = {
        {"null", "null", "invalid type: null, expected struct RpcResponseContext"},
        {"no-slot", "{}", "missing field `slot`"},
        {"case-sensitive", R"({"Slot": 1})", "missing field `slot`"},
        {"slot-float", R"({"slot": 1.0})", "invalid type: floating point `1.0`, expected u64"},
        {"slot-negative", R"({"slot": -1})", "invalid value: integer `-1`, expected u64"},
        {"slot-string", R"({"slot": "5"})", "invalid type: string \"5\", expected u64"},
        {"slot-beyond-u64", R"({"slot": 18446744073709551616})",
         "invalid type: floating point `18446744073709552000.0`, expected u64"},
        {"slot-exponent", R"({"slot": 1e2})", "invalid type: floating point `100.0`, expected u64"},
        {"slot-below-i64", R"({"slot": -9223372036854775809})",
         "invalid type: floating point `-9223372036854776000.0`, expected u64"},
        {"api-version-number", R"({"slot": 1, "api_version": 2})", "invalid type: integer `2`, expected a string"},
        {"value-error-before-missing", R"({"api_version": 2})", "invalid type: integer `2`, expected a string"},
        {"too-short", "[7]", "invalid length 1, expected struct RpcResponseContext with 2 elements"},
        {"too-long", "[7, null, 1]", "invalid length 3, expected fewer elements in array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error<RpcResponseContext>(c.input), c.expected);
    }
}

TEST(RecordReaderTest, EnvelopeWithDefaultedVersion) {
    // In keyed form an absent version defaults to 0. The positional form must list it, as in [0,
    // [5, null], 42].
    const BalanceResponse expected{0, {5, std::nullopt}, 42};
    EXPECT_EQ(from_json_value<BalanceResponse>(tree(R"({"context": {"slot": 5}, "value": 42})")), expected);
    EXPECT_EQ(from_json_value<BalanceResponse>(tree(R"([0, [5, null], 42])")), expected);
    EXPECT_EQ(from_json_value<BalanceResponse>(tree(R"({"version": 3, "context": [9, "x"], "value": 1})")),
              (BalanceResponse{3, {9, "x"}, 1}));

    // The version is a u16, so 70000 is out of range, and null is a type error rather than the
    // default. A nested record's error surfaces unchanged, with no path prefix.
    const ErrorCase cases[] = {
        {"null-result", "null", "invalid type: null, expected struct GetBalanceResponse"},
        {"float-result", "1.5", "invalid type: floating point `1.5`, expected struct GetBalanceResponse"},
        {"empty-array", "[]", "invalid length 1, expected struct GetBalanceResponse with 3 elements"},
        {"version-null", R"({"version": null, "context": {"slot": 1}, "value": 1})",
         "invalid type: null, expected u16"},
        {"version-too-big", R"({"version": 70000, "context": {"slot": 1}, "value": 1})",
         "invalid value: integer `70000`, expected u16"},
        {"missing-value", R"({"context": {"slot": 1}})", "missing field `value`"},
        {"nested-error", R"({"context": {}, "value": 1})", "missing field `slot`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error<BalanceResponse>(c.input), c.expected);
    }
}

// A one-member record's length error says "element" in the singular. Its keyed form still reports
// a missing field.
TEST(RecordReaderTest, OneMemberRecordsSayElement) {
    EXPECT_EQ(from_json_value<Health>(tree(R"(["ok"])")).status, "ok");
    EXPECT_EQ(read_error<Health>("[]"), "invalid length 0, expected struct ValidatorHealth with 1 element");
    EXPECT_EQ(read_error<Health>(R"(["ok", 1])"), "invalid length 2, expected fewer elements in array");
    EXPECT_EQ(read_error<Health>("{}"), "missing field `status`");
}

// Null elements become empty optionals, and record elements may take either form within one list.
// The space member is usize, so -1 is refused as "expected usize".
TEST(RecordReaderTest, ListsOfOptionalRecordsAndMachineWords) {
    const auto accounts = from_json_value<Accounts>(
        tree(R"({"context": {"slot": 1}, "value": [null, {"kelvin": 3, "space": 4}, [5, 6]]})"));
    ASSERT_EQ(accounts.value.size(), 3u);
    EXPECT_FALSE(accounts.value[0].has_value());
    EXPECT_EQ(accounts.value[1]->space, 4u);
    EXPECT_EQ(accounts.value[2]->kelvin, 5u);

    const ErrorCase cases[] = {
        {"value-not-list", R"({"context": [1, null], "value": {}})", "invalid type: map, expected a sequence"},
        {"element-kind", R"({"context": [1, null], "value": [true]})",
         "invalid type: boolean `true`, expected struct AccountInfoResponseValue"},
        {"usize", R"({"context": [1, null], "value": [[1, -1]]})", "invalid value: integer `-1`, expected usize"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error<Accounts>(c.input), c.expected);
    }
    // A list of plain records refuses null. An optional record reads null as empty but refuses
    // other kinds with the record's own expectation.
    EXPECT_EQ(read_error<std::vector<Health>>(R"([["a"], null])"),
              "invalid type: null, expected struct ValidatorHealth");
    EXPECT_EQ(from_json_value<std::vector<Health>>(tree("[]")).size(), 0u);
    EXPECT_FALSE(from_json_value<std::optional<Health>>(tree("null")).has_value());
    EXPECT_EQ(read_error<std::optional<Health>>("5"), "invalid type: integer `5`, expected struct ValidatorHealth");
}

// A unit variant reads from its name as a string, or from a map with exactly one key whose value
// is null. Matching is case-sensitive. The expectation lists two variants as "`A` or `B`" and more
// than two as "one of ...", and StakeState's names are lower case.
TEST(EnumReaderTest, TextsAndSingleKeyMaps) {
    EXPECT_EQ(from_json_value<Kind>(tree(R"("Persistent")")), Kind::Persistent);
    EXPECT_EQ(from_json_value<Kind>(tree(R"({"OneShot": null})")), Kind::OneShot);
    EXPECT_EQ(from_json_value<StakeState>(tree(R"("unbonding")")), StakeState::Unbonding);

    const ErrorCase kind_cases[] = {
        {"lower-case", R"("persistent")", "unknown variant `persistent`, expected `Persistent` or `OneShot`"},
        {"unit-not-null", R"({"OneShot": 1})", "invalid type: integer `1`, expected unit"},
        {"empty-map", "{}", "invalid value: map, expected map with a single key"},
        {"two-keys", R"({"OneShot": null, "Persistent": null})",
         "invalid value: map, expected map with a single key"},
        {"unknown-key", R"({"Other": null})", "unknown variant `Other`, expected `Persistent` or `OneShot`"},
        {"null", "null", "invalid type: null, expected string or map"},
        {"array", R"(["OneShot"])", "invalid type: sequence, expected string or map"},
    };
    for (const auto& c : kind_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error<Kind>(c.input), c.expected);
    }
    EXPECT_EQ(read_error<StakeState>("3"), "invalid type: integer `3`, expected string or map");
    EXPECT_EQ(read_error<StakeState>(R"("Active")"),
              "unknown variant `Active`, expected one of `inactive`, `activating`, `active`, `deactivating`, "
              "`unbonding`");
}

// Each target width gets its own range check: 256 is over u8, i64's minimum passes, and one past
// i64's maximum is refused. A double accepts integers. A pair needs exactly two elements, and a
// fixed array needs its length with each element checked as u8.
TEST(ScalarReaderTest, IntegerWidthsFloatsAndFixedSequences) {
    EXPECT_EQ(from_json_value<std::uint8_t>(tree("255")), 255);
    EXPECT_EQ(read_error<std::uint8_t>("256"), "invalid value: integer `256`, expected u8");
    EXPECT_EQ(from_json_value<std::uint32_t>(tree("4294967295")), 4294967295u);
    EXPECT_EQ(read_error<std::uint32_t>("4294967296"), "invalid value: integer `4294967296`, expected u32");
    EXPECT_EQ(from_json_value<std::int64_t>(tree("-9223372036854775808")), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(read_error<std::int64_t>("9223372036854775808"),
              "invalid value: integer `9223372036854775808`, expected i64");
    EXPECT_EQ(read_error<std::int64_t>("1.5"), "invalid type: floating point `1.5`, expected i64");
    EXPECT_EQ(from_json_value<double>(tree("3")), 3.0);
    EXPECT_EQ(from_json_value<double>(tree("-2")), -2.0);
    EXPECT_EQ(read_error<double>(R"("1")"), "invalid type: string \"1\", expected f64");
    EXPECT_EQ(read_error<bool>("1"), "invalid type: integer `1`, expected a boolean");
    EXPECT_EQ(read_error<std::string>("null"), "invalid type: null, expected a string");

    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    EXPECT_EQ(from_json_value<Pair>(tree("[1, 2]")), (Pair{1, 2}));
    EXPECT_EQ(read_error<Pair>("[1]"), "invalid length 1, expected a tuple of size 2");
    EXPECT_EQ(read_error<Pair>("[1, 2, 3]"), "invalid length 3, expected fewer elements in array");
    EXPECT_EQ(read_error<Pair>("{}"), "invalid type: map, expected a tuple of size 2");

    using Key = std::array<std::uint8_t, 4>;
    EXPECT_EQ(from_json_value<Key>(tree("[1, 2, 3, 4]")), (Key{1, 2, 3, 4}));
    EXPECT_EQ(read_error<Key>("[1, 2, 3]"), "invalid length 3, expected an array of length 4");
    EXPECT_EQ(read_error<Key>("[1, 2, 3, 300]"), "invalid value: integer `300`, expected u8");
    EXPECT_EQ(read_error<std::vector<std::uint8_t>>("[1, -1]"), "invalid value: integer `-1`, expected u8");
}

// An undeclared key is skipped along with its whole subtree, unless the record refuses such keys
// as WalletDefaults does; its error then lists the declared fields. An integer 1 read into a
// double gives 1.0.
TEST(RecordReaderTest, UndeclaredKeysAreSkippedUnlessRefused) {
    const auto sub = from_json_value<Subscription>(tree(
        R"({"extra": {"deep": [null, {}]}, "kind": "OneShot", "data": [1], "range": [2, 3], "key": [1, 2, 3, 4],)"
        R"( "ratio": 1, "time": -5})"));
    EXPECT_EQ(sub.kind, Kind::OneShot);
    EXPECT_EQ(sub.ratio, 1.0);
    EXPECT_EQ(sub.time, -5);
    EXPECT_EQ(read_error<WalletDefaults>(R"({"other": 1})"),
              "unknown field `other`, expected `default_account_index`");
    EXPECT_EQ(from_json_value<WalletDefaults>(tree("{}")).default_account_index, 0u);
}

// Keys land in std::map order, so {"b", "a"} compares equal to the sorted map. Map values may be
// records in either form.
TEST(MapReaderTest, ObjectsByKey) {
    using Urls = std::map<std::string, std::string>;
    EXPECT_EQ(from_json_value<Urls>(tree(R"({"b": "2", "a": "1"})")), (Urls{{"a", "1"}, {"b", "2"}}));
    EXPECT_EQ(from_json_value<Urls>(tree("{}")), Urls{});
    using Indices = std::map<std::string, WalletDefaults>;
    EXPECT_EQ(from_json_value<Indices>(tree(R"({"w": [3], "v": {}})")).at("w").default_account_index, 3u);

    const ErrorCase cases[] = {
        {"array", R"(["a"])", "invalid type: sequence, expected a map"},
        {"null", "null", "invalid type: null, expected a map"},
        {"value-kind", R"({"a": "1", "b": 2})", "invalid type: integer `2`, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(read_error<Urls>(c.input), c.expected);
    }
}

// A tree built by the caller is read by value, not by how it is stored. Reading into Json returns
// the tree with its key order kept.
TEST(RecordReaderTest, RawValuesAndCallerBuiltTrees) {
    Json value = Json::object();
    value["slot"] = 5;  // stored as a signed integer by the caller; read by its value
    EXPECT_EQ(from_json_value<RpcResponseContext>(value).slot, 5u);
    EXPECT_EQ(from_json_value<Json>(tree(R"({"a": [1, 2]})")).dump(), R"({"a":[1,2]})");
}

}  // namespace
}  // namespace velmo::json
